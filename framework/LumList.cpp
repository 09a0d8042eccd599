/*
 * Gives named list items their setters and copying, and finds items by key. FindItem treats a
 * non-text key as an integer index. A text key goes through three passes without case: item names,
 * then role fields of the table named by RoleFieldTable through the catalogue database, then each
 * "|"-separated alternative name. When all three miss, it raises ELumListError with the key
 * appended.
 */
#include "framework/LumList.h"

#include "foundation/LumCommonBase.h"
#include "framework/CatalogueDatabase.h"
#include "platform/rtl/AnsiCodec.h"

namespace {
// The fixed text of the not-found message is kept enciphered.
const QByteArray NotFoundText = "aphEnQWU80LBnaO9y7k=";
const QByteArray NotFoundKey = "LumList";

// The locale's upper case, one code unit at a time.
QString upperText(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}
}  // namespace

void TLumListItem::Assign(const TPersistent& source)
{
    // Between list items only Name is copied; any other source goes to the base class.
    if (const auto* item = dynamic_cast<const TLumListItem*>(&source)) {
        SetName(item->Name());
        return;
    }
    TCollectionItem::Assign(source);
}

void TLumListItem::SetAltName(const QString& value)
{
    if (value != altName_)
        altName_ = value;
}

void TLumListItem::SetName(const QString& value)
{
    if (value != name_)
        name_ = value;
}

TLumList::TLumList(std::function<std::unique_ptr<TLumListItem>()> itemClass)
    : TCollection([itemClass = std::move(itemClass)]() -> std::unique_ptr<TCollectionItem> { return itemClass(); })
{
}

TLumListItem& TLumList::Add() { return static_cast<TLumListItem&>(TCollection::Add()); }

TLumListItem& TLumList::Items(int index) const { return static_cast<TLumListItem&>(GetItem(index)); }

TLumListItem& TLumList::FindItem(const Variant& key) const
{
    if (!key.isText())
        return Items(key.toInt());

    const QString keyText = key.toString();
    const QString wanted = upperText(keyText);
    for (int i = 0; i < Count(); ++i)
        if (upperText(Items(i).Name()) == wanted)
            return Items(i);

    // This pass runs only for lists that name a role-field table and only while a catalogue
    // database exists.
    if (const auto table = RoleFieldTable(); table && CatalogueDatabase())
        if (TLumListItem* field = CatalogueDatabase()->FindRoleField(*table, keyText))
            return *field;

    for (int i = 0; i < Count(); ++i) {
        const QString& altName = Items(i).AltName();
        if (altName.isEmpty())
            continue;
        // Example: AltName "A|B" has one bar, so parts is 2; GetField on "A|B|" with k = 1 and k =
        // 2 yields A and B.
        const int parts = CountOccurrences("|", altName) + 1;
        for (int k = 1; k <= parts; ++k)
            if (upperText(GetField(altName + '|', k, "|")) == wanted)
                return Items(i);
    }

    // The message text comes from the two constants above, through CryptTextRC4 and fromAnsi.
    throw ELumListError(fromAnsi(CryptTextRC4(NotFoundText, NotFoundKey)) + " - " + keyText);
}
