// The page helpers on a real catalogue: rich-text placeholders of memo
// columns (plain, zlib-wrapped, garbage, empty with a plain-text twin), the
// style-sheet merge, criteria placeholders of page titles and the name
// lookups of tables, fields and order lists.
#include "framework/TomeHelpers.h"

#include "framework/LumXSLParser.h"
#include "framework/TomeDB.h"
#include "framework/TomeSearch.h"
#include "framework/TomeSort.h"

#include "support/CatalogueFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// compressBound gives the largest possible output size. The buffer is then cut down to the size
// compress reports. A failure is recorded as a non-fatal test failure and does not abort the
// helper.
QByteArray ZlibCompress(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                       uLong(data.size())),
              Z_OK);
    out.resize(int(size));
    return out;
}

// Turns QStrings into std::string so that gtest prints the values readably when a comparison
// fails.
std::string S(const QString& text)
{
    return text.toStdString();
}

// Each test opens a temporary catalogue and describes a Book table and a Person table. Book has a
// caption, alternative names, a tagged title, a captioned Notes field, a PublishDate with an
// alternative name and a role-named field. The page helper and the query helper are both built
// over this database.
class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpDAO3xTesting::reset();
        auto engine = CreateDefaultDAOEngine();
        auto database = engine->OpenDatabase(catalogue.path(), Variant(true), Variant(false), MissingParam);
        db = std::make_unique<TTomeDatabase>(std::move(database), std::move(engine));

        book = &db->Tables.Add();
        book->SetName("Book");
        book->TableName = "Book";
        book->DefaultIdField = "BookID";
        book->DefaultValueField = "Title";
        book->DefaultCaption = "Books";
        // The alternative names are separated by "|". FindTableByName finds "tome" this way only
        // when the alternative-name flag is on.
        book->SetAltName("Volume|Tome");
        book->AddField<TDBField>("Title").Tag = "booktitle";
        book->AddField<TDBField>("Notes").DefaultCaption = "Remarks";
        book->AddField<TDBField>("PublishDate").SetAltName("Year");
        // This field only looks like a role field. FindFieldByName still finds it by "editor", the
        // text after its last underscore.
        book->AddField<TDBField>("_AUTHOR_{33333333-3333-3333-3333-333333333333}_Editor");
        TDBTable& person = db->Tables.Add();
        person.SetName("Person");
        person.TableName = "Person";
        person.DefaultCaption = "People";
        person.AddField<TDBField>("Name");
        // Book's recordset is open for the whole test. AddBook writes through it, and the
        // placeholder code reads from it.
        book->Recordset = db->Database->OpenRecordset("Book", Variant(1), MissingParam);

        // Both helpers are built over the database object, so it has to outlive them.
        helper = std::make_unique<THtmlHelper>(*db);
        query = std::make_unique<TQueryHelper>(*db);
    }

    void TearDown() override
    {
        // The helper is released before the recordset and the database it was built over.
        helper.reset();
        book->Recordset.reset();
        db.reset();
        OpDAO3xTesting::reset();
    }

    // A new book with its Notes bytes and plain-text twin; its ID.
    int AddBook(const QByteArray& notes, const QString& plain = {})
    {
        DAORecordset& table = *book->Recordset;
        table.AddNew();
        table.SetCollect(Variant("Title"), Variant("A book"));
        // With empty notes, the Notes column is not written at all. The placeholder then falls
        // back to the plain-text column, or produces nothing if that is empty too.
        if (!notes.isEmpty())
            table.GetFields()->GetItem(Variant("Notes"))->AppendChunk(Variant(notes));
        if (!plain.isEmpty())
            table.SetCollect(Variant("Notes_PlainText"), Variant(plain));
        table.Update();
        // Moves to the new record so that its generated BookID can be read.
        table.SetBookmark(table.GetLastModified());
        return table.GetCollect(Variant("BookID")).toInt();
    }

    TempCatalogue catalogue;
    std::unique_ptr<TTomeDatabase> db;
    TDBTable* book = nullptr;
    std::unique_ptr<THtmlHelper> helper;
    std::unique_ptr<TQueryHelper> query;
};

}  // namespace

