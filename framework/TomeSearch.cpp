/*
 * Implements search conditions and their collection. It covers copying between items, turning
 * wildcard-typed values into operators, typed access to the collection's items, and operator
 * display names taken from one "|"-separated list.
 */
#include "framework/TomeSearch.h"

#include "foundation/LumCommonBase.h"

namespace {
// One text, so that a translation replaces all the names together.
const QString OperatorNames =
    "Is equal to|Contains|Begins with|Ends with|Is not equal to|Does not contain|Does not begin with|"
    "Does not end with|Is greater than|Is greater than or equal to|Is less than|Is less than or equal to|"
    "Between|Not between|Is empty|Is not empty|Random";

bool isWildcard(QChar c) { return c == '*' || c == '?'; }
}  // namespace

// Anything but a search item goes to the base Assign; otherwise every field is copied through its
// setter.
void TSearchItem::Assign(const TPersistent& source)
{
    const auto* item = dynamic_cast<const TSearchItem*>(&source);
    if (!item) {
        TCollectionItem::Assign(source);
        return;
    }
    Setting1 = item->Setting1;
    SetFieldName(item->FieldName());
    SetKind(item->Kind());
    Setting2 = item->Setting2;
    SetOperator(item->Operator());
    SetTableName(item->TableName());
    SetSelectedValue(item->SelectedValue());
    SetValue1(item->Value1());
    SetValue2(item->Value2());
}

void TSearchItem::SetFieldName(const QString& value)
{
    if (value != fieldName_)
        fieldName_ = value;
}

void TSearchItem::SetKind(std::uint8_t value) { kind_ = value; }

void TSearchItem::SetOperator(std::uint8_t value) { operator_ = value; }

void TSearchItem::SetTableName(const QString& value)
{
    if (value != tableName_)
        tableName_ = value;
}

void TSearchItem::NormalizeWildcards()
{
    // Equality is set first, so a value without a wildcard at an end compares for equality
    // unchanged.
    SetOperator(soEqual);
    const QString v = VariantToText(value1_);
    if (!v.contains('*') && !v.contains('?'))
        return;
    // v is not empty here, since it holds a wildcard.
    const QChar first = v.front();
    const QChar last = v.back();
    // Both ends must be the same wildcard: "*ab*" becomes Contains "ab". "*ab?" fails this test
    // and, because its last character is a wildcard, becomes Begins with "*ab".
    if (isWildcard(first) && first == last) {
        // A lone "*" gives a length of -1, clamped to 0, so the value becomes empty with Contains.
        SetValue1(v.mid(1, qMax<qsizetype>(v.size() - 2, 0)));
        SetOperator(soContains);
    } else if (isWildcard(last)) {
        SetValue1(v.chopped(1));
        SetOperator(soBeginsWith);
    } else if (isWildcard(first)) {
        SetValue1(v.mid(1));
        SetOperator(soEndsWith);
    }
}

// The collection creates TSearchItem objects, which Add and Items cast back to that type.
TSearchCriteria::TSearchCriteria() : TCollection(ItemClassOf<TSearchItem>()) {}

TSearchItem& TSearchCriteria::Add() { return static_cast<TSearchItem&>(TCollection::Add()); }

TSearchItem& TSearchCriteria::Items(int index) const { return static_cast<TSearchItem&>(GetItem(index)); }

// Codes index the list from field 1: 0 gives "Is equal to" and 16 "Random"; a code past the end
// gives the empty text.
QString SearchOperatorName(int searchOperator) { return GetField(OperatorNames, searchOperator + 1, "|"); }
