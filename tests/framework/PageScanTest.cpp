// The page passes read once from front to back, on edge pages with the pages
// they give written out: commands and placeholders at the ends, unclosed,
// back to back, in mixed case, beside letters whose case folds onto the
// markers' and surrogate pairs; and the parameters of a link.
#include "framework/PageScan.h"

#include "framework/LumExplorer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// A replacement that shows what it was given, and which call it was.
struct Recorder {
    int calls = 0;
    QString operator()(const QString& text) { return QStringLiteral("[%1:%2]").arg(++calls).arg(text); }
};

struct Case {
    QString page;
    QString want;
};

}  // namespace

TEST(PageScan, CommandsOfAPage)
{
    const QString count = "##cmd:count:";
    const Case cases[] = {
        {"", ""},
        {"no command at all", "no command at all"},
        {"##cmd:count:book##", "[1:##cmd:count:book]"},
        {"a ##cmd:count:book## b ##CMD:COUNT:Publisher## c", "a [1:##cmd:count:book] b [2:##CMD:COUNT:Publisher] c"},
        // The last one unclosed stays, with all after it.
        {"##cmd:count:book## then ##cmd:count:book", "[1:##cmd:count:book] then ##cmd:count:book"},
        {"##cmd:count:", "##cmd:count:"},
        {"x##cmd:count:##", "x[1:##cmd:count:]"},
        {"##cmd:count:book####cmd:count:book##", "[1:##cmd:count:book][2:##cmd:count:book]"},
        {"###cmd:count:book###", "#[1:##cmd:count:book]#"},
        // Commands of another kind are text to this one.
        {"##cmd:count:book##\r\n##cmd:sum:book,pages##\r\n##cmd:chart:400##",
         "[1:##cmd:count:book]\r\n##cmd:sum:book,pages##\r\n##cmd:chart:400##"},
        {"##Cmd:Count:book,title==x\r\ny##", "[1:##Cmd:Count:book,title==x\r\ny]"},
        // The closing "##" is the second counted from the marker's beginning.
        {"##cmd:count:a#b##c##", "[1:##cmd:count:a#b]c##"},
        {"##cmd:count:book,title==*rtf:x*##", "[1:##cmd:count:book,title==*rtf:x*]"},
        // "ſ" and the Kelvin sign are no "s" or "k" to the marker.
        {"##cmd:\u017Fum:x## ##cmd:coun\u212A:x##", "##cmd:\u017Fum:x## ##cmd:coun\u212A:x##"},
        {"\U0001F600##cmd:count:\U0001F600##\U0001F600", "\U0001F600[1:##cmd:count:\U0001F600]\U0001F600"},
        {QString(QChar(0xD800)) + "##cmd:count:" + QChar(0xDC00) + "##",
         QString(QChar(0xD800)) + "[1:##cmd:count:" + QChar(0xDC00) + "]"},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        EXPECT_EQ(ReplacePageCommands(c.page, count, recorder).toStdString(), c.want.toStdString())
            << c.page.toStdString();
    }

    Recorder recorder;
    EXPECT_EQ(ReplacePageCommands("##CmD:SuM:book,pages## ##cmd:count:book## ##cmd:sum:x", "##cmd:sum:", recorder)
                  .toStdString(),
              "[1:##CmD:SuM:book,pages] ##cmd:count:book## ##cmd:sum:x");
}

TEST(PageScan, RichTextPlaceholdersOfAPage)
{
    const Case cases[] = {
        {"", ""},
        {"no placeholder", "no placeholder"},
        {"*rtf:dbinfo*", "[1:rtf:dbinfo]"},
        {"<p>*RTF:Book:Notes:1*</p><p>*rtf:book:notes:2*</p>", "<p>[1:RTF:Book:Notes:1]</p><p>[2:rtf:book:notes:2]</p>"},
        // Unclosed: the replacement is given no text and the rest goes.
        {"text *rtf:Book:Notes:1", "text [1:]"},
        {"*rtf:", "[1:]"},
        {"*rtf:*rtf:*", "[1:rtf:]rtf:*"},
        {"**rtf:a*", "*[1:rtf:a]"},
        {"*rtf:a**rtf:b*", "[1:rtf:a][2:rtf:b]"},
        {"ends with a placeholder *rtf:x*", "ends with a placeholder [1:rtf:x]"},
        {"*Rtf:a* *rtf:b", "[1:Rtf:a] [2:]"},
        {"\U00010400*rtf:\U00010400*\U00010400", "\U00010400[1:rtf:\U00010400]\U00010400"},
        // A capital whose lower case is longer keeps the positions.
        {"\u0130*RTF:\u0130*", "\u0130[1:RTF:\u0130]"},
        {"*\u0280tf:x* *r\u0422f:x*", "*\u0280tf:x* *r\u0422f:x*"},
        {"##cmd:count:*rtf:x*##", "##cmd:count:[1:rtf:x]##"},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        EXPECT_EQ(ReplaceRichTextPlaceholders(c.page, recorder).toStdString(), c.want.toStdString())
            << c.page.toStdString();
    }
}