TEST_F(HelpersTest, StoredFormsOfAMemoColumn)
{
    struct Case {
        QByteArray notes;
        QString plain;
        QString fragmentLine;  // the fragment's text line, "" for no fragment
    };
    // Notes stored as plain bytes, as zlib data, or as bytes that are neither each become one text
    // line ending in <br/>, with < and > escaped. With Notes empty, the Notes_PlainText text is
    // used. With both empty, the placeholder is removed and nothing is put in its place.
    const Case cases[] = {
        {"caf\xe9 notes", {}, QString::fromUtf8("caf\u00e9 notes<br/>")},
        {ZlibCompress("packed \x80 text"), {}, QString::fromUtf8("packed \u20ac text<br/>")},
        {QByteArray("\x89PNG\x01<x>", 8), {}, QString::fromUtf8("\u2030PNG&lt;x&gt;<br/>")},
        {{}, QString::fromUtf8("only plain \u00e9"), QString::fromUtf8("only plain \u00e9<br/>")},
        {{}, {}, ""},
    };
    for (const Case& c : cases) {
        const int id = AddBook(c.notes, c.plain);
        const QString page = QStringLiteral("<p>*RTF:Book:Notes:%1*</p>").arg(id);
        // A placeholder is written as *RTF:table:field:id*. The tests use both "RTF" and "rtf".
        const QString html = helper->ExpandRichTextPlaceholders(page, false, nullptr);
        if (c.fragmentLine.isEmpty()) {
            EXPECT_EQ(S(html), "<p></p>");
            continue;
        }
        // The fixture keeps one helper for all cases, so ClassCounter goes up with each fragment.
        // The expected class name is therefore read back after the expansion.
        const QString expected = QStringLiteral("<p><span class=\"lum%1_rvts0\">\r\n%2\r\n</span></p>")
                                     .arg(helper->Converter.ClassCounter)
                                     .arg(c.fragmentLine);
        // No head and no style element: the style sheet has nowhere to go.
        EXPECT_EQ(S(html), S(expected));
        // With no head and no style element on the page, the style sheet goes nowhere, and no
        // style-sheet files are left behind.
        EXPECT_TRUE(helper->Converter.CssFiles.isEmpty());
    }
}

TEST_F(HelpersTest, TwoFragmentsShareOneStyleBlockInTheHead)
{
    const int id = AddBook("first");
    // Two placeholders for the same record. Each gets its own class number, and their style rules
    // end up together in one new style element.
    const QString page = QStringLiteral("<html><head>\r\n<title>T</title>\r\n</head>\r\n<body>*rtf:Book:Notes:%1*"
                                        " and *rtf:Book:Notes:%1*</body></html>")
                             .arg(id);
    QStringList files{"earlier.png"};
    const QString html = helper->ExpandRichTextPlaceholders(page, false, &files);
    const QStringList lines = html.split("\r\n");
    ASSERT_GE(lines.size(), 7) << S(html);
    EXPECT_EQ(S(lines[0]), "<html><head>");
    EXPECT_EQ(S(lines[1]), "<title>T</title>");
    // The new style element is placed just before </head>, after the lines already in the head.
    EXPECT_EQ(S(lines[2]), "<style type=\"text/css\">");
    EXPECT_TRUE(lines[3].startsWith("span.lum1_rvts0 {")) << S(lines[3]);
    EXPECT_TRUE(lines[4].startsWith("span.lum2_rvts0 {")) << S(lines[4]);
    EXPECT_EQ(S(lines[5]), "</style>");
    EXPECT_EQ(S(lines[6]), "</head>");
    // The first fragment gets class lum1, and the second starts as lum2.
    EXPECT_TRUE(html.contains("<body><span class=\"lum1_rvts0\">\r\nfirst<br/>\r\n</span> and <span class=\"lum2_rvts0\">"));
    EXPECT_TRUE(helper->Converter.CssFiles.isEmpty());  // merged and deleted
    EXPECT_EQ(files, QStringList{"earlier.png"});       // no pictures on this page
}

