// A search over the catalogue: a flat, ordered list of conditions and
// grouping markers that the SQL builder turns into WHERE text.
//
// Only conditions (Kind 0) use the table, field, operator and values; an
// open-group (1), close-group (2) or OR (3) item carries nothing else.
#pragma once

#include "framework/RuntimeClasses.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <cstdint>

enum : std::uint8_t {
    skCondition = 0,
    skOpenGroup = 1,
    skCloseGroup = 2,
    skOr = 3,
};

// Comparison operators; SearchOperatorName gives their display names.
enum : std::uint8_t {
    soEqual = 0,
    soContains = 1,
    soBeginsWith = 2,
    soEndsWith = 3,
    soNotEqual = 4,
    soNotContains = 5,
    soNotBeginsWith = 6,
    soNotEndsWith = 7,
    soGreater = 8,
    soGreaterOrEqual = 9,
    soLess = 10,
    soLessOrEqual = 11,
    soBetween = 12,
    soNotBetween = 13,
    soEmpty = 14,
    soNotEmpty = 15,
    soRandom = 16,
};

class TSearchItem : public TCollectionItem {
public:
    QString ClassName() const override { return "TSearchItem"; }

    // From another search item: every field, the values as copies.
    void Assign(const TPersistent& source) override;

    // Turns a value typed with wildcards into an operator: "*x*" or "?x?"
    // becomes Contains x, "x*" (or "x?") Begins with x, "*x" (or "?x") Ends
    // with x; anything else compares for equality unchanged. Only the one
    // outer character is removed at each end.
    void NormalizeWildcards();

    std::uint8_t Setting1 = 0;  // kept and copied; nothing here gives it a meaning
    std::uint8_t Setting2 = 0;  // likewise

    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& value);
    std::uint8_t Kind() const { return kind_; }
    void SetKind(std::uint8_t value);
    std::uint8_t Operator() const { return operator_; }
    void SetOperator(std::uint8_t value);
    const QString& TableName() const { return tableName_; }
    void SetTableName(const QString& value);
    // Set on the conditions made from values selected in a statistics chart.
    bool SelectedValue() const { return selectedValue_; }
    void SetSelectedValue(bool value) { selectedValue_ = value; }
    const Variant& Value1() const { return value1_; }
    void SetValue1(const Variant& value) { value1_ = value; }
    // The upper bound of the two between operators.
    const Variant& Value2() const { return value2_; }
    void SetValue2(const Variant& value) { value2_ = value; }

private:
    QString fieldName_;
    std::uint8_t kind_ = skCondition;
    std::uint8_t operator_ = soEqual;
    QString tableName_;
    bool selectedValue_ = false;
    Variant value1_ = Variant(QString());
    Variant value2_ = Variant(QString());
};

class TSearchCriteria : public TCollection {
public:
    TSearchCriteria();
    QString ClassName() const override { return "TSearchCriteria"; }

    TSearchItem& Add();
    TSearchItem& Items(int index) const;
};

// The display name of an operator ("Is equal to" ... "Random"); the empty text
// for a code without one.
QString SearchOperatorName(int searchOperator);
