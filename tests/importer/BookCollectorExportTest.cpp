// The Book Collector export's reading rules, one value at a time.
#include "importer/BookCollectorExport.h"

#include "importer/F_Main.h"

#include "platform/rtl/FormatSettings.h"
#include "support/GifFile.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Checks how a Book Collector XML export is read, one rule per test. It covers which elements
// BookCollectorBooks returns as books and in what order, and what path, child, list, date and
// attribute reads give for each book. It also covers the conversions applied to single values:
// sort titles, ratings, cover prices, byte-limited prefixes, file-link detection, cover codes and
// HTML to plain text. Reading flattens everything read of one book into a '|'-joined line, so a
// whole document compares as a list of strings and a failure shows every value. CommaLocale
// changes the process-wide format settings for one scope.
QStringList Attributes(const std::vector<XmlNode>& nodes, const QString& name)
{
    QStringList values;
    for (const XmlNode& node : nodes)
        values << node.AttributeByName(name);
    return values;
}

// Installs format settings with ',' as decimal and '.' as thousands separator for as long as the
// object lives. The destructor writes back the copy taken first, so a test that stops early still
// leaves later tests on the settings they started with.
class CommaLocale {
public:
    CommaLocale() : saved_(formatSettings())
    {
        // Starts from the saved copy, so only the two separators differ from what was in force.
        FormatSettings comma = saved_;
        comma.decimalSeparator = u',';
        comma.thousandSeparator = u'.';
        setFormatSettings(comma);
    }
    ~CommaLocale() { setFormatSettings(saved_); }

private:
    // The settings in force at construction, written back by the destructor.
    FormatSettings saved_;
};

}  // namespace

TEST(BookCollectorExport, BooksAreEveryBookElementBelowTheRootInDocumentOrder)
{
    XmlDocument document;
    // The root is named Book and one element is BOOK. The expected ids show that a book element
    // counts in any letter case, and that books are found through non-book elements such as x.
    document.LoadFromBytes(R"(<Book id="root">
        <bookList><BOOK id="1"><book id="2"/></BOOK><x><book id="3"/></x></bookList>
        <book id="4"/></Book>)");
    // The root is never a book, whatever its name; a book inside a book comes after it.
    EXPECT_EQ(Attributes(BookCollectorBooks(document), "id"), (QStringList{"1", "2", "3", "4"}));

    XmlDocument none;
    // A document with no book element at any depth yields an empty list rather than an error.
    none.LoadFromBytes("<html><body><p>no books</p></body></html>");
    EXPECT_TRUE(BookCollectorBooks(none).empty());
}

namespace {

// The cases below show that the first match at any depth below node wins, including one inside a
// nested book.
QString Path(const XmlNode& node, const char* path)
{
    return TfrmMain::GetXmlPathValue(node, QLatin1String(path));
}

// A list of values: their number, then each value.
QString Listed(const QStringList& values)
{
    // The count keeps an empty list apart from one empty value: {} gives "(0)", {""} gives "(1)"
    // and {"a","b"} gives "(2)a,b".
    return QStringLiteral("(%1)").arg(values.size()) + values.join(u',');
}

// What the import reads of a book, one line: path values, child values, a
// date, the element lists of its containers (with the values read from each
// element), its links at any depth and a container's attribute.
QString Reading(const XmlNode& book)
{
    // Collects one value per element that BookCollectorElementList returns for container and item
    // under parent. Because value is any callable taking an XmlNode, the same helper serves plain,
    // person and section lists.
    const auto list = [&](const XmlNode& parent, const char* container, const char* item, auto value) {
        QStringList values;
        for (const XmlNode& element : BookCollectorElementList(parent, QLatin1String(container), QLatin1String(item)))
            values << value(element);
        return Listed(values);
    };
    // A person reads as displayname/sortname; a missing sort name leaves a trailing slash, e.g.
    // "Ann/".
    const auto person = [](const XmlNode& e) { return Path(e, "person/displayname") + "/" + Path(e, "person/sortname"); };
    // FindNodes collects link elements at any depth, so a book's links also include those of books
    // nested in it, in document order.
    QStringList links;
    for (const XmlNode& link : book.FindNodes(QStringLiteral("link")))
        links << link.ReadString(QStringLiteral("url"));
    // The field order here is the order of every expected string below; adding or moving a field
    // means rewriting all of them.
    return QStringList{
        "index=" + book.ReadString(QStringLiteral("index")),
        "title=" + Path(book, "mainsection/title"),
        "sort=" + Path(book, "mainsection/titlesort") + "/" + Path(book, "mainsection/titlethe"),
        "status=" + Path(book, "collectionstatus"),
        "format=" + Path(book, "format/displayname"),
        "published=" + BookCollectorDate(book, QStringLiteral("publicationdate")),
        "genres=" + list(book, "genres", "genre", [](const XmlNode& e) { return Path(e, "displayname"); }),
        "subjects=" + list(book, "subjects", "subject",
                           [](const XmlNode& e) { return e.ReadString(QStringLiteral("displayname")); }),
        "authors=" + list(book, "authors", "author", person),
        "credits=" + list(book, "credits", "credit",
                          [&](const XmlNode& e) { return person(e) + "/" + e.ReadString(QStringLiteral("role")); }),
        "links=" + Listed(links),
        "sections=" + list(book, "sections", "section",
                           [&](const XmlNode& e) {
                               // A section's title is followed by its own authors list with its
                               // count, e.g. "S1/(0)" for a section without authors.
                               return e.ReadString(QStringLiteral("title")) + "/" + list(e, "authors", "author", person);
                           }),
        "rare=" + book.FindNode(QStringLiteral("rare")).AttributeByName(QStringLiteral("boolvalue")),
    }.join(u'|');
}

// One reading per book, in the order BookCollectorBooks returns them.
QStringList Readings(const XmlDocument& document)
{
    QStringList readings;
    for (const XmlNode& book : BookCollectorBooks(document))
        readings << Reading(book);
    return readings;
}

}  // namespace

