// The Book Collector export's reading rules, one value at a time.
#include "importer/BookCollectorExport.h"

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

QStringList Attributes(const std::vector<XmlNode>& nodes, const QString& name)
{
    QStringList values;
    for (const XmlNode& node : nodes)
        values << node.AttributeByName(name);
    return values;
}

class CommaLocale {
public:
    CommaLocale() : saved_(formatSettings())
    {
        FormatSettings comma = saved_;
        comma.decimalSeparator = u',';
        comma.thousandSeparator = u'.';
        setFormatSettings(comma);
    }
    ~CommaLocale() { setFormatSettings(saved_); }

private:
    FormatSettings saved_;
};

}  // namespace

TEST(BookCollectorExport, BooksAreEveryBookElementBelowTheRootInDocumentOrder)
{
    XmlDocument document;
    document.LoadFromBytes(R"(<Book id="root">
        <bookList><BOOK id="1"><book id="2"/></BOOK><x><book id="3"/></x></bookList>
        <book id="4"/></Book>)");
    // The root is never a book, whatever its name; a book inside a book comes after it.
    EXPECT_EQ(Attributes(BookCollectorBooks(document), "id"), (QStringList{"1", "2", "3", "4"}));

    XmlDocument none;
    none.LoadFromBytes("<html><body><p>no books</p></body></html>");
    EXPECT_TRUE(BookCollectorBooks(none).empty());
}

TEST(BookCollectorExport, ElementListsComeFromTheFirstContainerAtAnyDepth)
{
    XmlDocument document;
    document.LoadFromBytes(R"(<book>
        <mainsection><Genres><genre n="1"/><wrap><genre n="2"/></wrap></Genres></mainsection>
        <genres><genre n="3"/></genres></book>)");
    const XmlNode book = document.Root();
    EXPECT_EQ(Attributes(BookCollectorElementList(book, "genres", "genre"), "n"), (QStringList{"1", "2"}));
    EXPECT_TRUE(BookCollectorElementList(book, "subjects", "subject").empty());
}

TEST(BookCollectorExport, DatesJoinYearMonthAndDay)
{
    XmlDocument document;
    document.LoadFromBytes(R"(<book>
        <purchasedate><year><displayname>98</displayname></year><month>7</month><day>4</day></purchasedate>
        <publicationdate><year><displayname>1998</displayname></year><month>12</month></publicationdate>
        </book>)");
    EXPECT_EQ(BookCollectorDate(document.Root(), "purchasedate"), "20980704");
    EXPECT_EQ(BookCollectorDate(document.Root(), "publicationdate"), "199812");
    EXPECT_EQ(BookCollectorDate(document.Root(), "readingdate"), "");
}

TEST(BookCollectorExport, SortTitle)
{
    struct Case {
        QString sort, the, title, expected;
    };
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
    const std::pair<QString, QString> cases[] = {
        {"7", "3.5"},    {"8", "4"},   {"10", "5"},   {"0", "0"},     {"abc", "abc"}, {" 9 ", "4.5"},
        {"7.5", "3.8"},  {"0.1", "0.1"}, {"-1", "-1"}, {"-2", "-1"},  {"1e1", "5"},   {"7,5", "7,5"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(BookCollectorRating(text), expected) << text.toStdString();

    // The locale's decimal separator reads the rating; "." always writes it.
    CommaLocale comma;
    EXPECT_EQ(BookCollectorRating("7,5"), "3.8");
    EXPECT_EQ(BookCollectorRating("7.5"), "7.5");
}

TEST(BookCollectorExport, CoverPriceSplitsAtTheLastBlank)
{
    struct Case {
        QString text, currency;
        double amount;
    };
    const Case cases[] = {
        {"USD 12.50", "USD", 12.5}, {"12.50", "", 12.5},  {"US $ 3", "US $", 3},
        {"EUR ", "EUR", 0},         {"abc", "", 0},       {"$9.99", "", 9.99},
    };
    for (const Case& c : cases) {
        const TBookCollectorCoverPrice price = BookCollectorCoverPrice(c.text);
        EXPECT_EQ(price.Currency, c.currency) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(price.Amount, c.amount) << c.text.toStdString();
    }
}

TEST(BookCollectorExport, Utf8PrefixNeverSplitsACharacter)
{
    const QString euro = QStringLiteral("\u20AC");  // three bytes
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
    for (const auto& c : cases) {
        EXPECT_EQ(BookCollectorCoverCode(c.path, TCoverSide::Front), c.front) << c.path;
        EXPECT_EQ(BookCollectorCoverCode(c.path, TCoverSide::Back), c.back) << c.path;
    }
}

TEST(BookCollectorExport, HtmlFragmentsBecomeLinesOfPlainText)
{
    THtmlTextView view;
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
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("private.gif");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MakeGif(4, 4, Qt::blue));
    file.close();
    const QUrl url = QUrl::fromLocalFile(picture);

    THtmlTextView view;
    EXPECT_EQ(view.PlainText("<style>@import url(\"" + url.toString() + "\");</style>a<img src=\"" + url.toString()
                             + "\" width=10>b"),
              "ab");
    EXPECT_FALSE(view.resource(QTextDocument::ImageResource, url).isValid());
    EXPECT_FALSE(view.resource(QTextDocument::StyleSheetResource, url).isValid());
}

TEST(GifFile, MakesAGifQtReads)
{
    QImage image;
    ASSERT_TRUE(image.loadFromData(MakeGif(40, 60, Qt::red), "GIF"));
    EXPECT_EQ(image.size(), QSize(40, 60));
    EXPECT_EQ(image.pixelColor(39, 59), QColor(Qt::red));

    // Noise fills the compressed GIF's code table more than once.
    QImage noise(300, 200, QImage::Format_RGB32);
    QRandomGenerator random(3);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(200, 0, 0), qRgb(0, 0, 90)};
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, colours[random.bounded(3)]);
    ASSERT_TRUE(image.loadFromData(CompressedGif(noise), "GIF"));
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), noise);
}
