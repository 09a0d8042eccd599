// The page passes read once from front to back give, byte for byte, the
// pages that the passes give which copy the rest of the page for every
// command: those are written out here as they were and run side by side on
// pages made of commands, placeholders and links in every arrangement.
#include "framework/PageScan.h"

#include "foundation/LumCommonBase.h"
#include "framework/LumExplorer.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Replace = std::function<QString(const QString&)>;

// The command frame as it was: the rest of the page copied after every command.
QString commandsCopyingTheRest(const QString& text, const QString& marker, const Replace& replace)
{
    QString result;
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype start = rest.indexOf(marker, 0, Qt::CaseInsensitive);
        if (start < 0) {
            result += rest;
            break;
        }
        result += rest.left(start);
        rest = rest.mid(start);
        const qsizetype close = rest.indexOf(QLatin1String("##"), 2);
        if (close < 0) {
            result += rest;
            break;
        }
        const QString command = rest.left(close);
        rest = rest.mid(close + 2);
        result += replace(command);
    }
    return result;
}

// The placeholder pass as it was: the rest lower-cased and copied for every placeholder.
QString placeholdersCopyingTheRest(const QString& text, const Replace& replace)
{
    QString output;
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype at = LowerKeepingLength(rest).indexOf(QLatin1String("*rtf:"));
        if (at < 0) {
            output += rest;
            break;
        }
        output += rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype close = rest.indexOf(u'*');
        const QString placeholderText = close < 0 ? QString() : rest.left(close);
        rest = close < 0 ? QString() : rest.mid(close + 1);
        output += replace(placeholderText);
    }
    return output;
}

// The link's parameters as they were read: field k for every k up to one
// more than the number of "@".
QStringList parametersFieldByField(const QString& text)
{
    QStringList parameters;
    const int count = CountOccurrences(QStringLiteral("@"), text) + 1;
    for (int k = 1; k <= count; ++k)
        parameters << GetField(text, k, QStringLiteral("@"), true);
    return parameters;
}

// Replacements that show what they were given, and which call they were.
struct Recorder {
    int calls = 0;
    QString operator()(const QString& text) { return QStringLiteral("[%1:%2]").arg(++calls).arg(text); }
};

// Pieces of pages: markers in every case, their ends, stray "#" and "*",
// letters whose case folds onto the markers' ("ſ" folds to "s", the Kelvin
// sign to "k"), surrogate pairs and lone halves, line ends and plain text.
const QStringList pieces = {
    "##cmd:count:", "##CMD:Count:", "##cmd:sum:", "##CmD:SuM:", "##cmd:chart:", "##cmd:ſum:", "##", "#", "###",
    "*rtf:", "*RTF:", "*Rtf:", "*", "**", ":", ",", "book", "Book,title==war@pg=2", "*rtf:Book:Notes:1*",
    "dbinfo", "\r\n", "\n", " ", "Ä", "\u212A", "ß", "\U0001F600", QString(QChar(0xD800)), QString(QChar(0xDC00)),
    "\U00010400", "<p>", "&#87;", "@", "\"", "x",
};

QString randomPage(QRandomGenerator& random, int length)
{
    QString page;
    for (int i = 0; i < length; ++i)
        page += pieces.at(random.bounded(int(pieces.size())));
    return page;
}

}  // namespace

TEST(PageScan, CommandsReadOnceGiveThePageOfTheRestCopied)
{
    const QStringList markers = {"##cmd:count:", "##cmd:sum:", "##cmd:chart:"};
    const QStringList edges = {
        "",
        "no command at all",
        "##cmd:count:book##",
        "a ##cmd:count:book## b ##CMD:COUNT:Publisher## c",
        "##cmd:count:book## then ##cmd:count:book",  // the last one unclosed
        "##cmd:count:",                               // a marker alone at the end
        "x##cmd:count:##",                            // closed at once
        "##cmd:count:book####cmd:count:book##",       // one right after another
        "###cmd:count:book###",                       // a "#" more on each side
        "##cmd:count:book##\r\n##cmd:sum:book,pages##\r\n##cmd:chart:400##",
        "##Cmd:Count:book,title==x\r\ny##",           // across a line end
    };
    for (const QString& marker : markers)
        for (const QString& page : edges) {
            Recorder now;
            Recorder before;
            EXPECT_EQ(ReplacePageCommands(page, marker, now), commandsCopyingTheRest(page, marker, before))
                << marker.toStdString() << " in " << page.toStdString();
        }

    QRandomGenerator random(35);
    for (int i = 0; i < 3000; ++i) {
        const QString page = randomPage(random, random.bounded(1, 60));
        const QString& marker = markers.at(i % markers.size());
        Recorder now;
        Recorder before;
        ASSERT_EQ(ReplacePageCommands(page, marker, now), commandsCopyingTheRest(page, marker, before))
            << marker.toStdString() << " in " << page.toStdString();
    }
}

TEST(PageScan, PlaceholdersReadOnceGiveThePageOfTheRestCopied)
{
    const QStringList edges = {
        "",
        "no placeholder",
        "*rtf:dbinfo*",
        "<p>*RTF:Book:Notes:1*</p><p>*rtf:book:notes:2*</p>",
        "text *rtf:Book:Notes:1",        // unclosed at the end
        "*rtf:",                         // the marker alone
        "*rtf:*rtf:*",                   // a placeholder that holds a marker
        "**rtf:a*",                      // a "*" before the marker
        "*rtf:a**rtf:b*",                // one right after another
        "ends with a placeholder *rtf:x*",
        "\U00010400*rtf:\U00010400*\U00010400",  // letters that lower-case to surrogate pairs
        "İ*RTF:İ*",                      // a capital whose lower case is not one code unit
    };
    for (const QString& page : edges) {
        Recorder now;
        Recorder before;
        EXPECT_EQ(ReplaceRichTextPlaceholders(page, now), placeholdersCopyingTheRest(page, before))
            << page.toStdString();
    }

    QRandomGenerator random(3511);
    for (int i = 0; i < 3000; ++i) {
        const QString page = randomPage(random, random.bounded(1, 60));
        Recorder now;
        Recorder before;
        ASSERT_EQ(ReplaceRichTextPlaceholders(page, now), placeholdersCopyingTheRest(page, before))
            << page.toStdString();
    }
}

TEST(PageScan, LinkParametersReadAtOnceAreTheFieldsReadOneByOne)
{
    const QStringList links = {
        "",
        "@",
        "@@",
        "title==war",
        "title==war@pg=2",
        "title==war@pg=2@",
        "@title==war",
        "a@@b",
        "title==\"a@b\"@pages>1",  // double quotes do not hold an "@"
        "\"@\"",
        "xslparam:Heading=Hello@validate=no,5,4@or@(@)@!Author.Name=Smith",
        "@@@@x@@",
    };
    for (const QString& link : links)
        EXPECT_EQ(TParseSRC::LinkParameters(link), parametersFieldByField(link)) << link.toStdString();

    QRandomGenerator random(12);
    for (int i = 0; i < 1000; ++i) {
        const QString link = randomPage(random, random.bounded(1, 30));
        ASSERT_EQ(TParseSRC::LinkParameters(link), parametersFieldByField(link)) << link.toStdString();
    }
}
