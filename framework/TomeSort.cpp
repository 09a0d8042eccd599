/*
 * Implements copying of sort fields and sort orders, and typed access to a collection of sort
 * fields.
 */
#include "framework/TomeSort.h"

#include "foundation/LumCommonBase.h"

void TSortField::Assign(const TPersistent& source)
{
    const auto* field = dynamic_cast<const TSortField*>(&source);
    if (!field) {
        TCollectionItem::Assign(source);
        return;
    }
    FieldName = field->FieldName;
    Descending = field->Descending;
    TableName = field->TableName;
}

TSortFields::TSortFields() : TCollection(ItemClassOf<TSortField>()) {}

TSortField& TSortFields::Add() { return static_cast<TSortField&>(TCollection::Add()); }

TSortField& TSortFields::Items(int index) const { return static_cast<TSortField&>(GetItem(index)); }

// Each new order gets a fresh GUID text and an empty field list that it owns.
TSortOrder::TSortOrder() : id_(NewGUIDString()), fields_(std::make_unique<TSortFields>()) {}

void TSortOrder::Assign(const TPersistent& source)
{
    const auto* order = dynamic_cast<const TSortOrder*>(&source);
    if (!order) {
        TCollectionItem::Assign(source);
        return;
    }
    Name = order->Name;
    // The other order's fields are assigned into this order's own list.
    fields_->Assign(order->Fields());
    // The ID is copied as well, so the copy carries the source's identity.
    SetID(order->ID());
}

void TSortOrder::SetID(const QString& value)
{
    if (value != id_)
        id_ = value;
}
