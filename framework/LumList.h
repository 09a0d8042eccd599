// The framework's named collections: items that carry a name and
// "|"-separated alternative names, found by index or by either kind of name.
//
// A lookup by text compares without case (the locale's upper case) and runs
// in passes: every Name first, then - for the fields list of a catalogue
// table - the table's role fields, then every alternative name. A text key is
// never read as an index, so "0" is a name.
#pragma once

#include "framework/RuntimeClasses.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A name that no item carries: "<fixed text> - <key>".
class ELumListError : public Exception {
public:
    using Exception::Exception;
};

class TLumListItem : public TCollectionItem {
public:
    QString ClassName() const override { return "TLumListItem"; }

    // From another item: Name only; AltName keeps its value.
    void Assign(const TPersistent& source) override;

    const QString& AltName() const { return altName_; }
    void SetAltName(const QString& value);
    const QString& Name() const { return name_; }
    void SetName(const QString& value);

private:
    QString altName_;
    QString name_;
};

class TLumList : public TCollection {
public:
    // Items of itemClass, which makes TLumListItem or a descendant.
    explicit TLumList(std::function<std::unique_ptr<TLumListItem>()> itemClass);
    template <class T>
    static std::function<std::unique_ptr<TLumListItem>()> ItemClass()
    {
        return [] { return std::make_unique<T>(); };
    }
    QString ClassName() const override { return "TLumList"; }

    TLumListItem& Add();
    TLumListItem& Items(int index) const;

    // A text key by Name, role field, then alternative name; any other key
    // as a 0-based index (EListError outside the list; a key that is no
    // number fails in its conversion). A missed name raises ELumListError.
    TLumListItem& FindItem(const Variant& key) const;

protected:
    // The name of the catalogue table whose fields this list holds; a list of
    // a table's fields answers it, so that a key may name a role field.
    virtual std::optional<QString> RoleFieldTable() const { return std::nullopt; }
};