TEST_F(HelpersTest, TheStyleSheetJoinsAnExistingStyleElement)
{
    const int id = AddBook("x");
    struct Case {
        QString page;
        QStringList expectedStart;
    };
    const Case cases[] = {
        {"<style type=\"text/css\">\r\np { }\r\n</style>\r\n*rtf:Book:Notes:%1*",
         {"<style type=\"text/css\">", "p { }", "", "span.lum"}},
        {"<STYLE type=\"text/css\">p { } </style>\r\n*rtf:Book:Notes:%1*", {"<STYLE type=\"text/css\">p { }", "", "span.lum"}},
    };
    for (const Case& c : cases) {
        const QString html = helper->ExpandRichTextPlaceholders(c.page.arg(id), false, nullptr);
        const QStringList lines = html.split("\r\n");
        ASSERT_GE(lines.size(), c.expectedStart.size() + 1) << S(html);
        for (qsizetype i = 0; i < c.expectedStart.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.expectedStart[i])) << i << "\n" << S(html);
        // The line right after the expected lines must be the closing tag, so exactly one style
        // element is left.
        EXPECT_EQ(S(lines[c.expectedStart.size()]), "</style>") << S(html);
    }

    // A letter whose lower case is longer does not move the cut.
    const QString page = QString::fromUtf8("<style type=\"text/css\">p.\u0130 { } </style>\r\n*rtf:Book:Notes:%1*");
    // The cut is placed using the original text, so the line before the added rules stays
    // unchanged.
    const QString html = helper->ExpandRichTextPlaceholders(page.arg(id), false, nullptr);
    EXPECT_EQ(S(html.section("\r\n", 0, 0)), S(QString::fromUtf8("<style type=\"text/css\">p.\u0130 { }")));
}

TEST_F(HelpersTest, PlaceholdersAfterLettersWhoseLowerCaseIsLonger)
{
    const int id = AddBook("x");
    // "\u0130" (capital I with dot) lower-cases to two code units.
    const QString page = QString::fromUtf8("\u0130stanbul \u0130zmir *rtf:Book:Notes:%1* end \u0130").arg(id);
    const QString html = helper->ExpandRichTextPlaceholders(page, false, nullptr);
    const QString expected = QString::fromUtf8("\u0130stanbul \u0130zmir <span class=\"lum%1_rvts0\">\r\nx<br/>\r\n"
                                               "</span> end \u0130")
                                 .arg(helper->Converter.ClassCounter);
    EXPECT_EQ(S(html), S(expected));
}

TEST_F(HelpersTest, APlaceholderThatCannotBeFilledLeavesThePageAlone)
{
    const int id = AddBook("text");
    const QString pages[] = {
        QStringLiteral("<head></head>*rtf:Book:Notes:%1* *rtf:Book:Notes:x12*").arg(id),
        QStringLiteral("<head></head>*rtf:Book:Notes:%1* *rtf:Book:Notes:%1").arg(id),
        QStringLiteral("*rtf:Book:NoSuchField:%1*").arg(id),
        QStringLiteral("*rtf:NoSuchTable:Notes:%1*").arg(id),
    };
    for (const QString& page : pages)
        EXPECT_EQ(S(helper->ExpandRichTextPlaceholders(page, false, nullptr)), S(page));
    // A record that does not exist gives no fragment.
    EXPECT_EQ(S(helper->ExpandRichTextPlaceholders("[*rtf:Book:Notes:999*]", false, nullptr)), "[]");
    // Deletes any style-sheet files this test may have left behind.
    for (const QString& file : helper->Converter.CssFiles)
        QFile::remove(file);
}

