// The Readerware 2 export as the import reads it: a text file of one header
// line and one book per line, fields separated by TAB when the file's text
// holds a TAB anywhere, else by commas. A field may be enclosed in double
// quotes, inside which the delimiter does not count (GetField with quote
// handling); a line with fewer fields gives '' for the missing ones.
//
// This unit holds the source format and the rules that turn one field into
// the value a catalogue column receives; which field goes to which column is
// the import form's table (F_Readerware2). Nothing here touches a database.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TReaderwareExport {
    QStringList Lines;  // Lines[0] is the header
    QString Delimiter;  // "\t" or ","
};

// Reads the whole file (ReadTextExport). Raises EFOpenError when the file
// cannot be read. A file that holds text but whose first line is not a header
// of at least the three columns up to the ISBN raises ENotAnExport (a tagged
// text, an XML file). When its header names the ISBN in another column than
// the third, it raises EUnreadLayout for a header that names its columns as
// the program does (the user chose the columns: "ISBN","AUTHOR","TITLE",...)
// and ENotAnExport otherwise (a LibraryThing export names it in the seventh).
TReaderwareExport ReadReaderwareExport(const QString& path);

// "\t" when any line holds a TAB, else ",".
QString ReaderwareDelimiter(const QStringList& lines);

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

struct TReaderwareAuthor {
    QString Name;     // the Person row's key
    QString SortKey;  // surname first, trimmed
};

struct TReaderwareAuthors {
    QList<TReaderwareAuthor> Persons;  // at least one, possibly with an empty name
    QString AuthorSort;
};

// The persons of an author field, alike in either kind of file. The field
// splits at ";"; a part with a comma outside its notes splits again at " & ",
// and at " and " or a bare "&" only between names written surname first
// ("Barbazette, Leslie and Stork, Christina", not "Smith, Elder and Co.").
// A part without such a comma is one person as written ("Furniture &
// Cabinetmaking Magazine"). Text inside a closed note in brackets never
// separates ("Smith, John (ed.; trans.)"). Given names after " & " share the
// surname of a part that begins with its only surname-first name: "Gies,
// Frances & Joseph" is Frances Gies and Joseph Gies, "Rey, Margret & H. A."
// gives H. A. Rey, while "Canfield, Jon & Tim Grey" gives Tim Grey.
//
// Each person's name is turned given names first, a suffix and what follows
// a second comma kept after the surname and a note after everything:
// "Strunk, William Jr." is William Strunk Jr., "D'Adamo, Peter J., Dr." is
// Peter J. D'Adamo, Dr., "Ackerman, Lucy (ed.)" is Lucy Ackerman (ed.). Its
// sort key is surname first whichever way it was written, the note last:
// "Ackerman, Lucy (ed.)", "Grey, Tim". In a comma file AuthorSort is the
// field unchanged; in a TAB file the ";"-parts joined unchanged.
TReaderwareAuthors ReaderwareAuthors(const QString& field, const QString& delimiter);

// The keywords of a field: split at the file's delimiter, so only a quoted
// field of a comma file holds several. An empty field gives one empty keyword.
QStringList ReaderwareKeywords(const QString& field, const QString& delimiter);
