/*
 * Reads the values of a Book Collector export and turns them into what the catalogue columns
 * receive. Books and element lists are found by searching below an element (FindNodes below the
 * root, or below the first container that FindNode finds), and dates go through TfrmMain's path
 * reader and date builder. THtmlTextView is a QTextDocument reused for each fragment: PlainText
 * loads the HTML and then walks its blocks. Because loadResource returns nothing, no referenced
 * file is read.
 */
#include "importer/BookCollectorExport.h"

#include "foundation/LumCommonBase.h"
#include "importer/F_Main.h"
#include "importer/ImportRun.h"
#include "platform/rtl/FormatSettings.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QVariant>

#include <cmath>

std::vector<XmlNode> BookCollectorBooks(const XmlDocument& document)
{
    return document.Root().FindNodes(QStringLiteral("book"));
}

std::vector<XmlNode> BookCollectorElementList(const XmlNode& parent, const QString& containerName,
                                              const QString& itemName)
{
    return parent.FindNode(containerName).FindNodes(itemName);
}

QString BookCollectorDate(const XmlNode& book, const QString& datePath)
{
    return TfrmMain::BuildDateString(TfrmMain::GetXmlPathValue(book, datePath + QStringLiteral("/year/displayname")),
                                     TfrmMain::GetXmlPathValue(book, datePath + QStringLiteral("/month")),
                                     TfrmMain::GetXmlPathValue(book, datePath + QStringLiteral("/day")));
}

// Example: titleSort "Hobbit" and titleThe "The" give "Hobbit, The".
QString BookCollectorSortTitle(const QString& titleSort, const QString& titleThe, const QString& title)
{
    QString sortTitle = titleSort;
    if (!titleThe.isEmpty())
        sortTitle += QStringLiteral(", ") + titleThe;
    if (sortTitle.isEmpty())
        return LeftText(TfrmMain::MakeSortTitle(title), 255);
    return LeftText(sortTitle, 255);
}

QString BookCollectorRating(const QString& text)
{
    // -1 marks a text that is not a number, so a text that reads as -1 is also returned as it is.
    double rating = -1;
    if (!textToFloat(text, rating, formatSettings().decimalSeparator))
        rating = -1;
    if (rating == -1)
        return text;
    // One decimal, halves rounded away from zero; never "-0.0".
    double tenths = std::round(rating / 2 * 10);
    // -0 compares equal to 0, so this assignment drops the sign: "-0.05" gives "0".
    if (tenths == 0)
        tenths = 0;
    QString value = QString::number(tenths / 10, 'f', 1);
    if (value.endsWith(QStringLiteral(".0")))
        value.chop(2);
    return value;
}

TBookCollectorCoverPrice BookCollectorCoverPrice(const QString& text)
{
    TBookCollectorCoverPrice price;
    // "USD 12.50" has its blank at 3, giving "USD" and "12.50"; with no blank the whole text is
    // the amount.
    const qsizetype blank = text.lastIndexOf(u' ');
    const QString amount = blank < 0 ? text : text.mid(blank + 1);
    if (blank >= 0)
        price.Currency = text.left(blank);
    price.Amount = LenientStrToFloat(amount, QString());
    return price;
}

QString Utf8Prefix(const QString& text, int maxBytes)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes)
        return text;
    // utf8[end] exists because the size is above maxBytes. With "aé" (61 C3 A9) and 2 bytes, A9 is
    // a continuation byte, so the cut moves back to 1 and gives "a".
    qsizetype end = maxBytes;
    // Back to the first byte of the character the cut would split.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(utf8.left(end));
}

bool IsFileLinkAddress(const QString& url)
{
    return url.startsWith(QStringLiteral("\\\\")) || url.contains(QStringLiteral(":\\"));
}

int BookCollectorCoverCode(const QString& path, TCoverSide side)
{
    if (side == TCoverSide::Front)
        return PictureCode(path, {{".bmp", 0}, {".gif", 1}, {".jpg", 2}, {".jpeg", 2}, {".png", 3}});
    return PictureCode(path, {{".bmp", 0}, {".jpg", 2}, {".jpeg", 2}});
}

// --- THtmlTextView -------------------------------------------------------------

namespace {

// A horizontal rule in plain text.
constexpr int kLineWidth = 80;

}  // namespace

THtmlTextView::THtmlTextView(QObject* owner)
    : QTextDocument(owner)
{
    setObjectName(QStringLiteral("RichView"));
}

QString THtmlTextView::PlainText(const QString& html)
{
    // A line break of the value is a line of the text. The XML reader hands
    // the export's CR LF line ends over as LF, as XML requires.
    QString fragment = html;
    // CR LF is replaced first so that the pair makes one break, not two.
    fragment.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
    fragment.replace(u'\n', QStringLiteral("<BR>"));
    setHtml(fragment);

    QStringList lines;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            lines << QString(kLineWidth, u'-');
            continue;
        }
        QString line = block.text();
        // A <BR> inside a paragraph comes back as a line separator.
        line.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        line.replace(QChar::Nbsp, u' ');
        // Pictures, which are never loaded, leave this placeholder character in the text.
        line.remove(QChar::ObjectReplacementCharacter);
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QVariant THtmlTextView::loadResource(int, const QUrl&)
{
    return {};
}
