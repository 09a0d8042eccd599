// The explorer link parser on a small catalogue: links read member by member
// (templates, conditions, operators, keys, the target suffix), the record and
// recordset checks of an executed parse, and the recordset lists.
#include "framework/LumExplorer.h"

#include "foundation/OpDAO3x.h"
#include "framework/LumXSLParser.h"
#include "framework/TomeSearch.h"
#include "platform/rtl/FormatSettings.h"
#include "support/ExplorerCatalogue.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A flat copy of one search item, compared member by member, with Value1 kept as its text.
struct Condition {
    std::uint8_t kind;
    QString table;
    QString field;
    std::uint8_t op;
    QString value;
};

std::vector<Condition> conditions(const TSearchCriteria& criteria)
{
    std::vector<Condition> result;
    for (int i = 0; i < criteria.Count(); ++i) {
        const TSearchItem& item = criteria.Items(i);
        result.push_back({item.Kind(), item.TableName(), item.FieldName(), item.Operator(), item.Value1().toString()});
    }
    return result;
}

// Sizes are compared first. ASSERT_EQ inside a void helper returns from the helper only, so the
// calling test goes on. Items that are not conditions, such as or-links and group brackets, are
// compared by kind alone, so their expected rows can leave the other members empty.
void expectConditions(const TSearchCriteria& criteria, const std::vector<Condition>& expected)
{
    const auto actual = conditions(criteria);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        if (expected[i].kind != skCondition)
            continue;
        EXPECT_EQ(actual[i].table, expected[i].table);
        EXPECT_EQ(actual[i].field, expected[i].field);
        // The operators are cast to int so that a mismatch prints them as numbers rather than as
        // characters.
        EXPECT_EQ(int(actual[i].op), int(expected[i].op));
        EXPECT_EQ(actual[i].value, expected[i].value);
    }
}

class ExplorerLinkTest : public ::testing::Test {
protected:
    ExplorerCatalogue cat;
    // Built without an explorer, so no history entry supplies a recordset or a current record,
    // unlike the parsers of ExplorerRecordsetTest.
    TParseSRC parser{nullptr};

    void parse(const QString& link, bool execute = false)
    {
        // Passes no current template and no default table. When execute is true, the parse also
        // runs the record and recordset checks against the catalogue's database.
        parser.Parse(link, QString(), execute, false, QString(), QString());
    }
};

TEST_F(ExplorerLinkTest, ContainsConditionAndPageNumber)
{
    // "?" starts the parameters, "@" separates them and "==" means contains. The plural template
    // gives a list page of type 2, while the Book.xsl record pages are type 1.
    parse("Books.xsl?Title==war@pg=2");
    EXPECT_EQ(parser.TemplateFile, cat.templateFolder + "Books.xsl");
    EXPECT_EQ(parser.TemplateType, 2);
    expectConditions(parser.Criteria, {{skCondition, "Book", "Title", soContains, "war"}});
    EXPECT_EQ(parser.PageNumber, 2);
    // The page number is passed on to the catalogue's query as well.
    EXPECT_EQ(cat.query->PageNumber, 2);
    EXPECT_EQ(parser.RecordId, -1);
    // A list page without an order of its own takes the template's.
    ASSERT_EQ(parser.Order.Fields().Count(), 1);
    EXPECT_EQ(parser.Order.Fields().Items(0).FieldName, "Title");
    EXPECT_FALSE(parser.Order.Fields().Items(0).Descending);
}