// Which elements are books, and what is read of each, for books nested in
// books, side by side inside one, inside other elements and inside a book's
// containers, and for the exports kept in the repository.
TEST(BookCollectorExport, BooksAndWhatIsReadOfThemInEveryShape)
{
    struct Case {
        const char* name;
        QByteArray xml;  // the export; when empty, the file's
        QString file;
        QStringList expected;
    };
    // In "three deep", book 1 has no format element of its own yet reads Paperback from book 2
    // below it, and book 2 reads the title Three from book 3, while each keeps its own index. In
    // "siblings inside a book", book A reads title B because B's title stands before A's own in
    // document order.
    const Case cases[] = {
        {"three deep",
         R"(<bookinfo><bookList><book><index>1</index><mainsection><title>One</title></mainsection>
              <book><index>2</index><format><displayname>Paperback</displayname></format>
                <book><index>3</index><mainsection><title>Three</title><titlethe>The</titlethe></mainsection>
                  <genres><genre><displayname>Poetry</displayname></genre></genres>
                  <links><link><url>http://three</url></link></links></book>
                <links><link><url>http://two</url></link></links></book></book></bookList></bookinfo>)",
         {},
         {R"(index=1|title=One|sort=/|status=|format=Paperback|published=|genres=(1)Poetry|)"
          R"(subjects=(0)|authors=(0)|credits=(0)|links=(2)http://three,http://two|sections=(0)|rare=)",
          R"(index=2|title=Three|sort=/The|status=|format=Paperback|published=|genres=(1)Poetry|)"
          R"(subjects=(0)|authors=(0)|credits=(0)|links=(2)http://three,http://two|sections=(0)|rare=)",
          R"(index=3|title=Three|sort=/The|status=|format=|published=|genres=(1)Poetry|subjects=(0)|)"
          R"(authors=(0)|credits=(0)|links=(1)http://three|sections=(0)|rare=)"}},
        {"siblings inside a book",
         R"(<bookinfo><book><index>A</index>
              <book><index>B</index><mainsection><title>B</title></mainsection><link><url>b</url></link></book>
              <book><index>C</index><collectionstatus>Wanted</collectionstatus><link><url>c</url></link></book>
              <mainsection><title>A</title></mainsection><link><url>a</url></link></book>
              <book><index>D</index></book></bookinfo>)",
         {},
         {R"(index=A|title=B|sort=/|status=Wanted|format=|published=|genres=(0)|subjects=(0)|)"
          R"(authors=(0)|credits=(0)|links=(3)b,c,a|sections=(0)|rare=)",
          R"(index=B|title=B|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(1)b|sections=(0)|rare=)",
          R"(index=C|title=|sort=/|status=Wanted|format=|published=|genres=(0)|subjects=(0)|)"
          R"(authors=(0)|credits=(0)|links=(1)c|sections=(0)|rare=)",
          R"(index=D|title=|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(0)|sections=(0)|rare=)"}},
        {"under other elements",
         R"(<Book><shelf><BOOK><index>1</index><mainsection><TITLE>Shelved</TITLE></mainsection></BOOK></shelf>
              <book><index>2</index><authors><author><person><displayname>Ann</displayname></person>
                <book><index>3</index><authors><author><person><displayname>Bo</displayname>
                  <sortname>Bo, B</sortname></person></author></authors></book></author></authors>
              <mainsection><book><index>4</index><mainsection><title>Inner</title></mainsection></book>
                <title>Outer</title></mainsection>
              <sections><section><title>S1</title><book><index>5</index><rare boolvalue="1"/></book></section>
                </sections></book></Book>)",
         {},
         {R"(index=1|title=Shelved|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|)"
          R"(authors=(0)|credits=(0)|links=(0)|sections=(0)|rare=)",
          R"(index=2|title=Inner|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|)"
          R"(authors=(2)Ann/,Bo/Bo, B|credits=(0)|links=(0)|sections=(1)S1/(0)|rare=1)",
          R"(index=3|title=|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|)"
          R"(authors=(1)Bo/Bo, B|credits=(0)|links=(0)|sections=(0)|rare=)",
          R"(index=4|title=Inner|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(0)|sections=(0)|rare=)",
          R"(index=5|title=|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(0)|sections=(0)|rare=1)"}},
        {"empty books",
         "<bookinfo><book><book/><book><book></book></book></book></bookinfo>",
         {},
         {R"(index=|title=|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(0)|sections=(0)|rare=)",
          R"(index=|title=|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(0)|sections=(0)|rare=)",
          R"(index=|title=|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(0)|sections=(0)|rare=)",
          R"(index=|title=|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(0)|sections=(0)|rare=)"}},
        {"fixture",
         {},
         QStringLiteral(VOLARIX_FIXTURES_DIR "/bookcollector/books.xml"),
         {R"(index=BC-0001|title=The Hobbit|sort=Hobbit/The|status=In Collection|format=Hardcover|)"
          R"(published=199512|genres=(2)Fantasy,Children's|subjects=(2)dragons,|)"
          R"(authors=(2)J. R. R. Tolkien/Tolkien, J. R. R.,Christopher Tolkien/Tolkien, Christopher|)"
          R"(credits=(2)Alan Lee//Illustrator,Douglas A. Anderson/Anderson, Douglas A./Editor|)"
          R"(links=(3)http://example.org/hobbit,\\server\share\hobbit.pdf,D:\Books\hobbit.epub|)"
          R"(sections=(3)An Unexpected Party/(1)J. R. R. Tolkien/Tolkien, J. R. R.,)"
          R"(Roast Mutton/(0),A Short Rest/(0)|)"
          R"(rare=1)",
          R"(index=|title=A Wizard of Earthsea|sort=/|status=|format=|published=|genres=(2),fantasy|)"
          R"(subjects=(0)|authors=(1)Ursula K. Le Guin/Le Guin, Ursula K.|credits=(0)|links=(1)|)"
          R"(sections=(0)|rare=true)",
          R"(index=|title=|sort=/|status=|format=|published=|genres=(0)|subjects=(0)|authors=(0)|)"
          R"(credits=(0)|links=(0)|sections=(0)|rare=)"}},
        {"example",
         {},
         QStringLiteral(VOLARIX_SOURCE_DIR "/examples/bookcollector/books.xml"),
         {R"(index=1|title=The Count of Monte Cristo|sort=Count of Monte Cristo/The|)"
          R"(status=In Collection|format=Paperback|published=200305|)"
          R"(genres=(2)Adventure,Historical Fiction|subjects=(0)|)"
          R"(authors=(1)Alexandre Dumas/Dumas, Alexandre|credits=(1)Robin Buss/Buss, Robin/Translator|)"
          R"(links=(0)|sections=(0)|rare=)",
          R"(index=2|title=Don Quixote|sort=Don Quixote/|status=In Collection|format=Paperback|)"
          R"(published=2005|genres=(1)Classics|subjects=(0)|)"
          R"(authors=(1)Miguel de Cervantes/Cervantes, Miguel de|)"
          R"(credits=(1)Edith Grossman/Grossman, Edith/Translator|links=(0)|sections=(0)|rare=)",
          R"(index=3|title=Crime and Punishment|sort=Crime and Punishment/|status=In Collection|)"
          R"(format=Paperback|published=2003|genres=(1)Classics|subjects=(0)|)"
          R"(authors=(1)Fyodor Dostoevsky/Dostoevsky, Fyodor|credits=(0)|links=(0)|sections=(0)|rare=)"}},
    };
    for (const Case& c : cases) {
        XmlDocument document;
        // A case without inline XML names a file instead: the fixture export or the example export
        // kept in the repository.
        if (c.xml.isEmpty())
            document.LoadFromFile(c.file);
        else
            document.LoadFromBytes(c.xml);
        // The case name is streamed into the failure message, so a mismatch names its case.
        EXPECT_EQ(Readings(document), c.expected) << c.name;
    }
}

