// Named sort orders: an order holds its fields, most significant first. An
// order carries a GUID identity that a copy keeps.
#pragma once

#include "framework/RuntimeClasses.h"

#include <QString>

#include <memory>

class TSortField : public TCollectionItem {
public:
    QString ClassName() const override { return "TSortField"; }

    // From another sort field: FieldName, Descending and TableName.
    void Assign(const TPersistent& source) override;

    QString FieldName;
    bool Descending = false;
    QString TableName;
};

class TSortFields : public TCollection {
public:
    TSortFields();
    QString ClassName() const override { return "TSortFields"; }

    TSortField& Add();
    TSortField& Items(int index) const;
};

class TSortOrder : public TCollectionItem {
public:
    // A new identity (a braced GUID text) and no fields. An order may live
    // in a collection or on its own.
    TSortOrder();
    QString ClassName() const override { return "TSortOrder"; }

    // From another order: Name, a full copy of the fields, and its ID.
    void Assign(const TPersistent& source) override;

    const QString& ID() const { return id_; }
    void SetID(const QString& value);
    QString Name;
    TSortFields& Fields() const { return *fields_; }

private:
    QString id_;
    std::unique_ptr<TSortFields> fields_;
};
