/*
 * Tests for search criteria items and sort orders: how wildcards typed at a value's ends become an
 * operator, the defaults of a newly added item, the operator names by index, and how Assign copies
 * criteria and sort orders, including the exceptions for an index past the end and for a source of
 * the wrong class. Every test builds its own objects, so no state passes between tests.
 */
#include "framework/TomeSearch.h"
#include "framework/TomeSort.h"

#include <gtest/gtest.h>

TEST(SearchCriteria, NormalizeWildcards)
{
    struct Case {
        const char* typed;
        const char* value;
        std::uint8_t op;
    };
    // A wildcard at both ends of the same kind gives contains, one at the end only gives begins
    // with, one at the start only gives ends with, and one inside the text is kept with equal;
    // "**a*b**" loses one wildcard from each end and keeps "*a*b*".
    const Case cases[] = {
        {"*word*", "word", soContains},
        {"?word?", "word", soContains},
        {"word*", "word", soBeginsWith},
        {"word?", "word", soBeginsWith},
        {"*word", "word", soEndsWith},
        {"?word", "word", soEndsWith},
        {"*word?", "*word", soBeginsWith},  // the ends differ: the end rule wins
        {"?word*", "?word", soBeginsWith},
        {"wo*rd", "wo*rd", soEqual},
        {"**a*b**", "*a*b*", soContains},
        {"word", "word", soEqual},
        {"*", "", soContains},
        {"?", "", soContains},
        {"", "", soEqual},
    };
    for (const Case& c : cases) {
        TSearchItem item;
        // Starting each item at soGreater shows that NormalizeWildcards always sets the operator,
        // to soEqual too when no wildcard is found.
        item.SetOperator(soGreater);
        item.SetValue1(c.typed);
        item.NormalizeWildcards();
        EXPECT_EQ(item.Value1().toString().toStdString(), c.value) << c.typed;
        EXPECT_EQ(item.Operator(), c.op) << c.typed;
    }
}

TEST(SearchCriteria, NewItemsHoldEmptyTextValues)
{
    // Add returns a reference to the item it appends, and the item starts as an equal condition
    // with empty text values.
    TSearchCriteria criteria;
    TSearchItem& item = criteria.Add();
    EXPECT_TRUE(item.Value1().isText());
    EXPECT_EQ(item.Value1().toString(), "");
    EXPECT_TRUE(item.Value2().isText());
    EXPECT_EQ(item.Kind(), skCondition);
    EXPECT_EQ(item.Operator(), soEqual);
    EXPECT_FALSE(item.SelectedValue());
}

TEST(SearchCriteria, OperatorNames)
{
    // Indexes 0 to 16 are named; 17 and -1 lie outside the table and give an empty name.
    EXPECT_EQ(SearchOperatorName(0), "Is equal to");
    EXPECT_EQ(SearchOperatorName(9), "Is greater than or equal to");
    EXPECT_EQ(SearchOperatorName(12), "Between");
    EXPECT_EQ(SearchOperatorName(16), "Random");
    EXPECT_EQ(SearchOperatorName(17), "");
    EXPECT_EQ(SearchOperatorName(-1), "");
}

TEST(SearchCriteria, CopyingCopiesEveryField)
{
    TSearchCriteria criteria;
    criteria.Add().SetKind(skOpenGroup);
    TSearchItem& c = criteria.Add();
    c.Setting1 = 7;
    c.Setting2 = 9;
    c.SetTableName("Book");
    c.SetFieldName("Title");
    c.SetOperator(soBetween);
    c.SetSelectedValue(true);
    c.SetValue1(3);
    c.SetValue2("z");
    criteria.Add().SetKind(skCloseGroup);

    TSearchCriteria copy;
    // The extra item shows that Assign replaces the items rather than appending to them: the count
    // is 3, not 4.
    copy.Add();
    copy.Assign(criteria);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Items(0).Kind(), skOpenGroup);
    const TSearchItem& d = copy.Items(1);
    EXPECT_EQ(d.Setting1, 7);
    EXPECT_EQ(d.Setting2, 9);
    EXPECT_EQ(d.TableName(), "Book");
    EXPECT_EQ(d.FieldName(), "Title");
    EXPECT_EQ(d.Operator(), soBetween);
    EXPECT_TRUE(d.SelectedValue());
    EXPECT_EQ(d.Value1(), Variant(3));
    EXPECT_EQ(d.Value2(), Variant("z"));
    EXPECT_EQ(copy.Items(2).Kind(), skCloseGroup);

    c.SetValue1("changed");  // the copy holds its own values
    EXPECT_EQ(d.Value1(), Variant(3));

    TSortField field;
    // Index 3 is one past the three copied items.
    EXPECT_THROW(copy.Items(3), EListError);
    try {
        // Assign accepts only its own class; the message names both the source and the target
        // class.
        copy.Items(0).Assign(field);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "Cannot assign a TSortField to a TSearchItem");
    }
}

TEST(SortOrder, IdentityIsNewOnCreationAndKeptByACopy)
{
    // Each new order gets its own ID, 38 characters long and wrapped in braces.
    TSortOrder order;
    order.Name = "By title";
    TSortField& f = order.Fields().Add();
    f.TableName = "Book";
    f.FieldName = "Title";
    f.Descending = true;
    order.Fields().Add().FieldName = "Year";

    TSortOrder other;
    EXPECT_NE(other.ID(), order.ID());
    EXPECT_EQ(order.ID().size(), 38);
    EXPECT_TRUE(order.ID().startsWith('{') && order.ID().endsWith('}'));

    // The field added here must be replaced, leaving exactly the two copied fields.
    other.Fields().Add();
    other.Assign(order);
    // Assign copies the ID as well, so a copy shares the identity of its source.
    EXPECT_EQ(other.ID(), order.ID());
    EXPECT_EQ(other.Name, "By title");
    ASSERT_EQ(other.Fields().Count(), 2);
    EXPECT_EQ(other.Fields().Items(0).TableName, "Book");
    EXPECT_EQ(other.Fields().Items(0).FieldName, "Title");
    EXPECT_TRUE(other.Fields().Items(0).Descending);
    EXPECT_EQ(other.Fields().Items(1).FieldName, "Year");
    EXPECT_FALSE(other.Fields().Items(1).Descending);
    // Copied fields belong to the target's field list, while an order standing alone belongs to no
    // collection.
    EXPECT_EQ(other.Fields().Items(1).Collection(), &other.Fields());
    EXPECT_EQ(other.Collection(), nullptr);
}