TEST(BookCollectorExport, ElementListsComeFromTheFirstContainerAtAnyDepth)
{
    XmlDocument document;
    // The first genres container, in any letter case and at any depth, is the one read. The one
    // under mainsection gives n=1 and n=2, taking items at any depth within it (even under wrap).
    // The later genres element with n=3 is never read.
    document.LoadFromBytes(R"(<book>
        <mainsection><Genres><genre n="1"/><wrap><genre n="2"/></wrap></Genres></mainsection>
        <genres><genre n="3"/></genres></book>)");
    // The document element is passed directly, so element lists work on any node, not only on
    // those BookCollectorBooks returns.
    const XmlNode book = document.Root();
    EXPECT_EQ(Attributes(BookCollectorElementList(book, "genres", "genre"), "n"), (QStringList{"1", "2"}));
    // No such container gives an empty list.
    EXPECT_TRUE(BookCollectorElementList(book, "subjects", "subject").empty());
}

TEST(BookCollectorExport, DatesJoinYearMonthAndDay)
{
    XmlDocument document;
    document.LoadFromBytes(R"(<book>
        <purchasedate><year><displayname>98</displayname></year><month>7</month><day>4</day></purchasedate>
        <publicationdate><year><displayname>1998</displayname></year><month>12</month></publicationdate>
        </book>)");
    // purchasedate joins year 98, month 7 and day 4 as "20980704": a four-digit year, then two
    // digits each for month and day. publicationdate has no day and gives "199812"; an absent date
    // element gives an empty string.
    EXPECT_EQ(BookCollectorDate(document.Root(), "purchasedate"), "20980704");
    EXPECT_EQ(BookCollectorDate(document.Root(), "publicationdate"), "199812");
    EXPECT_EQ(BookCollectorDate(document.Root(), "readingdate"), "");
}