TEST_F(HelpersTest, CriteriaPlaceholdersOfATitle)
{
    TSearchCriteria criteria;
    // Only the first condition names a table and field. The two items after it are a group and an
    // OR. They are not counted, so "second" is condition 2 and "third" is condition 3.
    TSearchItem& first = criteria.Add();
    first.SetTableName("Book");
    first.SetFieldName("Title");
    first.SetOperator(1);
    first.SetValue1(Variant("war"));
    criteria.Add().SetKind(1);  // a group between the conditions
    criteria.Add().SetKind(3);  // and an OR
    TSearchItem& second = criteria.Add();
    second.SetOperator(1);
    // An empty value becomes "*" for its filter, and its operator becomes empty. That is why
    // "|operator2||filter2|" turns into "*".
    second.SetValue1(Variant(""));
    TSearchItem& third = criteria.Add();
    third.SetOperator(4);
    third.SetValue1(Variant("x"));

    // Placeholders are case-sensitive, so "|OPERATOR1|" stays as written. Once something has been
    // replaced, tabs and backspaces are removed from the result. A title with no placeholders is
    // returned exactly as given, tab included.
    const QString title = "Books |operator1| |filter1|; |operator2||filter2|; |operator3| |filter3|\t\b |OPERATOR1|";
    EXPECT_EQ(S(helper->ReplaceCriteriaPlaceholders(title, criteria)),
              S("Books " + SearchOperatorName(1).toLower() + " war; *; " + SearchOperatorName(4).toLower() +
                " x |OPERATOR1|"));
    EXPECT_EQ(S(helper->ReplaceCriteriaPlaceholders("Plain\ttitle", criteria)), "Plain\ttitle");
}

