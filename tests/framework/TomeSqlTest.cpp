// The SQL text builder: select, table, join, where and order texts checked as
// text and run through the engine on a small catalogue.
#include "framework/TomeSql.h"

#include "foundation/LumCommonBase.h"
#include "framework/RuntimeClasses.h"
#include "framework/TomeDB.h"
#include "support/CatalogueFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

// A builder whose random draw is fixed and recorded.
class FixedDrawBuilder : public TSqlBuilder {
public:
    using TSqlBuilder::TSqlBuilder;
    // Builders made through NewBuilder are also FixedDrawBuilders over the same database, so a
    // builder obtained that way also takes position 0 instead of a random one; each keeps its own
    // drawn count.
    std::unique_ptr<TSqlBuilder> NewBuilder() const override { return std::make_unique<FixedDrawBuilder>(Database()); }
    // Stays -1 until RandomPosition runs, then holds the number of candidates offered; the random
    // tests compare it with how many values the other conditions leave, such as 1 for titles
    // beginning with "the" and 2 for pages above 100.
    int drawn = -1;

protected:
    // Always answers position 0, so the first candidate is the one chosen and the resolved value
    // can be predicted.
    int RandomPosition(int count) override
    {
        drawn = count;
        return 0;
    }
};

// Each test gets its own catalogue file in a fresh temporary directory, filled with four books and
// described by table and field descriptors, so a test can both compare the builder's text and run
// it.
class SqlBuilderTest : public ::testing::Test {
protected:
    // The steps run in this order because the file must exist before the Copies table is added and
    // before it is opened, and rows go in through the opened database. A failing ASSERT here ends
    // the test before its body runs.
    void SetUp() override
    {
        // Called here and again in TearDown, so every test starts and ends with this testing layer
        // reset.
        OpDAO3xTesting::reset();
        ASSERT_TRUE(dir.isValid());
        // The file lives inside dir, which is removed together with the fixture.
        const QString path = dir.filePath("MyBooks.mdb");
        ASSERT_NO_THROW(MakeCatalogueFile(path));
        // A table of a book's copies, several rows for a book, as a product may add one.
        ASSERT_NO_THROW(ExecuteOnCatalogueFile(
            path, "CREATE TABLE Copies (CopiesID INTEGER PRIMARY KEY AUTOINCREMENT, BookID LONG, Price DOUBLE);"));
        // The engine and the opened database both move into the TTomeDatabase, which owns them
        // from here on.
        auto engine = CreateDefaultDAOEngine();
        auto database = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
        db = std::make_unique<TTomeDatabase>(std::move(database), std::move(engine));
        // These are the tables the builder joins by BookID, as in Book LEFT JOIN BookCustom ON
        // Book.BookID = BookCustom.BookID in the tests below.
        db->RecordTableName = "Book";
        db->CompanionTableName = "BookCustom";
        // Rows go in before describe, which only builds descriptors in memory and runs no SQL.
        fillRows();
        describe();
    }

    void TearDown() override
    {
        // The database and engine are released before the reset, and before dir removes the file.
        db.reset();
        OpDAO3xTesting::reset();
    }

    // Runs an action statement straight on the database, without the builder.
    void exec(const QString& sql) { db->Database->Execute(sql, MissingParam); }

    // The expected ID lists below depend on these rows and on counters starting at 1: Publisher 1
    // Penguin and 2 Faber, Genre 1 Fantasy and 2 Poetry, books 1 to 4 in insert order.
    void fillRows()
    {
        exec("INSERT INTO Publisher (Publisher) VALUES ('Penguin')");
        exec("INSERT INTO Publisher (Publisher) VALUES ('Faber')");
        exec("INSERT INTO Genre (Genre) VALUES ('Fantasy')");
        exec("INSERT INTO Genre (Genre) VALUES ('Poetry')");
        exec("INSERT INTO Book (Title, Pages, PublisherID, PublishDate) VALUES ('The Hobbit', 310, 1, '19370921')");
        // PublisherID -1 matches no Publisher row, so a left join leaves Publisher.Publisher Null
        // for book 2; its PublishDate '2001' falls outside text ranges such as "1900" to "2000".
        exec("INSERT INTO Book (Title, Pages, PublisherID, PublishDate) VALUES ('[Draft] Notes', 120, -1, '2001')");
        // Book 3 has Null Pages and Null PublishDate, which the Null and empty cases rely on.
        exec("INSERT INTO Book (Title, PublisherID) VALUES ('Star*Light [2nd]', 2)");
        // A title holding double quotes, used to check that quotes are doubled inside a literal.
        exec("INSERT INTO Book (Title, Pages, PublisherID, PublishDate) VALUES ('Say \"Hi\"', 95, 1, '19990101')");
        exec("INSERT INTO BookCustom (BookID, Custom01, Custom11) VALUES (1, 'signed', True)");
        // Custom01 is the empty text for book 2 and Null for book 3; both count as empty in the
        // equality cases.
        exec("INSERT INTO BookCustom (BookID, Custom01, Custom11) VALUES (2, '', False)");
        exec("INSERT INTO BookCustom (BookID, Custom11) VALUES (3, False)");
        exec("INSERT INTO BookCustom (BookID, Custom01, Custom11) VALUES (4, 'Signed copy', True)");
        // Only books 1 and 3 have web links, and only book 3's URL holds a "b"; books 2 and 4 have
        // no link row at all.
        exec("INSERT INTO WebLinks (BookID, URL) VALUES (1, 'http://a')");
        exec("INSERT INTO WebLinks (BookID, URL) VALUES (3, 'http://b')");
        // Books 1 and 4 are Fantasy, book 3 is Poetry, and book 2 has no genre row.
        exec("INSERT INTO GenreLink (BookID, GenreID) VALUES (1, 1)");
        exec("INSERT INTO GenreLink (BookID, GenreID) VALUES (3, 2)");
        exec("INSERT INTO GenreLink (BookID, GenreID) VALUES (4, 1)");
        // Book 1 has two copies, 12.5 and 7.5, summing to 20; book 3 has one at 4; books 2 and 4
        // have none.
        exec("INSERT INTO Copies (BookID, Price) VALUES (1, 12.5)");
        exec("INSERT INTO Copies (BookID, Price) VALUES (1, 7.5)");
        exec("INSERT INTO Copies (BookID, Price) VALUES (3, 4)");
    }

    // Adds a table descriptor whose key and TableName are the same name, with the ID and value
    // fields the builder uses for its joins and lookup values; the returned reference lets callers
    // add fields or set ValueField.
    TDBTable& table(const QString& name, const QString& idField, const QString& valueField)
    {
        TDBTable& t = db->Tables.Add();
        t.SetName(name);
        t.TableName = name;
        t.DefaultIdField = idField;
        t.DefaultValueField = valueField;
        return t;
    }

    // Adds a field descriptor; describe() gives lookup fields kind 1 with a LookupTable,
    // linked-values fields kind 3 with Links, and leaves plain columns at the default 0.
    static TDBField& field(TDBTable& t, const QString& name, int type, std::uint8_t kind = 0)
    {
        TDBField& f = t.AddField<TDBField>(name);
        f.SetFieldType(type);
        f.SetLookupKind(kind);
        return f;
    }

