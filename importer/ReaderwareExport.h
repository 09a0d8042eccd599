// The Readerware 2 export as the import reads it: a text file of one header
// line and one book per line, fields separated by TAB when the header holds
// a TAB, else by commas. A field may be enclosed in double quotes, inside
// which the delimiter does not count (GetField with quote handling); a line
// with fewer fields gives '' for the missing ones.
//
// This unit holds the source format and the rules that turn one field into
// the value a catalogue column receives, but for the persons of the author
// field (ReaderwarePersons); which field goes to which column is the import
// form's table (F_Readerware2). Nothing here touches a database.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct TReaderwareExport {
    QStringList Lines;  // Lines[0] is the header; none when every line is blank
    QString Delimiter = QStringLiteral(",");  // "\t" or ","
};

// Reads the whole file (ReadTextExport), leaving out the blank lines before
// the header, which is the first line that is not blank. Raises EFOpenError
// when the file cannot be read. A file whose header is not one of at least
// the three columns up to the ISBN raises ENotAnExport (a tagged text, an XML
// file). When its header names the ISBN in another column than the third, it
// raises EUnreadLayout for a header that names its columns as the program
// does (the user chose the columns: "ISBN","AUTHOR","TITLE",...) and
// ENotAnExport otherwise (a LibraryThing export names it in the seventh).
TReaderwareExport ReadReaderwareExport(const QString& path);

// The delimiter of the file whose header this is: "\t" when the header holds
// a TAB, else ",". A comma file may hold a TAB inside a quoted value.
QString ReaderwareDelimiter(const QString& header);

// The fields of one book line, read once (GetField's rule for every field),
// each with "&doublequote;" read as a double quote.
class TReaderwareLine {
public:
    TReaderwareLine(const QString& line, const QString& delimiter);
    // Field number (1-based); '' for a field the line does not have.
    QString Field(int number) const;

private:
    QStringList FFields;
};

// Publication date: its last four-digit number is the year; the first word
// that MonthNameToNumber knows adds its month, and a day number (1 to 31)
// directly after or else before that word adds the day, in either kind of
// file: "March 5, 2001", "2 August, 2001", "1. Januar 2004" and "Mar 8 2007"
// are read whole, "March, 1994" as 199403, "23/05/2008" and "Spring 2001" as
// their year. A day that its month does not have in that year is left out
// ("31 February 1999" is 199902). Nothing without a four-digit year ("n.d.").
std::optional<QString> ReaderwarePublishDate(const QString& field);

// Registration date "yyyy-mm-dd" as "yyyymmdd", kept only when all digits.
std::optional<QString> ReaderwareRegistered(const QString& field);

// A comma that is the value's last "," or "." and is followed by one or two
// digits, and by no digit after them, is its decimal separator ("8,90 €",
// "1.234,50 €", "kr 149,00"): the digits before it are the whole part,
// whatever "." or blanks group them. Otherwise every character but the
// digits and "." is dropped ("$1,234.50", "¥1,200", "12,-"). The rest is read
// with the locale's decimal separator, else with ".", else 0: "$1,234.50" is
// 1234.5 everywhere.
double ReaderwareValue(const QString& field);

// "&newline;" stands for a line break.
QString ReaderwareNotes(const QString& field);

// The keywords of a field: split at the file's delimiter, so only a quoted
// field of a comma file holds several. An empty field gives one empty keyword.
QStringList ReaderwareKeywords(const QString& field, const QString& delimiter);