TEST(PageScan, ParametersOfALink)
{
    const std::pair<QString, QStringList> cases[] = {
        {"", {""}},
        {"@", {"", ""}},
        {"@@", {"", "", ""}},
        {"title==war", {"title==war"}},
        {"title==war@pg=2", {"title==war", "pg=2"}},
        {"title==war@pg=2@", {"title==war", "pg=2", ""}},
        {"@title==war", {"", "title==war"}},
        {"a@@b", {"a", "", "b"}},
        // Double quotes hold no "@" and stay.
        {"title==\"a@b\"@pages>1", {"title==\"a", "b\"", "pages>1"}},
        {"\"@\"", {"\"", "\""}},
        {"xslparam:Heading=Hello@validate=no,5,4@or@(@)@!Author.Name=Smith",
         {"xslparam:Heading=Hello", "validate=no,5,4", "or", "(", ")", "!Author.Name=Smith"}},
        {"@@@@x@@", {"", "", "", "", "x", "", ""}},
    };
    for (const auto& [link, want] : cases)
        EXPECT_EQ(TParseSRC::LinkParameters(link).join('|').toStdString(), want.join('|').toStdString())
            << link.toStdString();
}

// The scan keeps the text between links and what the pass keeps, and ends
// with the rest of the page.
TEST(PageScan, LinksOfAPage)
{
    const QString page = "a<A HREF=\"x\">one</a>b<a href=\"y\">two</A>c<a href=\"z";
    TPageLinkScan scan(page);
    ASSERT_TRUE(scan.NextLink());
    EXPECT_EQ(scan.Position(), 1);
    EXPECT_EQ(scan.FindTagEnd(), 11);
    EXPECT_EQ(scan.FindLinkEnd(scan.Position()), 16);
    scan.Drop(13);  // the opening tag goes, the text stays
    scan.Keep(16);
    scan.Drop(20);
    ASSERT_TRUE(scan.NextLink());
    EXPECT_EQ(scan.Position(), 21);
    scan.Keep(scan.FindLinkEnd(scan.Position()) + TPageLinkScan::LinkEnd.size());  // kept whole
    ASSERT_TRUE(scan.NextLink());
    EXPECT_EQ(scan.FindTagEnd(), -1);
    EXPECT_EQ(scan.FindLinkEnd(scan.Position()), -1);
    scan.Drop(page.size() - 1);
    EXPECT_FALSE(scan.NextLink());
    EXPECT_EQ(scan.Result().toStdString(), "aoneb<a href=\"y\">two</A>cz");
    EXPECT_EQ(scan.Lower().toStdString(), "a<a href=\"x\">one</a>b<a href=\"y\">two</a>c<a href=\"z");

    const QString plain = "no links <a hre=\"x\">";
    TPageLinkScan none(plain);
    EXPECT_FALSE(none.NextLink());
    EXPECT_EQ(none.Result().toStdString(), "no links <a hre=\"x\">");
}

// The scans keep a reference to the page: one made of a temporary page
// would read it after it is gone, so none can be made.
static_assert(std::is_constructible_v<TPageLinkScan, const QString&>);
static_assert(!std::is_constructible_v<TPageLinkScan, QString>);
static_assert(!std::is_constructible_v<TPageLinkScan, const QString>);
static_assert(!std::is_constructible_v<TPageLinkScan, const char*>);
static_assert(!std::is_copy_constructible_v<TPageLinkScan>);
static_assert(std::is_constructible_v<TForwardSearch, const QString&, QLatin1String>);
static_assert(!std::is_constructible_v<TForwardSearch, QString, QLatin1String>);