    // The descriptors tell the builder which tables and fields exist and how to join them. Cases
    // that change a field clear Tables and call this again.
    void describe()
    {
        TDBTable& book = table("Book", "BookID", "Title");
        field(book, "Title", dbText);
        field(book, "Pages", dbLong);
        field(book, "PublishDate", dbDate);
        field(book, "Notes", dbLongBinary);
        // Both PublisherID and OriginalPublisherID look up Publisher, which lets the lookup test
        // check that a second join into one table gets an alias.
        field(book, "PublisherID", dbLong, 1).LookupTable = "Publisher";
        field(book, "OriginalPublisherID", dbLong, 1).LookupTable = "Publisher";
        // Web links need a single link table, since each WebLinks row carries BookID and the URL
        // itself.
        field(book, "WebLinks", dbText, 3).Links().Add().LinkTable = "WebLinks";
        // The values table is listed first and the table linking books to it second; the joins run
        // the other way, from Book to GenreLink to Genre.
        TDBField& genres = field(book, "Genres", dbText, 3);
        genres.Links().Add().LinkTable = "Genre";
        genres.Links().Add().LinkTable = "GenreLink";
        // The empty value field means the companion table has no value column of its own.
        TDBTable& custom = table("BookCustom", "BookCustomID", "");
        field(custom, "BookID", dbLong);
        field(custom, "Custom01", dbText);
        field(custom, "Custom11", dbBoolean);
        // A lookup held in the companion table, so its join goes through BookCustom first.
        field(custom, "Custom05ID", dbLong, 1).LookupTable = "BookCustom05";
        table("BookCustom05", "BookCustom05ID", "BookCustom05");
        table("Publisher", "PublisherID", "Publisher");
        table("Genre", "GenreID", "Genre");
        table("GenreLink", "GenreLinkID", "");
        // Conditions on the WebLinks field read this URL column, as in WebLinks.URL NOT LIKE
        // "*b*".
        table("WebLinks", "WebLinksID", "").ValueField = "URL";
        // Loan is described with its date only; the loan test shows the builder adding joins to
        // Book and Borrower by itself.
        TDBTable& loan = table("Loan", "LoanID", "");
        field(loan, "LoanDate", dbDate);
        // Several Copies rows can belong to one book, which the summed-field test needs.
        TDBTable& copies = table("Copies", "CopiesID", "");
        field(copies, "BookID", dbLong);
        field(copies, "Price", dbDouble);
    }

    // Returns the live descriptor of a Book field, so an adjust function can change it before the
    // builder reads it.
    TDBField& bookField(const QString& name) { return db->TableByKey(Variant("Book")).FieldByKey(Variant(name)); }

    // The IDs of the books a builder's statement about Book finds, in order.
    QList<int> books(const TSqlBuilder& builder, const QString& order = "Book.BookID")
    {
        // DISTINCT folds the repeated rows that joins to link tables produce, one for each linked
        // row.
        QString sql = "SELECT DISTINCT Book.BookID";
        // Under DISTINCT, ORDER BY columns must also be selected, so the order's first word is
        // added: for "Publisher.Publisher DESC" that is Publisher.Publisher.
        if (order != "Book.BookID")
            sql += ", " + order.section(' ', 0, 0);
        // GetFrom ends with ", " whenever joins follow, so the two texts are joined with no
        // separator.
        sql += " FROM " + builder.GetFrom() + builder.GetJoins();
        // Without conditions no WHERE is written, and all four books are found.
        if (!builder.GetWhere().isEmpty())
            sql += " WHERE " + builder.GetWhere();
        sql += " ORDER BY " + order;
        auto rs = db->Database->OpenRecordset(sql, Variant(4), MissingParam);
        QList<int> ids;
        while (!rs->GetEOF()) {
            // Read by column name, so an added order column does not disturb it.
            ids << rs->GetCollect(Variant("BookID")).toInt();
            rs->MoveNext();
        }
        return ids;
    }

    // Expects a builder's statement about Book to find these books; an engine
    // error fails the check with the engine's description.
    void expectBooks(const TSqlBuilder& builder, const QList<int>& found)
    {
        // The try lets a failing statement report itself while a table of cases goes on to its
        // next case.
        try {
            EXPECT_EQ(books(builder), found);
        } catch (const EDAOError& e) {
            // The exception's message is general; the first item of the engine's error collection
            // carries the engine's own description.
            ADD_FAILURE() << e.message().toStdString() << ": "
                          << db->Engine->GetErrors()->GetItem(Variant(0))->GetDescription().toStdString();
        }
    }

    // Declared before db, so members are destroyed in reverse order: db first, then the directory
    // with its file.
    QTemporaryDir dir;
    std::unique_ptr<TTomeDatabase> db;
};

using Fill = std::function<void(TSearchCriteria&)>;

// Appends one condition; both values default to an empty text Variant for operators given no value
// here. The item is returned so a test can read what random resolution writes into it.
TSearchItem& condition(TSearchCriteria& criteria, const QString& table, const QString& fieldName, std::uint8_t op,
                       const Variant& value1 = Variant(QString()), const Variant& value2 = Variant(QString()))
{
    TSearchItem& item = criteria.Add();
    item.SetTableName(table);
    item.SetFieldName(fieldName);
    item.SetOperator(op);
    item.SetValue1(value1);
    item.SetValue2(value2);
    return item;
}

// A marker item has only a kind: open group, close group or OR.
void marker(TSearchCriteria& criteria, std::uint8_t kind) { criteria.Add().SetKind(kind); }

Fill on(const QString& table, const QString& fieldName, std::uint8_t op, const Variant& value1 = Variant(QString()),
        const Variant& value2 = Variant(QString()))
{
    // Captures by value, so the Fill stays valid after its arguments are gone and can fill any
    // number of criteria.
    return [=](TSearchCriteria& c) { condition(c, table, fieldName, op, value1, value2); };
}

Fill book(const QString& fieldName, std::uint8_t op, const Variant& value1 = Variant(QString()),
          const Variant& value2 = Variant(QString()))
{
    // Shorthand for a condition on the main table Book.
    return on("Book", fieldName, op, value1, value2);
}

// One row of the where table: the criteria to build, the exact text expected and, when set, the
// books that text must find.
struct WhereCase {
    const char* label;
    Fill fill;
    const char* where;
    std::optional<QList<int>> found;  // run through the engine when set
    // When set, applied to the Book field named by adjustedField after the descriptors are
    // rebuilt, so the change lasts for its own case only.
    std::function<void(TDBField&)> adjust = nullptr;
    const char* adjustedField = "";
};

}  // namespace

