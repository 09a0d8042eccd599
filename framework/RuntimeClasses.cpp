/*
 * Implements the runtime base classes: exceptions carrying a QString message, an assignment rule
 * that refuses by default, owned collections whose items point back to their collection, and the
 * strict integer parsing behind StrToInt and StrToIntDef.
 */
#include "framework/RuntimeClasses.h"

Exception::Exception(const QString& message) : std::runtime_error(message.toStdString()) {}

QString Exception::message() const { return QString::fromStdString(what()); }

void TPersistent::Assign(const TPersistent& source)
{
    throw EConvertError(QString("Cannot assign a %1 to a %2").arg(source.ClassName(), ClassName()));
}

int TCollectionItem::Index() const
{
    // An item made outside a collection has no position; inside one, it is found by a linear
    // search of the owning vector.
    if (!collection_)
        return -1;
    const auto& items = collection_->items_;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

TCollection::TCollection(TItemClass itemClass) : itemClass_(std::move(itemClass)) {}

TCollectionItem& TCollection::Add()
{
    items_.push_back(itemClass_());
    // Both Add and AddItem link the new item back, so that Index and Collection work for it.
    items_.back()->collection_ = this;
    return *items_.back();
}

TCollectionItem& TCollection::AddItem(std::unique_ptr<TCollectionItem> item)
{
    items_.push_back(std::move(item));
    items_.back()->collection_ = this;
    return *items_.back();
}

TCollectionItem& TCollection::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QString("List index out of bounds (%1)").arg(index));
    return *items_[static_cast<std::size_t>(index)];
}

void TCollection::Delete(int index)
{
    // GetItem is called for its bounds check: an index outside 0..Count-1 raises EListError before
    // anything is erased.
    GetItem(index);
    items_.erase(items_.begin() + index);
}

void TCollection::Clear() { items_.clear(); }

void TCollection::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TCollection*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this)  // clearing first would lose the items being copied
        return;
    Clear();
    for (const auto& item : other->items_)
        Add().Assign(*item);
}

namespace {
bool parseInteger(const QString& text, int& value)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c.unicode() - '0');
        // Digits pile up in 64 bits and stop once past 2147483648, the one magnitude valid only
        // with a minus sign: "-2147483648" parses, while "2147483648" fails the range check below.
        if (result > qint64(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        result = -result;
    if (result > INT32_MAX || result < INT32_MIN)
        return false;
    value = static_cast<int>(result);
    return true;
}
}  // namespace

int StrToInt(const QString& text)
{
    int value = 0;
    if (!parseInteger(text, value))
        throw EConvertError(QString("'%1' is not a valid integer value").arg(text));
    return value;
}

int StrToIntDef(const QString& text, int defaultValue)
{
    int value = 0;
    return parseInteger(text, value) ? value : defaultValue;
}
