// The HomeBase 2.3 text export as the import reads it: one value per line,
// each line led by a four-letter tag (characters 1 to 4), one separating
// character that is not looked at, and the value (character 6 to the end).
// A "BOOK" line opens a book; the lines after it, up to the next "BOOK"
// line, describe that book. There is no header.
//
// This unit holds the source format and the rules that turn one value into
// what a catalogue column receives; which tag goes to which column is the
// import form's table (F_HomeBase). Nothing here touches a database.
#pragma once

#include <QString>
#include <QStringList>

// Reads the whole file (ReadTextExport). Raises EFOpenError when the file
// cannot be read, and ENotAnExport when it holds text but not one tag line:
// a line shaped like one (HasTagLineShape), or one whose first four
// characters are a tag the import knows (knowsTag), whatever the fifth is
// ("BOOK|R-1" as well as "BOOK R-1").
QStringList ReadHomeBaseExport(const QString& path, bool (*knowsTag)(const QString& tag));

// Whether the line is shaped like a tag line: four letters or digits, then a
// blank, a TAB or the end of the line. Whether the import knows the tag does
// not matter here.
bool HasTagLineShape(const QString& line);

// Characters 1 to 4 of the line, compared exactly by the import (a tag in
// lower case is no tag it knows).
QString HomeBaseTag(const QString& line);
// The text from character 6 to the end of the line.
QString HomeBaseValue(const QString& line);

// A price written with "." as the decimal separator whatever the locale;
// 0 when the value is not such a number ("12,95" included).
double HomeBasePrice(const QString& value);

// The authors of one value, each with its blanks around removed: separated
// by two blanks when the value holds two in a row, else by ";" when it holds
// that, else by " & ". Only one kind separates a value; the others stay part
// of a name. HomeBase writes an author's role or pen name as a note after the
// name, "[Editor & Introduction]" or "(C.L. Dodgson)": text inside a closed
// pair of brackets never separates and stays part of its name. An empty value
// gives one empty name.
QStringList HomeBaseAuthors(const QString& value);

// The keywords of one value: split at ",", each part kept as it is (so the
// blank after a comma stays). An empty value gives one empty keyword.
QStringList HomeBaseKeywords(const QString& value);
