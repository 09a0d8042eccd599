// The persons of a Readerware export's author field: who they are, the name
// each gets in the catalogue and the key it sorts by. The rules read one
// field, alike in a comma and a TAB file; only AuthorSort differs. Nothing
// here reads a file or touches a database.
#pragma once

#include <QList>
#include <QString>

struct TReaderwareAuthor {
    QString Name;     // the Person row's key
    QString SortKey;  // surname first, trimmed
};

struct TReaderwareAuthors {
    QList<TReaderwareAuthor> Persons;  // at least one, possibly with an empty name
    QString AuthorSort;
};

// The persons of an author field, delimiter being the file's ("," or "\t").
// The field splits at ";"; text inside a closed note in brackets never
// separates ("Smith, John (ed.; trans.)").
//
// A part written surname first (a comma outside its notes) splits again at
// " & ", and at " and " or a bare "&" only between names written surname
// first ("Barbazette, Leslie and Stork, Christina"). Given names after " & "
// share the surname of a part that begins with its only surname-first name:
// "Gies, Frances & Joseph" is Frances Gies and Joseph Gies, "Rey, Margret &
// H. A." gives H. A. Rey, while "Canfield, Jon & Tim Grey" gives Tim Grey.
// A part without such a comma splits at " & " or " and " only where every
// side is a name of two words or more and none a company ("Stephen King &
// Peter Straub"); otherwise it is one name ("Simon & Schuster").
//
// A company or group, a name holding one of a few words such as "Books",
// "Press", "Society", "Co." or "Editors" (whole words, any letter case), keeps
// its name as written and as its key: "Time Life Books". Written with a comma,
// it does so where such a word ends it, and the whole part is then that firm
// ("Smith, Elder and Co.", "Procter & Gamble, Inc."); elsewhere it turns as a
// person's name does ("Press, Frank" is Frank Press, "National Geographic
// Society, The" The National Geographic Society). A pair of single words
// joined by " & " or " and " ("Goscinny & Uderzo") and a regnal name, one name
// and a Roman numeral ("Elizabeth II"), keep their names as their keys too.
//
// Each person's name is turned given names first, a suffix and what follows
// a second comma kept after the surname and a note after everything:
// "Strunk, William Jr." is William Strunk Jr., "Ford, Jr., Jerry Lee" and
// "Jerry Lee Ford, Jr." are Jerry Lee Ford Jr., "D'Adamo, Peter J., Dr." is
// Peter J. D'Adamo, Dr., "Ackerman, Lucy (ed.)" is Lucy Ackerman (ed.). Its
// sort key is surname first whichever way it was written, the note last:
// "Ackerman, Lucy (ed.)", "Grey, Tim", "Ford, Jerry Lee Jr.". A control
// character reads as a blank, so that none begins a name or a key. In a
// comma file AuthorSort is the field unchanged; in a TAB file the ";"-parts
// joined unchanged.
TReaderwareAuthors ReaderwareAuthors(const QString& field, const QString& delimiter);
