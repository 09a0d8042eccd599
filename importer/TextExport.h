// What the three text exports (Readerware, LibraryThing, HomeBase) have in
// common as the import reads them: a text file read whole into lines, which
// the import first checks to be plausibly of its kind. A file that is not
// fails the run like any other error, before anything is written, so that a
// file picked by mistake never becomes books made of another format's fields.
// The checks are deliberately loose: each refuses only what no export of the
// kind can be. Their dates of publication, too, are read by one rule, and
// their lists of persons keep a note in brackets whole by one rule.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

// A source file that is not an export of the kind the import reads.
class ENotAnExport : public std::runtime_error {
public:
    // kind names the program: "The file "<path>" is not a <kind> export."
    ENotAnExport(const QString& path, const QString& kind);
};

// A genuine export of the kind in a layout the import does not read (another
// of the program's export formats, or columns the user chose); the message
// says which, so that the user is not told the file is of another program.
class EUnreadLayout : public std::runtime_error {
public:
    explicit EUnreadLayout(const QString& message);
};

// Reads the whole file by the text-file rule (byte-order mark, else UTF-8
// when valid, else Windows-1252; CR LF, LF and CR end lines). Raises
// EFOpenError when the file cannot be read, and ENotAnExport when it holds a
// NUL character, which no text export does (a picture or program does).
QStringList ReadTextExport(const QString& path, const QString& kind);

// Whether any line holds a character: a file without one holds nothing of any
// kind, so it is no evidence of a wrong file.
bool HoldsText(const QStringList& lines);

// A column name of a header as the program meant it: the field without the
// double quotes, apostrophes and blanks around it ("'ISBNs'" is ISBNs).
QString ColumnName(const QString& field);

// The 1-based position of the first column of a header line whose name
// (ColumnName) begins with "ISBN", letter case aside; 0 when no column does.
// Columns are read with GetField's quote handling.
int IsbnColumn(const QString& header, const QString& delimiter);

// The year a publication date begins with: its first four characters when
// they are all digits; nothing otherwise ("ca. 1890", "April 2005"), so that
// the date column never receives the start of a word.
std::optional<QString> PublicationYear(const QString& date);

// Which characters of a value lie inside a note in brackets, "[...]" or
// "(...)", nested ones included (the brackets themselves too): a role or pen
// name written after a person's name. A bracket that is never closed, or
// closed by the other kind, opens or closes nothing.
std::vector<bool> NoteCharacters(const QString& value);

// The value cut at every occurrence of the separator outside a note (inNote
// is NoteCharacters(value)), left to right; none gives the value alone.
QStringList SplitOutsideNotes(const QString& value, const QString& separator, const std::vector<bool>& inNote);