TEST(BookCollectorExport, SortTitle)
{
    struct Case {
        // Sort text, its article, the title and the expected sort title.
        QString sort, the, title, expected;
    };
    // A given sort text and article join as "Hobbit, The". With neither, the sort title comes from
    // the title by moving its leading article behind. A sort text without an article stands alone,
    // and an article without sort text still gives ", The". Results are capped at 255 characters,
    // so 300 s's give 255.
    const Case cases[] = {
        {"Hobbit", "The", "The Hobbit", "Hobbit, The"},
        {"", "", "The Hobbit", "Hobbit, The"},
        {"Hobbit", "", "The Hobbit", "Hobbit"},
        {"", "The", "Hobbit", ", The"},
        {"", "", "", ""},
        // The whole title is sorted before its own cut to 253.
        {"", "", "A " + QString(300, u'x'), (QString(300, u'x') + ", A").left(255)},
        {QString(300, u's'), "", "t", QString(255, u's')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BookCollectorSortTitle(c.sort, c.the, c.title), c.expected) << c.title.toStdString();
}

TEST(BookCollectorExport, RatingIsHalvedWithOneDecimal)
{
    // 7 halves to 3.5, 8 to 4 without a ".0", 7.5 to 3.75 and so 3.8, and 0.1 to 0.05 and so 0.1.
    // Surrounding blanks are ignored, and "1e1" reads as 10, giving 5. Text that is not a number
    // under the current locale, such as "abc" or "7,5" here, comes back unchanged. "-1" and "-2"
    // both give "-1".
    const std::pair<QString, QString> cases[] = {
        {"7", "3.5"},    {"8", "4"},   {"10", "5"},   {"0", "0"},     {"abc", "abc"}, {" 9 ", "4.5"},
        {"7.5", "3.8"},  {"0.1", "0.1"}, {"-1", "-1"}, {"-2", "-1"},  {"1e1", "5"},   {"7,5", "7,5"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(BookCollectorRating(text), expected) << text.toStdString();

    // The locale's decimal separator reads the rating; "." always writes it.
    CommaLocale comma;
    EXPECT_EQ(BookCollectorRating("7,5"), "3.8");
    // Under the comma locale "7.5" is not a number and is returned as written.
    EXPECT_EQ(BookCollectorRating("7.5"), "7.5");
}

TEST(BookCollectorExport, CoverPriceSplitsAtTheLastBlank)
{
    struct Case {
        QString text, currency;
        double amount;
    };
    // "US $ 3" splits at its last blank into currency "US $" and amount 3. Text without a blank
    // has no currency and its amount comes from the whole text, so "12.50" gives 12.5, "$9.99"
    // gives 9.99 and "abc" gives 0. "EUR " gives currency "EUR" and amount 0.
    const Case cases[] = {
        {"USD 12.50", "USD", 12.5}, {"12.50", "", 12.5},  {"US $ 3", "US $", 3},
        {"EUR ", "EUR", 0},         {"abc", "", 0},       {"$9.99", "", 9.99},
    };
    for (const Case& c : cases) {
        // Currency and Amount are compared apart, so a failure says which half differs.
        const TBookCollectorCoverPrice price = BookCollectorCoverPrice(c.text);
        EXPECT_EQ(price.Currency, c.currency) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(price.Amount, c.amount) << c.text.toStdString();
    }
}

TEST(BookCollectorExport, Utf8PrefixNeverSplitsACharacter)
{
    const QString euro = QStringLiteral("\u20AC");  // three bytes
    // Utf8Prefix(text, 25) keeps the longest prefix whose UTF-8 form fits in 25 bytes. 24 x's plus
    // the three-byte euro need 27, so the euro goes; 22 x's plus the euro take exactly 25, so only
    // the y goes. Each é takes two bytes: 13 of them plus z need 27, leaving 12 (24 bytes), while
    // 12 plus z need 25 and stay whole.
    const std::pair<QString, QString> cases[] = {
        {"ABC-123", "ABC-123"},
        {QString(30, u'x'), QString(25, u'x')},
        {QString(24, u'x') + euro, QString(24, u'x')},
        {QString(22, u'x') + euro + "y", QString(22, u'x') + euro},
        {QString(13, QChar(0xE9)) + "z", QString(12, QChar(0xE9))},
        {QString(12, QChar(0xE9)) + "z", QString(12, QChar(0xE9)) + "z"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Utf8Prefix(text, 25), expected) << text.toStdString();
}

TEST(BookCollectorExport, FileLinksAreSharesAndDrivePaths)
{
    // The literal holds two leading backslashes, a share path. A drive letter, colon and backslash
    // count anywhere in the text, as "see C:\x" shows. URLs, file URLs included, a single leading
    // backslash and the empty string do not count.
    EXPECT_TRUE(IsFileLinkAddress("\\\\server\\share\\a.pdf"));
    EXPECT_TRUE(IsFileLinkAddress("D:\\Books\\a.epub"));
    EXPECT_TRUE(IsFileLinkAddress("see C:\\x"));
    EXPECT_FALSE(IsFileLinkAddress("http://example.org/a"));
    EXPECT_FALSE(IsFileLinkAddress("file:///home/a.pdf"));
    EXPECT_FALSE(IsFileLinkAddress("\\single"));
    EXPECT_FALSE(IsFileLinkAddress(""));
}

TEST(BookCollectorExport, CoverCodesDifferBetweenFrontAndBack)
{
    const struct {
        const char* path;
        int front, back;
    } cases[] = {
        {"a.bmp", 0, 0},  {"cover.GIF", 1, 99}, {"a.jpg", 2, 2},       {"a.JPEG", 2, 2},
        {"a.png", 3, 99}, {"a.tif", 99, 99},    {"C:\\x.y\\cover", 99, 99}, {"", 99, 99},
    };
    // Codes depend on the extension in any letter case and on the side. A GIF gives 1 in front and
    // 99 at the back, and a PNG 3 and 99. BMP (0) and JPEG (2) give the same code on both sides,
    // and anything else gives 99. In "C:\x.y\cover" the only dot lies in a folder name, so the
    // file has no extension.
    for (const auto& c : cases) {
        EXPECT_EQ(BookCollectorCoverCode(c.path, TCoverSide::Front), c.front) << c.path;
        EXPECT_EQ(BookCollectorCoverCode(c.path, TCoverSide::Back), c.back) << c.path;
    }
}

TEST(BookCollectorExport, HtmlFragmentsBecomeLinesOfPlainText)
{
    // One view serves every case, so each result also shows that nothing of the previous fragment
    // carries over.
    THtmlTextView view;
    // br, p, li, hr and a bare "\n" all come out as "\r\n", and runs of blanks fold to one. Inline
    // tags vanish, and named and numeric entities are decoded. hr becomes a line of 80 hyphens,
    // and script content is dropped; non-Latin characters pass through unchanged.
    const std::pair<QString, QString> cases[] = {
        {"a<BR>b", "a\r\nb"},
        {"a<br/>b<br>c", "a\r\nb\r\nc"},
        {"first\r\nsecond", "first\r\nsecond"},
        {"first\nsecond", "first\r\nsecond"},
        {"<p>one</p><p>two</p>", "one\r\ntwo"},
        {"<b>bold</b> and <i>italic</i>", "bold and italic"},
        {"Tom &amp; Jerry&nbsp;&lt;3&gt; &#8364;", "Tom & Jerry <3> \u20AC"},
        {"plain    text  with   blanks", "plain text with blanks"},
        {"above<hr>below", "above\r\n" + QString(80, u'-') + "\r\nbelow"},
        {"<ul><li>x</li><li>y</li></ul>", "x\r\ny"},
        {"<script>alert(1)</script>text", "text"},
        {QStringLiteral("\u03A9mega \u2192 \u00E9"), QStringLiteral("\u03A9mega \u2192 \u00E9")},
        {"", ""},
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(view.PlainText(html), expected) << html.toStdString();
    // Each fragment replaces the last one.
    view.PlainText("old text");
    EXPECT_EQ(view.PlainText("new"), "new");
}

// A fragment names pictures and style sheets only to show them; the view
// reads none of them, so an export cannot make the import read other files
// (a device that never ends would hang it).
TEST(BookCollectorExport, HtmlFragmentsNeverLoadWhatTheyReferTo)
{
    // The referenced file is a valid GIF in a temporary folder, so had the view fetched it, the
    // resource lookups below would come back valid.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("private.gif");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MakeGif(4, 4, Qt::blue));
    file.close();
    // A local-file URL, so both the img src and the @import name the file by a path the view could
    // follow.
    const QUrl url = QUrl::fromLocalFile(picture);

    THtmlTextView view;
    // Only the text around the img survives; the style element yields no text.
    EXPECT_EQ(view.PlainText("<style>@import url(\"" + url.toString() + "\");</style>a<img src=\"" + url.toString()
                             + "\" width=10>b"),
              "ab");
    // resource() stays invalid for both kinds of resource, showing that neither the image nor the
    // style sheet was fetched.
    EXPECT_FALSE(view.resource(QTextDocument::ImageResource, url).isValid());
    EXPECT_FALSE(view.resource(QTextDocument::StyleSheetResource, url).isValid());
}

TEST(GifFile, MakesAGifQtReads)
{
    QImage image;
    ASSERT_TRUE(image.loadFromData(MakeGif(40, 60, Qt::red), "GIF"));
    EXPECT_EQ(image.size(), QSize(40, 60));
    // The far corner pixel (39, 59) being red shows the whole 40 by 60 frame decoded, not just its
    // start.
    EXPECT_EQ(image.pixelColor(39, 59), QColor(Qt::red));

    // Noise fills the compressed GIF's code table more than once.
    QImage noise(300, 200, QImage::Format_RGB32);
    // A fixed seed makes the noise, and any failure, the same on every run.
    QRandomGenerator random(3);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(200, 0, 0), qRgb(0, 0, 90)};
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, colours[random.bounded(3)]);
    ASSERT_TRUE(image.loadFromData(CompressedGif(noise), "GIF"));
    // Converting the decoded image to RGB32 and comparing it with noise shows the round trip lost
    // no pixel.
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), noise);
}