// Twelve conditions, so that "|filter1|" and "|filter12|" both stand; the
// title is read from front to back, and what a value puts in is not read again.
TEST_F(HelpersTest, CriteriaPlaceholdersAmongOthers)
{
    TSearchCriteria criteria;
    for (int n = 1; n <= 12; ++n) {
        TSearchItem& item = criteria.Add();
        item.SetOperator(n == 3 ? soContains : soEqual);
        // Condition 3 is a soContains with an empty value. Condition 4's value looks like a
        // placeholder, and the other conditions get "vN".
        item.SetValue1(Variant(n == 3 ? QString() : n == 4 ? QStringLiteral("|filter5|") : QString("v%1").arg(n)));
        if (n == 6)
            item.SetValue1(Variant("a\tb\bc"));
    }
    // The lower-case name of the equals operator, which each "|operatorN|" of an equals condition
    // turns into.
    const QString is = SearchOperatorName(soEqual).toLower();
    struct Case {
        QString title;
        QString want;
    };
    const Case cases[] = {
        {"|filter1| |filter12| |filter13| |filter0| |filter01| |filter| |filter-1|",
         "v1 v12 |filter13| |filter0| |filter01| |filter| |filter-1|"},
        {"|filter1|filter2| ||filter2|| |operator1||filter1|", "v1filter2| |v2| " + is + "v1"},
        {"|operator3| |filter3| |Filter1| |FILTER1| |filter1 |filter1", " * |Filter1| |FILTER1| |filter1 |filter1"},
        {"|filter6|\t|filter2|", "abcv2"},
        {"|filter99999999999999999999| |filter2|", "|filter99999999999999999999| v2"},
        // A value is put in as it is, even one that looks like a placeholder.
        {"|filter4| |filter5|", "|filter5| v5"},
        // Two placeholders that share a "|": the first, reading from the left, takes it.
        {"|filter2|filter1| |filter1|operator1|", "v2filter1| v1operator1|"},
        {"|filter12|", "v12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(helper->ReplaceCriteriaPlaceholders(c.title, criteria)), S(c.want)) << S(c.title);
}

TEST_F(HelpersTest, TablesAndFieldsByName)
{
    // Table names match regardless of case. A caption such as "Books" matches only when the
    // caption flag is on, and an alternative name such as "tome" only when the alternative flag is
    // on.
    EXPECT_EQ(query->FindTableByName("BOOK", false, false), book);
    EXPECT_EQ(query->FindTableByName("Books", false, false), nullptr);
    EXPECT_EQ(query->FindTableByName("Books", false, true), book);
    EXPECT_EQ(query->FindTableByName("tome", false, true), nullptr);
    EXPECT_EQ(query->FindTableByName("tome", true, false), book);

    struct Case {
        const char* table;
        const char* field;
        bool alt;
        bool captions;
        const char* expected;  // nullptr: none
    };
    const Case cases[] = {
        {"Book", "BookTitle", false, false, "Title"},
        {"Book", "title", false, false, "Title"},
        {"Book", "Remarks", false, false, nullptr},
        {"Book", "Remarks", false, true, "Notes"},
        {"Book", "editor", false, false, "_AUTHOR_{33333333-3333-3333-3333-333333333333}_Editor"},
        {"Book", "Year", false, false, nullptr},
        {"Book", "Year", true, false, "PublishDate"},
        {"Book", "Nothing", true, true, nullptr},
        {"Nowhere", "Title", true, true, nullptr},
    };
    for (const Case& c : cases) {
        const TDBField* field = query->FindFieldByName(c.table, c.field, c.alt, c.captions);
        if (!c.expected)
            EXPECT_EQ(field, nullptr) << c.table << "." << c.field;
        else
            EXPECT_TRUE(field && field->Name() == c.expected) << c.table << "." << c.field;
    }
}

TEST_F(HelpersTest, OrderLists)
{
    TLumXSLParser header;
    header.SetTableName("Book");
    query->TemplateHeader = &header;
    TSortOrder order;
    // Unqualified names belong to the header's table, Book. "Year" resolves to PublishDate through
    // its alternative name, and "-d" marks descending order. The five items give three sort
    // fields: the unknown Person field is dropped, and only one of the two Year items is kept.
    query->ParseOrderByList(order, "Book.Title, Year-d, Year -d, Person.Nothing, Person.Name");
    ASSERT_EQ(order.Fields().Count(), 3);
    EXPECT_EQ(S(order.Fields().Items(0).FieldName), "Title");
    EXPECT_FALSE(order.Fields().Items(0).Descending);
    EXPECT_EQ(S(order.Fields().Items(1).TableName), "Book");
    EXPECT_EQ(S(order.Fields().Items(1).FieldName), "PublishDate");
    EXPECT_TRUE(order.Fields().Items(1).Descending);
    EXPECT_EQ(S(order.Fields().Items(2).TableName), "Person");
    EXPECT_EQ(S(order.Fields().Items(2).FieldName), "Name");

    // Activating again keeps the query texts. Deactivating clears them.
    query->SetActive(true);
    query->QueryTexts[0] = "kept";
    query->SetActive(true);
    EXPECT_EQ(S(query->QueryTexts[0]), "kept");
    query->SetActive(false);
    EXPECT_TRUE(query->QueryTexts[0].isEmpty());
}

// Every item of a list, the quotes that hold commas, and the empty items that
// the commas count, each with the order it gives.
TEST_F(HelpersTest, OrderListItems)
{
    // Book is the table for unqualified names in every case below. Empty items and items with no
    // usable field give no sort field. Spaces around an item are ignored, and the "-d" suffix is
    // matched regardless of case. Repeated fields are each kept.
    TLumXSLParser header;
    header.SetTableName("Book");
    query->TemplateHeader = &header;
    struct Case {
        QString text;
        QString want;  // each sort field as table.field, "-d" when descending
    };
    const Case cases[] = {
        {"", ""},
        {",", ""},
        {"Title,,Notes,", "Book.Title Book.Notes"},
        {",Title-D", "Book.Title-d"},
        {"\"Title\",\"Notes-d\"", "Book.Title Book.Notes-d"},
        {"\"Title,Notes\",Year", "Book.PublishDate"},  // the quoted comma counts an item more
        {"\"Title,Notes\",Year,Notes", "Book.PublishDate Book.Notes"},
        {"Title\"-d,Notes", ""},  // an unclosed quote holds the rest
        {"Person.Name-d , Title ,-d,Book.", "Person.Name-d Book.Title"},
        {"Title,Title,Title-d", "Book.Title Book.Title Book.Title-d"},
    };
    for (const Case& c : cases) {
        TSortOrder order;
        query->ParseOrderByList(order, c.text);
        QStringList fields;
        for (int i = 0; i < order.Fields().Count(); ++i) {
            const TSortField& field = order.Fields().Items(i);
            fields << field.TableName + "." + field.FieldName + (field.Descending ? "-d" : "");
        }
        EXPECT_EQ(S(fields.join(' ')), S(c.want)) << S(c.text);
    }
}

TEST_F(HelpersTest, TemplateFolder)
{
    TExplorerSettings settings;
    settings.TemplateFolder = "/data/templates";
    // A trailing "/" is added only when it is missing, so both spellings give the same folder.
    EXPECT_EQ(S(settings.GetTemplateFolder()), "/data/templates/");
    settings.TemplateFolder = "/data/templates/";
    EXPECT_EQ(S(settings.GetTemplateFolder()), "/data/templates/");
}