TEST_F(ExplorerLinkTest, ConditionsAndOperators)
{
    struct Case {
        const char* link;
        std::vector<Condition> expected;
    };
    // A leading "!" puts an or-link before its condition, and a thousands separator is dropped
    // from a numeric value, so "1,000" becomes 1000. Everything after the chosen operator is the
    // value, so "Title=a<b" compares with "a<b". A quoted value is still cut at "@", which leaves
    // the value with its opening quote.
    const Case cases[] = {
        {"Books.xsl?!Book.Title=Emma", {{skOr, {}, {}, 0, {}}, {skCondition, "Book", "Title", soEqual, "Emma"}}},
        {"Books.xsl?Pages<=2000", {{skCondition, "Book", "Pages", soLessOrEqual, "2000"}}},
        {"Books.xsl?Title=a<b", {{skCondition, "Book", "Title", soEqual, "a<b"}}},
        {"Books.xsl?Title!==war", {{skCondition, "Book", "Title", soNotContains, "war"}}},
        {"Books.xsl?Title!=Emma", {{skCondition, "Book", "Title", soNotEqual, "Emma"}}},
        {"Books.xsl?Pages<10", {{skCondition, "Book", "Pages", soLess, "10"}}},
        {"Books.xsl?Pages>10", {{skCondition, "Book", "Pages", soGreater, "10"}}},
        {"Books.xsl?Pages>=1,000", {{skCondition, "Book", "Pages", soGreaterOrEqual, "1000"}}},
        {"Books.xsl?Title*=Wa", {{skCondition, "Book", "Title", soBeginsWith, "Wa"}}},
        // Values are taken as written, blanks included.
        {"Books.xsl? Title == war ", {{skCondition, "Book", "Title", soContains, " war "}}},
        // Wildcards of an equality on a free value become the operator.
        {"Books.xsl?Title=War*", {{skCondition, "Book", "Title", soBeginsWith, "War"}}},
        {"Books.xsl?Title==*peace", {{skCondition, "Book", "Title", soEndsWith, "peace"}}},
        // A field named by its tag, a caption of its table, and a key alone.
        {"Books.xsl?Book.publisher=Penguin", {{skCondition, "Book", "PublisherID", soEqual, "Penguin"}}},
        {"Books.xsl?Books.Pages=5", {{skCondition, "Book", "Pages", soEqual, "5"}}},
        {"Books.xsl?Title", {{skCondition, "Book", "Title", soEqual, ""}}},
        {"Books.xsl?(@Title==a@or@Title==b@)",
         {{skOpenGroup, {}, {}, 0, {}},
          {skCondition, "Book", "Title", soContains, "a"},
          {skOr, {}, {}, 0, {}},
          {skCondition, "Book", "Title", soContains, "b"},
          {skCloseGroup, {}, {}, 0, {}}}},
        // Unknown tables and fields are skipped without execution.
        {"Books.xsl?Nothing=1@Shelf.Title=2@Pages=3", {{skCondition, "Book", "Pages", soEqual, "3"}}},
        // Double quotes have no special meaning between the parameters.
        {"Books.xsl?Title==\"a@b\"", {{skCondition, "Book", "Title", soContains, "\"a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        parse(c.link);
        expectConditions(parser.Criteria, c.expected);
    }
}

TEST_F(ExplorerLinkTest, FindOperatorTakesTheFirstOfTheList)
{
    // The result is the first operator of a fixed list that occurs anywhere in the parameter, not
    // the leftmost one. So "a=b>=c" yields ">=" even though "=" comes first in the text, and
    // "Note=a<b" yields "=", which ranks "=" above "<". Longer forms rank above the ones they
    // contain, and a parameter without an operator gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"Year<=2000", "<="}, {"Note=a<b", "="},  {"a!==b", "!=="}, {"a==b", "=="}, {"a!=b", "!="},
        {"a>=b", ">="},       {"a*=b", "*="},     {"a<b", "<"},     {"a>b", ">"},   {"a=b>=c", ">="},
        {"plain", ""},        {"", ""},
    };
    for (const auto& [parameter, op] : cases)
        EXPECT_EQ(TParseSRC::FindOperator(parameter), QString(op)) << parameter;
}

TEST_F(ExplorerLinkTest, KeysSetTheParserMembers)
{
    // These keys set members and add no criteria. filenameid turns each "/", ":" and "*" into "_",
    // and the "-d" after an orderby field makes that field descending.
    parse("Books.xsl?maximum=7@shuffle@random@sqldistinct=Title@xmltitle=My List@xmltemplatename=Short"
          "@filenameid=a/b:c*d@xslparam:Heading=Hello@orderby=Pages-d");
    EXPECT_EQ(parser.MaxRecords, 7);
    EXPECT_TRUE(parser.Shuffle);
    EXPECT_TRUE(parser.RandomOrder);
    EXPECT_EQ(parser.SqlDistinct, "Title");
    EXPECT_EQ(parser.XmlTitle, "My List");
    EXPECT_EQ(parser.XmlTemplateName, "Short");
    EXPECT_EQ(parser.FileNameId, "a_b_c_d");
    ASSERT_EQ(parser.XslParams.Count(), 1);
    EXPECT_EQ(parser.XslParams.Items(0).Name, "Heading");
    EXPECT_EQ(parser.XslParams.Items(0).Value, "Hello");
    // The link's own order replaces the template's.
    ASSERT_EQ(parser.Order.Fields().Count(), 1);
    EXPECT_EQ(parser.Order.Fields().Items(0).FieldName, "Pages");
    EXPECT_TRUE(parser.Order.Fields().Items(0).Descending);
    EXPECT_EQ(parser.Criteria.Count(), 0);

    // Parse starts from a clean parser.
    parse("Books.xsl?Title==x");
    // Every member set above goes back to its start value, and the order is once again the
    // template's single field.
    EXPECT_EQ(parser.MaxRecords, 0);
    EXPECT_FALSE(parser.Shuffle);
    EXPECT_EQ(parser.XslParams.Count(), 0);
    EXPECT_EQ(parser.FileNameId, "");
    EXPECT_EQ(parser.Order.Fields().Count(), 1);
}

TEST_F(ExplorerLinkTest, ValidateValues)
{
    struct Case {
        const char* value;
        bool validate;
        int minCount;
        int flags;
    };
    // Validation is on whenever the key is present, unless its first part is "no" in any case,
    // quoted or not. The following parts set MinCount and ValidateFlags, and any part that is not
    // a number leaves 0.
    const Case cases[] = {
        {"no,5,4", false, 5, 4}, {"No", false, 0, 0},    {"nothing", true, 0, 0},
        {"yes,3", true, 3, 0},   {"", true, 0, 0},       {"yes,x,y", true, 0, 0},
        {"\"no\",2,1", false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        parse(QString("Books.xsl?validate=") + c.value);
        EXPECT_EQ(parser.Validate, c.validate);
        EXPECT_EQ(parser.MinCount, c.minCount);
        EXPECT_EQ(parser.ValidateFlags, c.flags);
    }
    parse("Books.xsl?Title==x");
    // Without the validate key, validation is off.
    EXPECT_FALSE(parser.Validate);
}

TEST_F(ExplorerLinkTest, RecordIdsWithTheLocalesThousandSeparator)
{
    // With the default settings "," is the thousands separator, so "1,234" reads as 1234. A bare
    // "=" also gives the ID, and a value that is not a number leaves -1.
    parse("Book.xsl?id=1,234");
    EXPECT_EQ(parser.RecordId, 1234);
    parse("Book.xsl?=17");
    EXPECT_EQ(parser.RecordId, 17);
    parse("Book.xsl?id=x");
    EXPECT_EQ(parser.RecordId, -1);

    FormatSettings german;
    german.thousandSeparator = '.';
    german.decimalSeparator = ',';
    // Format settings are global. Under these settings "." groups thousands, and the defaults are
    // set back before the test ends.
    setFormatSettings(german);
    parse("Book.xsl?id=1.234");
    EXPECT_EQ(parser.RecordId, 1234);
    setFormatSettings(FormatSettings());
}

TEST_F(ExplorerLinkTest, RecordPageTakesTheIdOfItsIdField)
{
    // On a record page, a condition on the table's ID field sets RecordId and is still kept as a
    // condition.
    parse("Book.xsl?BookID=3");
    EXPECT_EQ(parser.TemplateType, 1);
    EXPECT_EQ(parser.RecordId, 3);
    expectConditions(parser.Criteria, {{skCondition, "Book", "BookID", soEqual, "3"}});
    // On a list page the ID field is an ordinary condition.
    parse("Books.xsl?BookID=3");
    EXPECT_EQ(parser.RecordId, -1);
}

TEST_F(ExplorerLinkTest, TargetSuffixIsIgnored)
{
    // The target attribute after a closing quote is cut off, whatever its case, leaving the page
    // parameter and the template name intact.
    parse("Books.xsl?Title==war@pg=3\" TARGET=\"_blank\"");
    expectConditions(parser.Criteria, {{skCondition, "Book", "Title", soContains, "war"}});
    EXPECT_EQ(parser.PageNumber, 3);

    parse("Book.xsl\" target=\"_blank\"");
    EXPECT_EQ(parser.TemplateFile, cat.templateFolder + "Book.xsl");
    EXPECT_EQ(parser.TemplateType, 1);
}

TEST_F(ExplorerLinkTest, LinksWithoutTemplateUseTheDefaultTable)
{
    // A command's search: no template, the table given by the caller.
    parser.Parse("pages>300@title==war", QString(), false, false, QString(), "Book");
    // Without a template, the default table supplies the table of every condition, and the page
    // counts as a record page of type 1.
    EXPECT_EQ(parser.TemplateFile, "");
    EXPECT_EQ(parser.TemplateType, 1);
    expectConditions(parser.Criteria, {{skCondition, "Book", "Pages", soGreater, "300"},
                                       {skCondition, "Book", "Title", soContains, "war"}});

    // The current template of the page holding the link.
    parser.Parse("Title==x", cat.templateFolder + "Books.xsl", false, false, QString(), QString());
    // A current template given by the caller supplies both the table and the list type.
    EXPECT_EQ(parser.TemplateType, 2);
    expectConditions(parser.Criteria, {{skCondition, "Book", "Title", soContains, "x"}});
}

TEST_F(ExplorerLinkTest, ExecutedRecordPages)
{
    // Without execution a missing record is no error.
    EXPECT_NO_THROW(parse("Book.xsl?id=99"));
    EXPECT_EQ(parser.RecordId, 99);

    struct Case {
        const char* link;
        int recordId;  // -1: the error below
        const char* error = "Record does not exist.";
    };
    // An executed parse must find a record: "Title==worlds" finds record 2 and "Pages>1000" finds
    // record 1. A value full of quotes is matched as plain text and finds nothing, while a
    // non-numeric value for a numeric field fails its conversion.
    const Case cases[] = {
        {"Book.xsl?id=2", 2},
        {"Book.xsl?id=99", -1},
        {"Book.xsl?Title==worlds", 2},
        {"Book.xsl?Title==nothing", -1},
        {"Book.xsl?Pages>1000", 1},
        // A value cannot change what the statement does.
        {"Book.xsl?Title=x' OR 'a'='a", -1},
        {"Book.xsl?Pages=1 OR 1=1", -1, "'1 OR 1=1' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        if (c.recordId < 0) {
            try {
                parse(c.link, true);
                ADD_FAILURE() << "no error";
            } catch (const Exception& error) {
                EXPECT_EQ(error.message(), c.error);
            }
            continue;
        }
        parse(c.link, true);
        EXPECT_EQ(parser.RecordId, c.recordId);
        // The table's recordset stands on the record.
        auto& records = *cat.db->TableByKey(Variant("Book")).Recordset;
        EXPECT_EQ(records.GetCollect(Variant("BookID")).toInt(), c.recordId);
    }
}

TEST_F(ExplorerLinkTest, ExecutedParseFailures)
{
    // An executed parse reports an unknown field as an error naming both table and field, whereas
    // an unexecuted parse skips it. A missing template fails even without execution.
    try {
        parse("Book.xsl?Nope=1", true);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unknown table/field: Book.Nope");
    }
    try {
        parse("Missing.xsl?Title=x");
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Template file (\"" + cat.templateFolder + "Missing.xsl\") could not be found.");
    }
}

TEST_F(ExplorerLinkTest, ListPageTitleTakesTheCriteria)
{
    // Only in DocTitle do the placeholders take the condition's operator word and value, giving
    // Books contains "war"; the same placeholder in another parameter stays as written.
    parse("Books.xsl?Title==war@xslparam:DocTitle=Books |operator1| \"|filter1|\"@xslparam:Other=|filter1|", true);
    ASSERT_EQ(parser.XslParams.Count(), 2);
    EXPECT_EQ(parser.XslParams.Items(0).Value, "Books contains \"war\"");
    EXPECT_EQ(parser.XslParams.Items(1).Value, "|filter1|");
}

class ExplorerRecordsetTest : public ExplorerLinkTest {
protected:
    TLumExplorer explorer;

    // Adds a history entry for table Book with record 3, gives it the template type and recordset
    // ID, and makes it current. The returned reference lets a test change the entry afterwards.
    TExplorerHistoryEntry& currentEntry(std::uint8_t templateType, const QString& recordsetId)
    {
        TExplorerHistoryEntry& entry = explorer.History.Add();
        entry.TemplateType = templateType;
        entry.RecordsetId = recordsetId;
        entry.TableName = "Book";
        entry.RecordId = 3;
        explorer.History.SetCurrent(entry.Index());
        return entry;
    }
};

TEST_F(ExplorerRecordsetTest, ContinuedListPageTakesTheRecordset)
{
    // RecordsetList is the shared global list in which the continued parse looks up the current
    // entry's recordset.
    TRecordsetListItem& recordset = RecordsetList->Add();
    recordset.Title = "War books";
    TSearchItem& item = recordset.Criteria.Add();
    item.SetTableName("Book");
    item.SetFieldName("Title");
    item.SetOperator(soContains);
    item.SetValue1(Variant("war"));
    TExplorerHistoryEntry& entry = currentEntry(2, recordset.Id);
    entry.XslParams.Add("Heading", "Mine");

    TParseSRC continued(&explorer);
    // A list link that carries only a page continues the current entry's recordset: its criteria
    // and title come from the recordset, and its XSL parameters come from the history entry.
    continued.Parse("Books.xsl?pg=2", QString(), true, false, QString(), QString());
    expectConditions(continued.Criteria, {{skCondition, "Book", "Title", soContains, "war"}});
    EXPECT_EQ(continued.XmlTitle, "War books");
    EXPECT_FALSE(continued.MarkedRecords);
    ASSERT_EQ(continued.XslParams.Count(), 1);
    EXPECT_EQ(continued.XslParams.Items(0).Value, "Mine");

    entry.RecordsetId = "{00000000-0000-0000-0000-000000000000}";
    try {
        continued.Parse("Books.xsl?pg=2", QString(), true, false, QString(), QString());
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Invalid recordset.");
    }
}

TEST_F(ExplorerRecordsetTest, RecordPagesTakeTheCurrentRecord)
{
    currentEntry(1, {});
    TParseSRC withExplorer(&explorer);
    // A record link without an ID takes the current entry's record, whether the parse is executed
    // or not.
    withExplorer.Parse("Book.xsl", QString(), false, false, QString(), QString());
    EXPECT_EQ(withExplorer.RecordId, 3);
    withExplorer.Parse("Book.xsl?xslparam:a=b", QString(), true, false, QString(), QString());
    EXPECT_EQ(withExplorer.RecordId, 3);

    // An explorer without a current page: the link's own ID only.
    explorer.History.SetCurrent(-1);
    withExplorer.Parse("Book.xsl", QString(), false, false, QString(), QString());
    EXPECT_EQ(withExplorer.RecordId, -1);
}

TEST(MarkedRecordsetTest, ContinuedMarkedRecordsetMarksItsRecordsAgain)
{
    // The added column holds the marks, and records 1 and 4 are marked beforehand.
    ExplorerCatalogue cat("ALTER TABLE Book ADD COLUMN MarkedQS BIT;");
    cat.Exec("UPDATE Book SET MarkedQS = True WHERE BookID IN (1, 4)");
    TLumExplorer explorer;
    TRecordsetListItem& recordset = RecordsetList->Add();
    recordset.MarkedRecords = true;
    recordset.Title = "Marked";
    recordset.RecordIds.Add(2);
    recordset.RecordIds.Add(99);  // gone since: skipped
    recordset.RecordIds.Add(3);
    TExplorerHistoryEntry& entry = explorer.History.Add();
    entry.TemplateType = 2;
    entry.RecordsetId = recordset.Id;
    entry.TableName = "Book";
    explorer.History.SetCurrent(0);

    TParseSRC parser(&explorer);
    parser.Parse("Books.xsl?pg=1", QString(), true, false, QString(), QString());
    EXPECT_TRUE(parser.MarkedRecords);
    EXPECT_EQ(parser.XmlTitle, "Marked");
    const auto marked = cat.db->Database->OpenRecordset("SELECT BookID FROM Book WHERE MarkedQS = True ORDER BY BookID",
                                                        Variant(4), MissingParam);
    QList<int> ids;
    for (; !marked->GetEOF(); marked->MoveNext())
        ids << marked->GetCollect(Variant("BookID")).toInt();
    // Only records 2 and 3 end up marked: the earlier marks on 1 and 4 are cleared, and the
    // missing record 99 is passed over.
    EXPECT_EQ(ids, (QList<int>{2, 3}));
}

TEST(RecordsetListTest, FindByIdSearchesFromTheLast)
{
    TRecordsetList list;
    TRecordsetListItem& first = list.Add();
    TRecordsetListItem& second = list.Add();
    // Ids are 38-character strings in braces, and the two items get different ids.
    EXPECT_TRUE(first.Id.startsWith('{') && first.Id.endsWith('}'));
    EXPECT_EQ(first.Id.size(), 38);
    EXPECT_NE(first.Id, second.Id);
    EXPECT_EQ(list.FindById(first.Id), &first);
    second.Id = first.Id;
    // When two ids are equal the later item wins, because the search runs from the end. The
    // comparison is case-sensitive, and an empty id finds nothing.
    EXPECT_EQ(list.FindById(first.Id), &second);
    EXPECT_EQ(list.FindById(first.Id.toLower()), nullptr);
    EXPECT_EQ(list.FindById(""), nullptr);
}

TEST(RecordsetListTest, ParameterValuesAndContentsCopy)
{
    TXSLParamValues values;
    values.Add("a", "1");
    values.Add("b", "2");
    TXSLParamValues copy;
    copy.Add("old", "x");
    // Assigning from null leaves the existing item in place, while assigning from values replaces
    // the contents, giving two items rather than three.
    copy.Assign(static_cast<const TPersistent*>(nullptr));
    ASSERT_EQ(copy.Count(), 1);
    copy.Assign(&values);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(1).Name, "b");
    EXPECT_EQ(copy.Items(1).Value, "2");

    TTocList toc;
    TTocListItem& entry = toc.Add();
    entry.Number = 4;
    entry.Text = "Four";
    TTocList tocCopy;
    tocCopy.Assign(toc);
    ASSERT_EQ(tocCopy.Count(), 1);
    EXPECT_EQ(tocCopy.Items(0).Number, 4);
    EXPECT_EQ(tocCopy.Items(0).Text, "Four");

    // A parameter value cannot take its contents from a table-of-contents item.
    EXPECT_THROW(values.Items(0).Assign(entry), EConvertError);
}

}  // namespace
