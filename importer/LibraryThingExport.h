// The LibraryThing export as the import reads it: a comma-separated text file
// whose first line is a header naming the columns, the ISBN's the seventh
// ('ISBNs'; the service writes every name in apostrophes). A field is
// quoted when it holds a comma, a line break or a double quote (written
// doubled), so a record may span several lines of the file; the lines are
// joined before reading, so that every line but the first is one record.
// Fields are read with GetField's rule: a double quote toggles a quoted state
// in which commas do not separate, and one enclosing double quote at each end
// is removed; a doubled double quote left inside is then one double quote. A
// record with fewer fields gives '' for the missing ones. Fields holding
// parts (authors, subjects) are split without regard to quotes: what quotes
// they hold are the text's own.
//
// This unit holds the source format and the rules that turn fields into the
// values catalogue columns receive; which field goes to which column is the
// import form's table (F_LibraryThing). Nothing here touches a database.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the whole file (ReadTextExport) and joins the continuation lines.
// Raises EFOpenError when the file cannot be read. When the file holds text
// but its header does not name the ISBN in the seventh column, it raises
// EUnreadLayout for one of the service's later exports (CSV or tab-separated
// beginning "Book ID", "Title", or JSON, on one line or pretty-printed) and
// ENotAnExport for anything else (a Readerware export names the ISBN in the
// third column, a picture names none).
QStringList ReadLibraryThingExport(const QString& path);

// Joins every line from the third on that continues the record before it to
// that record, with "<br>" between them; so a record of several lines becomes
// one line with "<br>" at each former line break. A line continues the record
// before it while that record holds an odd number of double quotes (a quoted
// field left open; a doubled quote inside a field counts as two); otherwise it
// starts a record of its own, with or without a leading quote. The second
// line is never joined to the header.
QStringList JoinContinuationLines(const QStringList& lines);

// Whether a record is made of blank lines only (a blank second line and the
// blank lines joined to it): it holds no book.
bool IsBlankRecord(const QString& record);

// The fields of one record, read once, each with its doubled double quotes
// read as one.
class TLibraryThingLine {
public:
    explicit TLibraryThingLine(const QString& line);
    // Field number (1-based); '' for a field the record does not have.
    QString Field(int number) const;

private:
    QStringList FFields;
};

// The ISBN without one leading "[" and one trailing "]", cut to 15 characters.
QString LibraryThingIsbn(const QString& field);

struct TLibraryThingTitle {
    QString Title;     // uncut
    QString Subtitle;  // uncut; '' when the field has no colon
};

// "&#039;" read as "'"; a colon separates the title from the subtitle, both
// then trimmed. Without a colon the whole text is the title, unchanged.
TLibraryThingTitle LibraryThingTitle(const QString& field);

// Field 8, then CR LF CR LF and field 9 when both are there (else the one
// that is), with every "<br>" a line break.
QString LibraryThingNotes(const QString& comments, const QString& moreComments);

// Every "<br>" a line break.
QString LibraryThingReview(const QString& field);

// "yyyy-mm-dd" as "yyyymmdd" (characters 1-4, 6-7 and 9-10), kept only when
// all digits.
std::optional<QString> LibraryThingRegistered(const QString& field);

struct TLibraryThingAuthor {
    QString Name;     // the Person row's key: "Terry Pratchett"
    QString SortKey;  // the part as exported: "Pratchett, Terry"
};

struct TLibraryThingAuthors {
    QList<TLibraryThingAuthor> Persons;  // only those with a name
    QString AuthorSort;                  // every part joined unchanged
};

// Persons separated by ";", each "last name, first names" ("&#039;" read as
// "'"); a part without a comma is the name as it stands. Double quotes are
// part of the names.
TLibraryThingAuthors LibraryThingAuthors(const QString& field);

// The parts of the field between "<br>" separators, empty parts left out;
// double quotes are part of the subjects.
QStringList LibraryThingKeywords(const QString& field);
