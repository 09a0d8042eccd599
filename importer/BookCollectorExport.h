// The Book Collector 8 XML export as the import reads it, and the rules that
// turn its values into what the catalogue columns receive.
//
// The books are the elements named "book" anywhere below the document
// element, in document order (an element before the elements inside it);
// names are compared without regard to case. A book's values are read in
// three ways:
//   - a path value, "mainsection/title": each step the first element of that
//     name anywhere below the previous one (TfrmMain::GetXmlPathValue);
//   - a child value: the text of the book's direct child of that name;
//   - a container, "genres": the first element of that name anywhere below,
//     whose element list holds every element of a given name below it.
// Whatever is missing reads as ''.
//
// Which value goes to which column is the import form's table
// (F_BookCollector). Nothing here touches a database.
#pragma once

#include "platform/xml/XmlDocument.h"

#include <QString>
#include <QTextDocument>

#include <vector>

// The books of a loaded export (never the document element itself).
std::vector<XmlNode> BookCollectorBooks(const XmlDocument& document);

// The element list of itemName below the first element containerName below
// parent; empty when there is no such container.
std::vector<XmlNode> BookCollectorElementList(const XmlNode& parent, const QString& containerName,
                                              const QString& itemName);

// The stored date text of a date element of the export: its paths
// "<date>/year/displayname", "<date>/month" and "<date>/day" through
// TfrmMain::BuildDateString.
QString BookCollectorDate(const XmlNode& book, const QString& datePath);

// TitleSort: "titlesort", then ", " and "titlethe" when that is not empty;
// when that gives nothing, MakeSortTitle of the whole title. At most 255
// characters.
QString BookCollectorSortTitle(const QString& titleSort, const QString& titleThe, const QString& title);

// The PersonalRating value of a rating out of 10: half of it with one
// decimal and "." ("3.5"), without a final ".0" ("4"); a text that is not a
// number (read with the locale's decimal separator) stays as it is.
QString BookCollectorRating(const QString& text);

// A cover price "USD 12.50": the currency before the last blank (empty
// without one) and the amount after it.
struct TBookCollectorCoverPrice {
    QString Currency;
    double Amount = 0;
};
TBookCollectorCoverPrice BookCollectorCoverPrice(const QString& text);

// The text whose UTF-8 form is the first maxBytes bytes of the value's; a
// character the cut would split is left out.
QString Utf8Prefix(const QString& text, int maxBytes);

// A link's address names a file when it begins with two backslashes (a
// share) or holds a colon followed by a backslash (a drive path).
bool IsFileLinkAddress(const QString& url);

enum class TCoverSide { Front, Back };
// The BookImage.ImageType of a cover file: the front stores BMP, GIF, JPEG
// and PNG; the back only BMP and JPEG; everything else is a reference (99).
int BookCollectorCoverCode(const QString& path, TCoverSide side);

// The hidden rich-text view that turns the plot and notes, HTML fragments,
// into plain text: a line per paragraph and per line break, lines ended by
// CR LF between them, a horizontal rule as a line of 80 "-". The view keeps
// the last fragment until the next one replaces it.
//
// A fragment is only read for its text: the view never loads what it refers
// to (pictures, style sheets), so an export cannot make the import read
// other files.
class THtmlTextView : public QTextDocument {
public:
    explicit THtmlTextView(QObject* owner = nullptr);

    QString PlainText(const QString& html);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