// Worked examples: "greater" 100 keeps book 1 (310) and book 2 (120) and drops book 4 (95) and
// book 3 (Null); "between texts" compares text, so '19370921' and '19990101' lie between "1900"
// and "2000" while '2001' does not.
TEST_F(SqlBuilderTest, ConditionsBecomeWhereTextThatTheEngineRuns)
{
    // Typed *, ?, # and [ become one-character classes ([*], [?], [#], [[]) that match themselves,
    // while ] stays as typed. LIKE and = ignore case, so "THE HOBBIT" finds book 1. Doubled quotes
    // keep a value holding quotes and OR inside a single literal, which then matches no title.
    // Equality with the empty text covers Null and "", finding books 2 and 3.
    const WhereCase cases[] = {
        {"contains", book("Title", soContains, "hob"), R"((Book.Title LIKE "*hob*"))", QList<int>{1}},
        {"contains ab", book("Title", soContains, "ab"), R"((Book.Title LIKE "*ab*"))", QList<int>{}},
        {"a wildcard typed is itself", book("Title", soContains, "r*L"), R"((Book.Title LIKE "*r[*]L*"))",
         QList<int>{3}},
        {"a bracket is itself", book("Title", soBeginsWith, "[Draft]"), R"((Book.Title LIKE "[[]Draft]*"))",
         QList<int>{2}},
        {"bracket and wildcard together", book("Title", soContains, "*Light [2"),
         R"((Book.Title LIKE "*[*]Light [[]2*"))", QList<int>{3}},
        {"question mark and hash", book("Title", soEndsWith, "?#"), R"((Book.Title LIKE "*[?][#]"))", QList<int>{}},
        {"does not begin with", book("Title", soNotBeginsWith, "the"), R"((Book.Title NOT LIKE "the*"))",
         QList<int>{2, 3, 4}},
        {"quotes are doubled", book("Title", soEqual, "Say \"Hi\""), R"((Book.Title="Say ""Hi"""))", QList<int>{4}},
        {"a quote cannot end the literal", book("Title", soEqual, "x\" OR \"1\"=\"1"),
         R"((Book.Title="x"" OR ""1""=""1"))", QList<int>{}},
        {"equal ignores case", book("Title", soEqual, "THE HOBBIT"), R"((Book.Title="THE HOBBIT"))", QList<int>{1}},
        {"equal to the empty text", on("BookCustom", "Custom01", soEqual, ""),
         R"(((BookCustom.Custom01 IS NULL OR BookCustom.Custom01="")))", QList<int>{2, 3}},
        {"not equal to the empty text", on("BookCustom", "Custom01", soNotEqual, ""),
         R"(((BookCustom.Custom01 IS NOT NULL AND NOT BookCustom.Custom01="")))", QList<int>{1, 4}},
        {"not equal", book("Title", soNotEqual, "The Hobbit"), R"(( NOT Book.Title="The Hobbit"))",
         QList<int>{2, 3, 4}},
        {"greater", book("Pages", soGreater, "100"), "(Book.Pages > 100)", QList<int>{1, 2}},
        {"greater or equal", book("Pages", soGreaterOrEqual, 120), "(Book.Pages >= 120)", QList<int>{1, 2}},
        {"less", book("Pages", soLess, 120.5), "(Book.Pages < 120.5)", QList<int>{2, 4}},
        {"less or equal", book("Pages", soLessOrEqual, " 95 "), "(Book.Pages <= 95)", QList<int>{4}},
        {"a number with an exponent", book("Pages", soGreater, "1e2"), "(Book.Pages > 100)", QList<int>{1, 2}},
        {"a number without leading digits", book("Pages", soGreater, ".5"), "(Book.Pages > 0.5)", QList<int>{1, 2, 4}},
        {"between numbers", book("Pages", soBetween, "90", "130"), "(Book.Pages BETWEEN 90 AND 130)",
         QList<int>{2, 4}},
        {"not between numbers", book("Pages", soNotBetween, "90", "130"), "(Book.Pages NOT BETWEEN 90 AND 130)",
         QList<int>{1}},
        {"between texts", book("PublishDate", soBetween, "1900", "2000"),
         R"((Book.PublishDate BETWEEN "1900" AND "2000"))", QList<int>{1, 4}},
        {"is empty (text)", book("PublishDate", soEmpty), R"(((Book.PublishDate IS NULL OR Book.PublishDate="")))",
         QList<int>{3}},
        {"is not empty (number)", book("Pages", soNotEmpty), "(Book.Pages IS NOT NULL)", QList<int>{1, 2, 4}},
        {"Boolean", on("BookCustom", "Custom11", soEqual, true), "(BookCustom.Custom11=True)", QList<int>{1, 4}},
        {"Boolean from text", on("BookCustom", "Custom11", soNotEqual, "yes"), "(BookCustom.Custom11=False)",
         QList<int>{2, 3}},
        {"long binary present", book("Notes", soEqual, true), "(Book.Notes IS NOT NULL)", QList<int>{}},
        {"long binary absent", book("Notes", soEqual, false), "(Book.Notes IS NULL)", QList<int>{1, 2, 3, 4}},
        {"lookup value", book("PublisherID", soEqual, "penguin"), R"((Publisher.Publisher="penguin"))",
         QList<int>{1, 4}},
        {"lookup kind 2: -1 is no value", book("PublisherID", soEqual, "-1"), "(Publisher.Publisher IS NULL)",
         QList<int>{2}, [](TDBField& f) { f.SetLookupKind(2); }, "PublisherID"},
        {"lookup kind 2: not -1", book("PublisherID", soNotEqual, "-1"), "( NOT Publisher.Publisher IS NULL)",
         QList<int>{1, 3, 4}, [](TDBField& f) { f.SetLookupKind(2); }, "PublisherID"},
        {"lookup kind 2: -1 as a value", book("PublisherID", soEqual, "-1"), "(Publisher.Publisher=-1)",
         std::nullopt,
         [](TDBField& f) {
             // With MinusOneIsValue the -1 is written as a plain value instead of IS NULL; this
             // case is compared as text only.
             f.SetLookupKind(2);
             f.MinusOneIsValue = true;
         },
         "PublisherID"},
        {"lookup kind 2 adds its link condition", book("PublisherID", soEqual, "Faber"),
         R"((Publisher.Publisher="Faber" AND Publisher.PublisherID > 1))", QList<int>{3},
         [](TDBField& f) {
             // The link's condition follows the value with AND and is qualified by the link table:
             // Publisher.PublisherID > 1 keeps only Faber (2), so book 3.
             f.SetLookupKind(2);
             TDBFieldLink& link = f.Links().Add();
             link.LinkTable = "Publisher";
             link.LinkCondition = "PublisherID > 1";
         },
         "PublisherID"},
        {"native value", book("Pages", soEqual, "0"), "(Book.Pages=0)", QList<int>{},
         [](TDBField& f) {
             // NativeValue writes the 0 as it stands; without it, as the next case shows, an
             // Integer 0 also matches Null and finds book 3.
             f.SetFieldType(dbInteger);
             f.NativeValue = true;
         },
         "Pages"},
        {"an Integer 0 includes Null", book("Pages", soEqual, "0"), "((Book.Pages IS NULL OR Book.Pages=0))",
         QList<int>{3}, [](TDBField& f) { f.SetFieldType(dbInteger); }, "Pages"},
        {"native value, not equal", book("Title", soNotEqual, ""), R"(( NOT Book.Title=""))", QList<int>{1, 2, 3, 4},
         [](TDBField& f) { f.NativeValue = true; }, "Title"},
        {"values through the links", book("Genres", soEqual, "fantasy"), R"((Genre.Genre="fantasy"))",
         QList<int>{1, 4}},
        {"links: link condition", book("Genres", soContains, "e"),
         R"((Genre.Genre LIKE "*e*" AND GenreLink.GenreID > 1))", QList<int>{3},
         [](TDBField& f) { f.Links().Items(0).LinkCondition = "GenreLink.GenreID > 1"; }, "Genres"},
        {"links: no link condition for a blank equality", book("Genres", soEqual, ""),
         R"(((Genre.Genre IS NULL OR Genre.Genre="")))", QList<int>{2},
         [](TDBField& f) { f.Links().Items(0).LinkCondition = "GenreLink.GenreID > 1"; }, "Genres"},
        {"web links: not equal keeps books without links", book("WebLinks", soNotEqual, "http://a"),
         R"((( NOT WebLinks.URL="http://a" OR WebLinks.URL IS NULL)))", QList<int>{2, 3, 4}},
        {"web links: does not contain", book("WebLinks", soNotContains, "b"),
         R"(((WebLinks.URL NOT LIKE "*b*" OR WebLinks.URL IS NULL)))", QList<int>{1, 2, 4}},
    };
    for (const WhereCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Tables is cleared and rebuilt so a field changed by one case's adjust does not carry
        // into the next.
        db->Tables.Clear();  // descriptors afresh for every case
        describe();
        if (c.adjust)
            c.adjust(bookField(c.adjustedField));
        // One builder serves every case; Reset names the main table and drops what the previous
        // case built.
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.Reset("Book");
        TSearchCriteria criteria;
        c.fill(criteria);
        // false leaves Random conditions unresolved, so no drawn value enters the text.
        builder.BuildSqlWhere(&criteria, false);
        EXPECT_EQ(builder.WhereText, QString::fromUtf8(c.where));
        // Cases with no found list are checked as text only.
        if (c.found) {
            expectBooks(builder, *c.found);
        }
    }
}

// A number field refuses every value that is not a finite number: NaN, either infinity, a float
// infinity, text with more after a number, and 1e999, which overflows a double. Each raises
// EConvertError naming the value.
TEST_F(SqlBuilderTest, NumbersThatAreNoNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Fill fill;
        const char* message;
    };
    const Case cases[] = {
        {book("Pages", soEqual, nan), "'NAN' is not a valid floating point value"},
        {book("Pages", soGreater, inf), "'INF' is not a valid floating point value"},
        {book("Pages", soLess, -inf), "'-INF' is not a valid floating point value"},
        {book("Pages", soBetween, 1.5, Variant::fromSingle(float(inf))), "'INF' is not a valid floating point value"},
        {book("Pages", soEqual, "1 OR 1=1"), "'1 OR 1=1' is not a valid floating point value"},
        {book("Pages", soBetween, "1", "abc"), "'abc' is not a valid floating point value"},
        {book("Pages", soLessOrEqual, "12 pages"), "'12 pages' is not a valid floating point value"},
        {book("Pages", soLess, "1e999"), "'1e999' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.Reset("Book");
        TSearchCriteria criteria;
        c.fill(criteria);
        try {
            builder.BuildSqlWhere(&criteria, false);
            // Reached only when BuildSqlWhere returned without throwing.
            ADD_FAILURE() << "no error: " << builder.WhereText.toStdString();
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

// Quoted, such text would sort after every number: "Is less than" would find every book.
TEST_F(SqlBuilderTest, TextThatIsNoNumberIsRefusedByEveryOperator)
{
    // Runs each operator from soEqual through soNotBetween with a first value that is no number
    // and a valid second one, so the error must come from the first value.
    for (std::uint8_t op = soEqual; op <= soNotBetween; ++op) {
        SCOPED_TRACE(SearchOperatorName(op).toStdString());
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.Reset("Book");
        TSearchCriteria criteria;
        condition(criteria, "Book", "Pages", op, "abc", "200");
        try {
            builder.BuildSqlWhere(&criteria, false);
            // On failure the text is also run, to report how many books it would find.
            ADD_FAILURE() << "no error: " << builder.WhereText.toStdString() << " finds " << books(builder).size();
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.message(), "'abc' is not a valid floating point value");
        }
    }
}

// Markers become parentheses and OR inside the outer pair, and items with no OR between them join
// with AND. Worked example for "a group, then AND": Pages > 300 finds book 1, Title containing
// "say" finds book 4, and both have Custom01 beginning with "signed", so {1, 4}.
TEST_F(SqlBuilderTest, GroupsAndOrItemsNestInsideTheOuterParentheses)
{
    struct Case {
        const char* label;
        std::function<void(TSearchCriteria&)> fill;
        const char* where;
        QList<int> found;
    };
    // Pages > 300 finds book 1 alone.
    auto pages = [](TSearchCriteria& c) { condition(c, "Book", "Pages", soGreater, "300"); };
    // Title containing "say" finds book 4 alone.
    auto say = [](TSearchCriteria& c) { condition(c, "Book", "Title", soContains, "say"); };
    // Custom01 beginning with "signed" finds books 1 and 4, since LIKE ignores case.
    auto signedCopy = [](TSearchCriteria& c) { condition(c, "BookCustom", "Custom01", soBeginsWith, "signed"); };
    const Case cases[] = {
        {"or inside a group",
         [&](TSearchCriteria& c) {
             marker(c, skOpenGroup);
             pages(c);
             marker(c, skOr);
             say(c);
             marker(c, skCloseGroup);
         },
         R"(((Book.Pages > 300 OR Book.Title LIKE "*say*")))", {1, 4}},
        {"a group, then AND",
         [&](TSearchCriteria& c) {
             marker(c, skOpenGroup);
             pages(c);
             marker(c, skOr);
             say(c);
             marker(c, skCloseGroup);
             signedCopy(c);
         },
         R"(((Book.Pages > 300 OR Book.Title LIKE "*say*") AND BookCustom.Custom01 LIKE "signed*"))", {1, 4}},
        {"AND, then a group",
         [&](TSearchCriteria& c) {
             signedCopy(c);
             marker(c, skOpenGroup);
             pages(c);
             marker(c, skOr);
             say(c);
             marker(c, skCloseGroup);
         },
         R"((BookCustom.Custom01 LIKE "signed*" AND (Book.Pages > 300 OR Book.Title LIKE "*say*")))", {1, 4}},
        {"or without a condition before it is ignored",
         [&](TSearchCriteria& c) {
             // An OR at the start has nothing to its left and is dropped.
             marker(c, skOr);
             pages(c);
         },
         "(Book.Pages > 300)", {1}},
        {"a close without an open is ignored; open groups are closed",
         [&](TSearchCriteria& c) {
             // The leading close has no group to close; the group still open at the end is closed
             // before the outer parenthesis.
             marker(c, skCloseGroup);
             marker(c, skOpenGroup);
             pages(c);
         },
         "((Book.Pages > 300))", {1}},
        {"plain OR",
         [&](TSearchCriteria& c) {
             pages(c);
             marker(c, skOr);
             say(c);
         },
         R"((Book.Pages > 300 OR Book.Title LIKE "*say*"))", {1, 4}},
        {"a trailing OR is dropped",
         [&](TSearchCriteria& c) {
             // The leading ORs and the trailing OR all vanish, leaving the one condition.
             marker(c, skOr);
             marker(c, skOr);
             pages(c);
             marker(c, skOr);
         },
         "(Book.Pages > 300)", {1}},
        {"an OR before a random condition that is skipped is dropped",
         [&](TSearchCriteria& c) {
             pages(c);
             marker(c, skOr);
             // With resolution off the Random condition writes nothing, so the OR before it has
             // nothing to join.
             condition(c, "Book", "Title", soRandom);
         },
         "(Book.Pages > 300)", {1}},
        {"an OR at the end of a group joins what follows the group",
         [&](TSearchCriteria& c) {
             marker(c, skOpenGroup);
             pages(c);
             marker(c, skOr);
             marker(c, skCloseGroup);
             say(c);
         },
         R"(((Book.Pages > 300) OR Book.Title LIKE "*say*"))", {1, 4}},
        {"an OR at the end of a group that ends the criteria is dropped",
         [&](TSearchCriteria& c) {
             marker(c, skOpenGroup);
             pages(c);
             marker(c, skOr);
         },
         "((Book.Pages > 300))", {1}},
        {"OR, then a group",
         [&](TSearchCriteria& c) {
             pages(c);
             marker(c, skOr);
             marker(c, skOpenGroup);
             say(c);
             marker(c, skCloseGroup);
         },
         R"((Book.Pages > 300 OR (Book.Title LIKE "*say*")))", {1, 4}},
        {"a group that closes empty writes nothing, and OR joins what follows it",
         [&](TSearchCriteria& c) {
             pages(c);
             marker(c, skOr);
             marker(c, skOpenGroup);
             marker(c, skCloseGroup);
             say(c);
         },
         R"((Book.Pages > 300 OR Book.Title LIKE "*say*"))", {1, 4}},
        {"AND across a group that closes empty",
         [&](TSearchCriteria& c) {
             pages(c);
             marker(c, skOpenGroup);
             // An OR alone inside a group is dropped, the group writes nothing, and the conditions
             // around it join with AND: no book has over 300 pages and "say" in its title.
             marker(c, skOr);
             marker(c, skCloseGroup);
             say(c);
         },
         R"((Book.Pages > 300 AND Book.Title LIKE "*say*"))", {}},
        {"empty groups inside each other, then a group around a condition",
         [&](TSearchCriteria& c) {
             marker(c, skOpenGroup);
             marker(c, skOpenGroup);
             marker(c, skCloseGroup);
             marker(c, skOpenGroup);
             pages(c);
             marker(c, skCloseGroup);
             marker(c, skCloseGroup);
         },
         "(((Book.Pages > 300)))", {1}},
        {"a group of a random condition that is skipped is empty",
         [&](TSearchCriteria& c) {
             pages(c);
             marker(c, skOr);
             marker(c, skOpenGroup);
             // A group holding only a skipped Random condition counts as empty, and the OR before
             // it is dropped.
             condition(c, "Book", "Title", soRandom);
             marker(c, skCloseGroup);
         },
         "(Book.Pages > 300)", {1}},
        {"only an empty group writes nothing", [&](TSearchCriteria& c) {
             // With nothing written the where text stays empty, books() adds no WHERE, and all
             // four books are found.
             marker(c, skOpenGroup);
             marker(c, skCloseGroup);
         },
         "", {1, 2, 3, 4}},
        {"random conditions are skipped unless resolved",
         [&](TSearchCriteria& c) {
             condition(c, "Book", "Title", soRandom);
             pages(c);
         },
         "(Book.Pages > 300)", {1}},
    };
    // Every case here is compared as text and also run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.Reset("Book");
        TSearchCriteria criteria;
        c.fill(criteria);
        builder.BuildSqlWhere(&criteria, false);
        EXPECT_EQ(builder.WhereText, QString::fromUtf8(c.where));
        EXPECT_EQ(books(builder), c.found);
    }
}

// The statement's text ends at a NUL: inside a literal the rest of the
// statement would be lost.
TEST_F(SqlBuilderTest, TextValuesWithANulAreRefused)
{
    // The NUL sits inside the value, between two ordinary characters.
    const QString nul = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
    // The NUL is refused in equality, LIKE and NOT texts, in the second value of a range and in a
    // lookup value alike.
    for (const Fill& fill : {book("Title", soEqual, nul), book("Title", soContains, nul),
                             book("Title", soNotEqual, nul), book("PublishDate", soBetween, "1900", nul),
                             book("PublisherID", soEqual, nul)}) {
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.Reset("Book");
        TSearchCriteria criteria;
        fill(criteria);
        try {
            builder.BuildSqlWhere(&criteria, false);
            ADD_FAILURE() << "no error: " << builder.WhereText.toStdString();
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), "A search value cannot hold a NUL character.");
        }
    }
}

// Text already in WhereText is joined to new conditions with AND, and GetWhere trims a trailing
// joiner.
TEST_F(SqlBuilderTest, WhereTextAlreadyThereIsJoinedWithAnd)
{
    TSqlBuilder& builder = *db->SqlBuilder;
    TSearchCriteria criteria;
    condition(criteria, "Book", "Pages", soLess, "200");

    builder.Reset("Book");
    // Neither a null criteria pointer nor an empty list adds text, even with random resolution on.
    builder.BuildSqlWhere(nullptr, true);
    TSearchCriteria empty;
    builder.BuildSqlWhere(&empty, true);
    EXPECT_EQ(builder.WhereText, "");

    // Book.BookID > 2 leaves books 3 and 4; Pages < 200 drops book 3, whose Pages is Null, so only
    // book 4 is found.
    builder.WhereText = "Book.BookID > 2";
    builder.BuildSqlWhere(&criteria, false);
    EXPECT_EQ(builder.WhereText, "Book.BookID > 2 AND (Book.Pages < 200)");
    EXPECT_EQ(books(builder), QList<int>{4});

    builder.Reset("Book");
    // Text that already ends with "AND " is not given a second AND.
    builder.WhereText = "Book.BookID > 2 AND ";
    builder.BuildSqlWhere(&criteria, false);
    EXPECT_EQ(builder.WhereText, "Book.BookID > 2 AND (Book.Pages < 200)");

    // GetWhere drops a trailing " AND " or ", " from what it returns; WhereText itself keeps them.
    builder.WhereText = "Book.BookID > 2 AND ";
    EXPECT_EQ(builder.GetWhere(), "Book.BookID > 2");
    builder.WhereText = "Book.BookID > 2, ";
    EXPECT_EQ(builder.GetWhere(), "Book.BookID > 2");
}

// AddField with true selects a lookup field's value and joins its lookup table, with false the raw
// column. A repeated field repeats in SelectList, but its table and join are recorded once. The
// lists end with ", ", which the Get methods drop.
TEST_F(SqlBuilderTest, FieldsBringTheirJoinsOnce)
{
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    builder.AddField("Book", "Title", false);
    EXPECT_EQ(builder.GetSelect(), "Book.Title");
    EXPECT_EQ(builder.GetFrom(), "Book");
    EXPECT_EQ(builder.GetJoins(), "");

    builder.AddField("Book", "PublisherID", true);
    builder.AddField("Book", "PublisherID", true);
    builder.AddField("Book", "PublisherID", false);
    EXPECT_EQ(builder.SelectList, "Book.Title, Publisher.Publisher, Publisher.Publisher, Book.PublisherID, ");
    EXPECT_EQ(builder.TableList, "Book, Publisher, ");
    EXPECT_EQ(builder.JoinList, "Book LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID, ");
    EXPECT_EQ(builder.GetFrom(), "Book, Publisher, ");  // the joins follow
    EXPECT_EQ(builder.GetJoins(), "Book LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID");

    // Column 1 of the result is the first Publisher.Publisher, which is Null for book 2 because
    // PublisherID -1 has no row.
    const QString sql = "SELECT " + builder.GetSelect() + " FROM " + builder.GetFrom() + builder.GetJoins()
                        + " ORDER BY Book.BookID";
    auto rs = db->Database->OpenRecordset(sql, Variant(4), MissingParam);
    QStringList publishers;
    while (!rs->GetEOF()) {
        publishers << VariantToText(rs->GetCollect(Variant(1)));
        rs->MoveNext();
    }
    // VariantToText gives "" for book 2's Null.
    EXPECT_EQ(publishers, QStringList({"Penguin", "", "Faber", "Penguin"}));
}

// A summed field is one value for each row of the main table: its column, or
// the sum of its table's rows of the row's book when that table holds rows
// per book. Run per book: book 1 has copies at 12.50 and 7.50, book 3 one at 4.
TEST_F(SqlBuilderTest, SummedFieldsGiveOneValueForEachBook)
{
    // Copies rows are summed per book in a grouped subquery named CopiesPerBook, so joining it
    // adds at most one row per book and rows of the main table are not repeated.
    const QString sums = "LEFT JOIN (SELECT Copies.BookID AS BookKey, SUM(Copies.Price) AS Price FROM Copies"
                         " GROUP BY Copies.BookID) AS CopiesPerBook ON ";
    struct Case {
        const char* label;
        // The table the builder is reset to; the summed join is made on its BookID.
        QString main;
        QString table;
        QString field;
        bool lookupAfter;  // a lookup field added afterwards
        QString expression;
        QString fromAndJoins;
        QStringList values;  // for books 1 to 4
    };
    // Worked example: book 1's sum is 12.5 + 7.5 = 20 and book 3's is 4; books 2 and 4 have no
    // copies and read as empty, as does book 3's Null Pages.
    const Case cases[] = {
        {"a column of the main table", "Book", "Book", "Pages", false, "Book.Pages", "Book", {"310", "120", "", "95"}},
        {"the companion's column, joined row for row", "Book", "BookCustom", "Custom01", false,
         "BookCustom.Custom01",
         "Book, BookCustom, Book LEFT JOIN BookCustom ON Book.BookID = BookCustom.BookID",
         {"signed", "", "", "Signed copy"}},
        {"the copies of each book", "Book", "Copies", "Price", false, "CopiesPerBook.Price",
         "Book, Book " + sums + "Book.BookID = CopiesPerBook.BookKey", {"20", "", "4", ""}},
        {"joined on the companion's book", "BookCustom", "Copies", "Price", false, "CopiesPerBook.Price",
         "BookCustom, BookCustom " + sums + "BookCustom.BookID = CopiesPerBook.BookKey", {"20", "", "4", ""}},
        {"a lookup joined after the copies nests around them", "Book", "Copies", "Price", true,
         "CopiesPerBook.Price",
         "Book, Publisher, (Book " + sums
             + "Book.BookID = CopiesPerBook.BookKey) LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID",
         {"20", "", "4", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.Reset(c.main);
        // AddSummedField returns the expression to select: the column itself, or the subquery's
        // sum for a table with rows per book.
        EXPECT_EQ(builder.AddSummedField(c.table, c.field).toStdString(), c.expression.toStdString());
        if (c.lookupAfter)
            builder.AddField("Book", "PublisherID", true);
        EXPECT_EQ((builder.GetFrom() + builder.GetJoins()).toStdString(), c.fromAndJoins.toStdString());

        // Both main tables hold a BookID column, so rows can be grouped per book either way.
        const QString book = c.main + ".BookID";
        // MIN lets an ungrouped column be selected under GROUP BY; each book has at most one value
        // here, so MIN returns that value.
        const QString sql = "SELECT " + book + ", MIN(" + c.expression + ") FROM " + builder.GetFrom()
                            + builder.GetJoins() + " GROUP BY " + book + " ORDER BY " + book;
        QStringList values;
        try {
            auto rs = db->Database->OpenRecordset(sql, Variant(4), MissingParam);
            for (; !rs->GetEOF(); rs->MoveNext())
                values << VariantToText(rs->GetCollect(Variant(1)));
        } catch (const EDAOError& e) {
            // After an engine error the values stay empty, so the comparison below fails as well.
            ADD_FAILURE() << db->Engine->GetErrors()->GetItem(Variant(0))->GetDescription().toStdString();
        }
        EXPECT_EQ(values, c.values);
    }
}

// JoinType picks the join word for joins between the record and companion tables: 0 LEFT, 1 INNER,
// 2 RIGHT, as the expected texts show. Reset leaves JoinType as it is.
TEST_F(SqlBuilderTest, CompanionAndRecordJoinsFollowTheJoinType)
{
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    builder.AddField("BookCustom", "Custom01", false);
    EXPECT_EQ(builder.TableList, "Book, BookCustom, ");
    EXPECT_EQ(builder.JoinList, "Book LEFT JOIN BookCustom ON Book.BookID = BookCustom.BookID, ");
    // A table already joined is not joined again, so a new JoinType has no effect on it until
    // Reset.
    builder.JoinType = 1;
    builder.AddField("BookCustom", "Custom11", false);  // a join of another word is there already
    EXPECT_EQ(builder.JoinList, "Book LEFT JOIN BookCustom ON Book.BookID = BookCustom.BookID, ");

    builder.Reset("Book");
    builder.AddField("BookCustom", "Custom01", false);
    // Built under JoinType 1, still set from the lines above.
    EXPECT_EQ(builder.JoinList, "Book INNER JOIN BookCustom ON Book.BookID = BookCustom.BookID, ");
    // Book 5 has no BookCustom row: the INNER join leaves it out and the LEFT join below keeps it.
    exec("INSERT INTO Book (Title) VALUES ('No companion')");
    // The join list was built before the insert but runs after it, so it sees book 5.
    EXPECT_EQ(books(builder), QList<int>({1, 2, 3, 4}));
    builder.JoinType = 0;
    builder.Reset("Book");
    builder.AddField("BookCustom", "Custom01", false);
    EXPECT_EQ(books(builder), QList<int>({1, 2, 3, 4, 5}));

    // With BookCustom as the main table, Book is the table joined, here with RIGHT.
    builder.JoinType = 2;
    builder.Reset("BookCustom");
    builder.AddField("Book", "Title", false);
    EXPECT_EQ(builder.TableList, "BookCustom, Book, ");
    EXPECT_EQ(builder.JoinList, "BookCustom RIGHT JOIN Book ON BookCustom.BookID = Book.BookID, ");
    builder.JoinType = 0;
    builder.Reset("BookCustom");
    builder.AddField("Book", "Title", false);
    EXPECT_EQ(builder.JoinList, "BookCustom LEFT JOIN Book ON BookCustom.BookID = Book.BookID, ");
    TSearchCriteria criteria;
    condition(criteria, "Book", "Title", soBeginsWith, "s");
    // Titles beginning with "s" are books 3 and 4, each with a BookCustom row, so the left join
    // from BookCustom finds both.
    builder.BuildSqlWhere(&criteria, false);
    auto rs = db->Database->OpenRecordset("SELECT BookCustom.BookID FROM " + builder.GetFrom() + builder.GetJoins()
                                              + " WHERE " + builder.GetWhere() + " ORDER BY BookCustom.BookID",
                                          Variant(4), MissingParam);
    QList<int> ids;
    for (; !rs->GetEOF(); rs->MoveNext())
        ids << rs->GetCollect(Variant("BookID")).toInt();
    EXPECT_EQ(ids, QList<int>({3, 4}));
}

// The Loan main table joins Book with LEFT whatever the join type, and Borrower with the word
// JoinType picks; 7 gives RIGHT as 2 does. A field added twice is selected twice but joined once.
TEST_F(SqlBuilderTest, LoanStatementsJoinRecordAndBorrower)
{
    struct Case {
        std::uint8_t joinType;
        const char* joins;
    };
    const Case cases[] = {
        {0, "Loan LEFT JOIN Book ON Loan.BookID = Book.BookID, Loan LEFT JOIN  Borrower ON Loan.BorrowerID = "
            "Borrower.BorrowerID, "},
        {1, "Loan LEFT JOIN Book ON Loan.BookID = Book.BookID, Loan INNER JOIN  Borrower ON Loan.BorrowerID = "
            "Borrower.BorrowerID, "},
        {2, "Loan LEFT JOIN Book ON Loan.BookID = Book.BookID, Loan RIGHT JOIN  Borrower ON Loan.BorrowerID = "
            "Borrower.BorrowerID, "},
        {7, "Loan LEFT JOIN Book ON Loan.BookID = Book.BookID, Loan RIGHT JOIN  Borrower ON Loan.BorrowerID = "
            "Borrower.BorrowerID, "},
    };
    for (const Case& c : cases) {
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.JoinType = c.joinType;
        builder.Reset("Loan");
        builder.AddField("Loan", "LoanDate", false);
        builder.AddField("Loan", "LoanDate", false);
        EXPECT_EQ(builder.TableList, "Loan, Book, Borrower, ") << int(c.joinType);
        EXPECT_EQ(builder.JoinList, c.joins) << int(c.joinType);
        EXPECT_EQ(builder.GetSelect(), "Loan.LoanDate, Loan.LoanDate");
    }
}

TEST_F(SqlBuilderTest, LinkedValuesJoinThroughTheLinks)
{
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    TSearchCriteria criteria;
    condition(criteria, "Book", "Genres", soEqual, "Poetry");
    builder.BuildSqlWhere(&criteria, false);
    // The link tables join as a chain: GenreLink on BookID, then Genre on GenreID.
    EXPECT_EQ(builder.TableList, "Book, GenreLink, Genre, ");
    EXPECT_EQ(builder.JoinList, "(Book LEFT JOIN GenreLink ON Book.BookID = GenreLink.BookID) LEFT JOIN Genre ON "
                                "GenreLink.GenreID = Genre.GenreID, ");
    // The second build appends the same text again with AND, while each join stays single.
    builder.BuildSqlWhere(&criteria, false);  // a second time: the join stands once
    EXPECT_EQ(builder.JoinList.count("LEFT JOIN Genre "), 1);
    EXPECT_EQ(builder.WhereText, R"((Genre.Genre="Poetry") AND (Genre.Genre="Poetry"))");
    // Poetry is linked to book 3 alone.
    EXPECT_EQ(books(builder), QList<int>{3});
}

// A lookup field, a companion-table field and linked-values fields together:
// every join lands in one nested join expression, so no table stands twice.
TEST_F(SqlBuilderTest, JoinsOfDifferentKindsNestInOneStatement)
{
    // Worked example for "companion and linked values": Custom11 False keeps books 2 and 3 and a
    // web link containing "b" keeps book 3, so {3}; in "all three", books 1 and 4 are Penguin,
    // begin with "signed" and are Fantasy.
    struct Case {
        const char* label;
        const char* mainTable;
        std::vector<Fill> fills;
        QList<int> found;
    };
    const Fill penguin = book("PublisherID", soEqual, "penguin");
    const Fill signedCustom = on("BookCustom", "Custom01", soBeginsWith, "signed");
    const Fill copy = on("BookCustom", "Custom01", soContains, "copy");
    const Fill notTicked = on("BookCustom", "Custom11", soEqual, false);
    const Fill webA = book("WebLinks", soContains, "a");
    const Fill webB = book("WebLinks", soContains, "b");
    const Fill fantasy = book("Genres", soEqual, "Fantasy");
    const Case cases[] = {
        {"lookup and companion", "Book", {penguin, copy}, {4}},
        {"companion and lookup", "Book", {copy, penguin}, {4}},
        {"lookup and linked values", "Book", {penguin, webA}, {1}},
        {"linked values and lookup", "Book", {webA, penguin}, {1}},
        {"companion and linked values", "Book", {notTicked, webB}, {3}},
        {"linked values and companion", "Book", {webB, notTicked}, {3}},
        {"two linked-values fields", "Book", {fantasy, webA}, {1}},
        {"all three", "Book", {penguin, signedCustom, fantasy}, {1, 4}},
        {"all three, linked values first", "Book", {webA, signedCustom, penguin}, {1}},
        {"all three over the companion table", "BookCustom", {copy, penguin, fantasy}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.Reset(c.mainTable);
        TSearchCriteria criteria;
        for (const Fill& fill : c.fills)
            fill(criteria);
        builder.BuildSqlWhere(&criteria, false);
        // Every mix must run on the engine, whatever order its joins were added in.
        expectBooks(builder, c.found);
    }

    // The nested form Jet reads: the earlier joins in parentheses, the next one after them.
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    TSearchCriteria criteria;
    penguin(criteria);
    signedCustom(criteria);
    webA(criteria);
    builder.BuildSqlWhere(&criteria, false);
    // Tables are listed in the order their first condition needs them.
    EXPECT_EQ(builder.TableList, "Book, Publisher, BookCustom, WebLinks, ");
    EXPECT_EQ(builder.GetJoins(), "((Book LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID) LEFT JOIN "
                                  "BookCustom ON Book.BookID = BookCustom.BookID) LEFT JOIN WebLinks ON Book.BookID = "
                                  "WebLinks.BookID");
    builder.BuildSqlWhere(&criteria, false);  // each join stands once
    // After a second build each of the three joins still stands once.
    EXPECT_EQ(builder.JoinList.count(" JOIN "), 3);
}

// A lookup field whose column is named unlike its lookup table's ID joins on
// its own column; a second lookup into one table joins under an alias.
TEST_F(SqlBuilderTest, LookupFieldsJoinOnTheirOwnColumn)
{
    // BookCustom05 gets IDs 1 Slipcase and 2 Box; books 1 and 3 take Slipcase, book 4 Box, book 2
    // none.
    exec("INSERT INTO BookCustom05 (BookCustom05) VALUES ('Slipcase')");
    exec("INSERT INTO BookCustom05 (BookCustom05) VALUES ('Box')");
    exec("UPDATE BookCustom SET Custom05ID = 1 WHERE BookID IN (1, 3)");
    exec("UPDATE BookCustom SET Custom05ID = 2 WHERE BookID = 4");
    // Publisher and original publisher: 1 Penguin/Faber, 2 none/none, 3 Faber/Penguin, 4 Penguin/Penguin.
    exec("UPDATE Book SET OriginalPublisherID = 2 WHERE BookID = 1");
    exec("UPDATE Book SET OriginalPublisherID = 1 WHERE BookID IN (3, 4)");

    struct Case {
        const char* label;
        std::vector<Fill> fills;
        const char* joins;
        const char* where;
        QList<int> found;
    };
    const Fill penguin = book("PublisherID", soEqual, "Penguin");
    const Fill faber = book("PublisherID", soEqual, "Faber");
    const Fill originalPenguin = book("OriginalPublisherID", soEqual, "Penguin");
    const Fill originalFaber = book("OriginalPublisherID", soEqual, "Faber");
    // An OR marker, placed between two conditions.
    const Fill orItem = [](TSearchCriteria& c) { marker(c, skOr); };
    // Whichever lookup into Publisher comes first joins under the table's own name; a later one
    // joins under an alias of main table and field, such as Book_OriginalPublisherID. Worked
    // example for "original publisher first": original Penguin keeps books 3 and 4, publisher
    // Faber keeps book 3.
    const Case cases[] = {
        {"a companion-table lookup",
         {on("BookCustom", "Custom05ID", soEqual, "slipcase")},
         "(Book LEFT JOIN BookCustom ON Book.BookID = BookCustom.BookID) LEFT JOIN BookCustom05 ON "
         "BookCustom.Custom05ID = BookCustom05.BookCustom05ID",
         R"((BookCustom05.BookCustom05="slipcase"))",
         {1, 3}},
        {"the original publisher",
         {originalFaber},
         "Book LEFT JOIN Publisher ON Book.OriginalPublisherID = Publisher.PublisherID",
         R"((Publisher.Publisher="Faber"))",
         {1}},
        {"publisher and original publisher",
         {penguin, originalFaber},
         "(Book LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID) LEFT JOIN Publisher AS "
         "Book_OriginalPublisherID ON Book.OriginalPublisherID = Book_OriginalPublisherID.PublisherID",
         R"((Publisher.Publisher="Penguin" AND Book_OriginalPublisherID.Publisher="Faber"))",
         {1}},
        {"original publisher first",
         {originalPenguin, faber},
         "(Book LEFT JOIN Publisher ON Book.OriginalPublisherID = Publisher.PublisherID) LEFT JOIN Publisher AS "
         "Book_PublisherID ON Book.PublisherID = Book_PublisherID.PublisherID",
         R"((Publisher.Publisher="Penguin" AND Book_PublisherID.Publisher="Faber"))",
         {3}},
        {"the same lookup twice",
         {penguin, orItem, faber},
         "Book LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID",
         R"((Publisher.Publisher="Penguin" OR Publisher.Publisher="Faber"))",
         {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TSqlBuilder& builder = *db->SqlBuilder;
        builder.Reset("Book");
        TSearchCriteria criteria;
        for (const Fill& fill : c.fills)
            fill(criteria);
        builder.BuildSqlWhere(&criteria, false);
        // The second build appends the same text with AND; the expected joins must still appear
        // once.
        builder.BuildSqlWhere(&criteria, false);  // a second time: each join stands once
        EXPECT_EQ(builder.GetJoins(), c.joins);
        EXPECT_EQ(builder.WhereText, QString::fromUtf8(c.where) + " AND " + QString::fromUtf8(c.where));
        expectBooks(builder, c.found);
    }

    // Select and sort read the aliased lookup too.
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    TSearchCriteria criteria;
    penguin(criteria);
    builder.BuildSqlWhere(&criteria, false);
    // The sort field is given without a table and resolves to the aliased Publisher join, since
    // the Penguin condition already took the plain name.
    TSortOrder order;
    TSortField& original = order.Fields().Add();
    original.FieldName = "OriginalPublisherID";
    original.Descending = true;
    builder.AddSortOrder(order);
    // The select item reads the same alias as the sort.
    builder.AddField("Book", "OriginalPublisherID", true);
    EXPECT_EQ(builder.GetSelect(), "Book_OriginalPublisherID.Publisher");
    EXPECT_EQ(builder.GetOrderBy(), "Book_OriginalPublisherID.Publisher DESC");
    const QString sql = "SELECT Book.BookID, " + builder.GetSelect() + " FROM " + builder.GetFrom() + builder.GetJoins()
                        + " WHERE " + builder.GetWhere() + " ORDER BY " + builder.GetOrderBy();
    auto rs = db->Database->OpenRecordset(sql, Variant(4), MissingParam);
    QStringList rows;
    for (; !rs->GetEOF(); rs->MoveNext())
        rows << VariantToText(rs->GetCollect(Variant(0))) + " " + VariantToText(rs->GetCollect(Variant(1)));
    // Penguin books are 1 and 4, whose original publishers are Faber and Penguin; sorted
    // descending that is Penguin (book 4), then Faber (book 1).
    EXPECT_EQ(rows, QStringList({"4 Penguin", "1 Faber"}));
}

// A sort by a lookup value over a search on the companion table and the links.
TEST_F(SqlBuilderTest, SortByLookupValueWithSearchJoins)
{
    // Custom11 False keeps books 2 and 3, a web link keeps books 1 and 3, so only book 3 is found.
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    TSearchCriteria criteria;
    condition(criteria, "BookCustom", "Custom11", soEqual, false);
    condition(criteria, "Book", "WebLinks", soNotEmpty);
    builder.BuildSqlWhere(&criteria, false);
    TSortOrder order;
    TSortField& publisher = order.Fields().Add();
    publisher.FieldName = "PublisherID";
    builder.AddSortOrder(order);
    // books() adds Publisher.Publisher to the select so that DISTINCT can order by it.
    EXPECT_EQ(books(builder, builder.GetOrderBy()), QList<int>{3});

    // Reset clears the builder but not criteria, which keeps its two conditions and gets three
    // more items.
    builder.Reset("Book");
    builder.AddSortOrder(order);
    // AND binds before OR, so the text reads as (Custom11 False AND web link AND genre) OR
    // Custom01 = "signed": book 3 meets the first part, book 1 equals "signed", and book 4's
    // "Signed copy" is not equal.
    condition(criteria, "Book", "Genres", soNotEmpty);
    marker(criteria, skOr);
    condition(criteria, "BookCustom", "Custom01", soEqual, "signed");
    builder.BuildSqlWhere(&criteria, false);
    EXPECT_EQ(books(builder, builder.GetOrderBy()), (QList<int>{3, 1}));  // Faber, Penguin
}

// Adding one sort order twice lists its items once; a lookup field sorts by its lookup value and
// brings its join.
TEST_F(SqlBuilderTest, SortOrdersFillTheOrderList)
{
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    TSortOrder order;
    TSortField& publisher = order.Fields().Add();
    publisher.FieldName = "PublisherID";
    publisher.Descending = true;
    TSortField& title = order.Fields().Add();
    title.TableName = "Book";
    title.FieldName = "Title";
    builder.AddSortOrder(order);
    builder.AddSortOrder(order);
    EXPECT_EQ(builder.OrderList, "Publisher.Publisher DESC, Book.Title, ");
    EXPECT_EQ(builder.GetOrderBy(), "Publisher.Publisher DESC, Book.Title");
    EXPECT_EQ(builder.JoinList, "Book LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID, ");

    const QString sql = "SELECT Book.BookID, Publisher.Publisher, Book.Title FROM " + builder.GetFrom()
                        + builder.GetJoins() + " ORDER BY " + builder.GetOrderBy();
    auto rs = db->Database->OpenRecordset(sql, Variant(4), MissingParam);
    QList<int> ids;
    for (; !rs->GetEOF(); rs->MoveNext())
        ids << rs->GetCollect(Variant("BookID")).toInt();
    EXPECT_EQ(ids, QList<int>({4, 1, 3, 2}));  // Penguin (Say..., The...), Faber, none
}

// Unknown table or field names throw ELumListError from AddField and from BuildSqlWhere alike.
TEST_F(SqlBuilderTest, UnknownNamesRaiseListErrors)
{
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    EXPECT_THROW(builder.AddField("Book", "Nothing", false), ELumListError);
    EXPECT_THROW(builder.AddField("Nothing", "Title", false), ELumListError);
    TSearchCriteria criteria;
    condition(criteria, "Book", "Pages", soGreater, "1");
    condition(criteria, "Book", "Nothing", soEqual, "x");
    EXPECT_THROW(builder.BuildSqlWhere(&criteria, false), ELumListError);
    // The text written for the first condition is not rolled back, so a builder used again after
    // the throw carries it unless Reset.
    EXPECT_EQ(builder.WhereText, "(Book.Pages > 1");  // what was appended stays
}

// The only title beginning with "the" is The Hobbit, so one candidate is offered (drawn is 1) and
// position 0 picks it; the Random item is rewritten in place into an equality.
TEST_F(SqlBuilderTest, RandomConditionBecomesAnEqualityWithADrawnValue)
{
    // Built from the fixture's database, apart from db->SqlBuilder.
    auto builder = std::make_unique<FixedDrawBuilder>(*db);
    builder->Reset("Book");
    TSearchCriteria criteria;
    condition(criteria, "Book", "Title", soBeginsWith, "the");
    TSearchItem& random = condition(criteria, "Book", "Title", soRandom);
    builder->BuildSqlWhere(&criteria, true);
    EXPECT_EQ(random.Operator(), soEqual);
    EXPECT_EQ(random.Value1(), Variant("The Hobbit"));
    EXPECT_EQ(builder->RandomValue, "The Hobbit");
    EXPECT_EQ(builder->drawn, 1);
    EXPECT_EQ(builder->WhereText, R"((Book.Title LIKE "the*" AND Book.Title="The Hobbit"))");
    EXPECT_EQ(books(*builder), QList<int>{1});
}

// A date candidate is cut to its year: book 1, the only book over 300 pages, has '19370921', which
// gives "1937".
TEST_F(SqlBuilderTest, RandomDateConditionKeepsTheYear)
{
    auto builder = std::make_unique<FixedDrawBuilder>(*db);
    builder->Reset("Book");
    TSearchCriteria criteria;
    condition(criteria, "Book", "Pages", soGreater, "300");
    TSearchItem& random = condition(criteria, "Book", "PublishDate", soRandom);
    // Resolution can run by itself, without building any text.
    builder->ResolveRandomCondition(criteria);
    EXPECT_EQ(random.Operator(), soEqual);
    EXPECT_EQ(random.Value1(), Variant("1937"));
    EXPECT_EQ(builder->RandomValue, "1937");
}

// Pages > 100 keeps 310 and 120, so two candidates are offered; which of them sits at position 0
// is left open.
TEST_F(SqlBuilderTest, RandomNumberIsDrawnAmongTheMatchingValues)
{
    auto builder = std::make_unique<FixedDrawBuilder>(*db);
    builder->Reset("Book");
    TSearchCriteria criteria;
    condition(criteria, "Book", "Pages", soGreater, "100");
    TSearchItem& random = condition(criteria, "Book", "Pages", soRandom);
    builder->ResolveRandomCondition(criteria);
    EXPECT_EQ(builder->drawn, 2);
    EXPECT_EQ(random.Operator(), soEqual);
    const int pages = random.Value1().toInt();
    EXPECT_TRUE(pages == 310 || pages == 120) << pages;

    // The plain builder draws too.
    TSearchCriteria again;
    // The Random item comes first, yet the condition after it still narrows the candidates: only
    // 95 is below 100.
    TSearchItem& plain = condition(again, "Book", "Pages", soRandom);
    condition(again, "Book", "Pages", soLess, "100");
    db->SqlBuilder->Reset("Book");
    db->SqlBuilder->BuildSqlWhere(&again, true);
    EXPECT_EQ(plain.Value1().toInt(), 95);
    EXPECT_EQ(books(*db->SqlBuilder), QList<int>{4});
}

// Title "zzz" leaves no candidates, so a text field turns Random into NotEqual to the empty text,
// which is written as not empty.
TEST_F(SqlBuilderTest, RandomTextWithoutCandidatesAsksForAnyValue)
{
    TSqlBuilder& builder = *db->SqlBuilder;
    builder.Reset("Book");
    TSearchCriteria criteria;
    condition(criteria, "Book", "Title", soEqual, "zzz");
    TSearchItem& random = condition(criteria, "Book", "Title", soRandom);
    builder.BuildSqlWhere(&criteria, true);
    EXPECT_EQ(random.Operator(), soNotEqual);
    EXPECT_EQ(random.Value1(), Variant(""));
    EXPECT_EQ(builder.WhereText, R"((Book.Title="zzz" AND (Book.Title IS NOT NULL AND NOT Book.Title="")))");
    EXPECT_EQ(books(builder), QList<int>{});

    // A number without candidates stays a Random condition, which is skipped.
    TSearchCriteria numbers;
    // Pages > 1000 leaves no candidates either; a number field keeps soRandom, and the item is
    // left out of the text.
    condition(numbers, "Book", "Pages", soGreater, "1000");
    TSearchItem& randomPages = condition(numbers, "Book", "Pages", soRandom);
    builder.Reset("Book");
    builder.BuildSqlWhere(&numbers, true);
    EXPECT_EQ(randomPages.Operator(), soRandom);
    EXPECT_EQ(builder.WhereText, "(Book.Pages > 1000)");
}
