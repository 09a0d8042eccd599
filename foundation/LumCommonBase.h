// The system's general utility routines: text cuts and searches, field
// splitting, tests and conversions of text, and the system, file, folder,
// registry and font routines. Plain routines, no classes, no state.
//
// Text is UTF-16 (QString). Lengths and counts are UTF-16 code units and
// positions are 1-based. Routines that take a number of characters from a
// start position cut by one rule: a start below 1 counts as 1 (the count is
// not shortened by the difference), a negative count gives the empty text, a
// start past the end gives the empty text, and a count running past the end
// stops there. A search gives the 1-based position of the first occurrence, or
// 0 when there is none or the sought text is empty. Nothing raises for a
// position or count out of range.
//
// Folder texts end with a separator ("/" here). Streams are QBuffers, the
// in-memory streams of the system.
#pragma once

#include "platform/rtl/Variant.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>

// --- Text cuts and searches --------------------------------------------------

// The locale's lower case, one character at a time, so that the copy keeps
// the text's length and a position found in it holds in the original.
QString LowerKeepingLength(const QString& text);
QString LeftText(const QString& text, int count);
QString RightText(const QString& text, int count);
// From position to the end.
QString TextFrom(const QString& text, int position);
// Text before position, then newText, then text from position + count on.
// A count of 0 inserts; a position past the end appends; a negative count
// removes nothing.
QString ReplaceAt(const QString& text, int position, int count, const QString& newText);
// Every occurrence of oldText, searched from the left; inserted text is never
// searched again. With ignoreCase the search runs on locale-lower-cased copies.
QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText, bool ignoreCase);
// Non-overlapping occurrences counted from the left; 0 for an empty separator or text.
int CountOccurrences(const QString& separator, const QString& text);
// Position of the last occurrence (occurrences may overlap); 0 when none.
int LastPos(const QString& sought, const QString& text);
// The text between the first startMarker and the first endMarker after it;
// empty when either is missing or nothing lies between them.
QString TextBetween(const QString& text, const QString& startMarker, const QString& endMarker, bool caseSensitive);
QString RepeatText(int count, const QString& text);
// Every double quote doubled.
QString DoubleQuotes(const QString& text);
// Without one final CR LF.
QString StripTrailingCRLF(const QString& text);

// --- Variants ----------------------------------------------------------------

// Empty for Null and Empty; otherwise the variant's text, without one final
// character 0.
QString VariantToText(const Variant& value);
Variant ChooseVariant(bool flag, const Variant& first, const Variant& second);

// --- Tests of text -----------------------------------------------------------

// Not empty and every character a Unicode number (decimal digit, letter
// number or other number).
bool IsAllDigits(const QString& text);
// Every character a lower-case letter; True for the empty text.
bool IsAllLowerCase(const QString& text);
// No letter other than an upper-case one; True for the empty text.
bool IsAllUpperCase(const QString& text);
// Begins with "http://", "ftp://", "ftp." or "www." (without regard to case),
// or contains "/" anywhere.
bool IsURL(const QString& text);

// --- Fields, months, numbers, URL values ------------------------------------

// The index-th (1-based) field of a delimited line. Unless ignoreQuotes is
// set, every double quote toggles a quoted state in which delimiters do not
// count, and one leading and one trailing double quote of the field are
// removed (doubled quotes inside stay doubled). A line that ends with the
// delimiter has no empty field after it. With toEnd the field runs to the end
// of the line (without its final delimiter).
QString GetField(const QString& line, int index, const QString& delimiter, bool ignoreQuotes = false,
                 bool toEnd = false);
// Every field of the line at once, for reading all the fields of large files:
// element k - 1 is GetField(line, k, delimiter, ignoreQuotes), and there are
// as many elements as GetField finds fields.
QStringList GetFields(const QString& line, const QString& delimiter, bool ignoreQuotes = false);
// Fields 1 to k + 1 of the line, k being the number of delimiters in it
// (quoted ones too), as lists that name one item per delimiter read them:
// GetFields, with an empty field for each number GetField finds nothing at.
QStringList GetFieldsPerDelimiter(const QString& line, const QString& delimiter, bool ignoreQuotes = false);
// "01" to "12" for a text that begins with an English, German, French,
// Spanish or Italian month name (or English three-letter abbreviation), else
// empty. Only A to Z are lower-cased before the comparison.
QString MonthNameToNumber(const QString& text);
// Reads a number from the digits and the decimal separator of the text
// (everything else is dropped); 0 when that fails. The separator is the first
// character of decimalSeparator, else the locale's, but "." whenever the text
// holds a ".".
double LenientStrToFloat(const QString& text, const QString& decimalSeparator);
// HTML character references and URL escapes decoded; "+", "&" and a "%"
// that starts no escape come out as themselves. Escaped bytes are UTF-8 when
// they form UTF-8, else Windows-1252.
QString DecodeURLValue(const QString& text);
// HTML character references ("&amp;", "&nbsp;", "&#233;", "&#xE9;") turned
// into their characters; anything else, an unknown name included, stays as
// written.
QString HtmlReferencesToText(const QString& text);

// --- System, file and folder -------------------------------------------------

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
QString NewGUIDString();
// Inflates zlib data (RFC 1950) read from the stream's position and puts the
// result in place of the whole stream, position 0. False on any error (not
// zlib data, damaged or cut short, or more than 256 MiB inflated); the stream
// then keeps its content and position.
bool DecompressStream(QBuffer& stream);
// Up to maxCount bytes from the stream's position (all that is left when
// negative), the position moved past them. A readable memory stream's bytes
// are shared rather than copied wherever they are the whole of it.
QByteArray ReadShared(QIODevice& stream, qint64 maxCount = -1);
// The password scrambler: one output byte per input byte, a 16-bit rolling key
// fed by the scrambled bytes, so the two undo each other for the same start key.
QByteArray ScrambleText(const QByteArray& text, std::uint16_t startKey);
QByteArray UnscrambleText(const QByteArray& text, std::uint16_t startKey);
// Base64 text of an RC4-enciphered string deciphered with the SHA-1 digest of
// the passphrase as key; empty on any error.
QByteArray CryptTextRC4(const QByteArray& base64Text, const QByteArray& passphrase);
// Deletes value name of subkey section of the current user's key keyPath.
void DeleteRegistryValue(const QString& keyPath, const QString& section, const QString& name);
// Whether the drive of a path answers. There are no drive letters or UNC
// shares here: such a path names no ready drive; every other path lies on the
// one root, which is ready.
bool DriveIsReady(const QString& path);
// The path may be in double quotes and have blanks around it. A regular file
// (a link counts by its target) on a ready drive.
bool FileExistsSafe(const QString& path);
// A folder (a link counts by its target) on a ready drive; a bare drive root
// answers whether the drive is ready.
bool DirectoryExistsSafe(const QString& path);
// Reloads the process-wide format settings; "/" in the date layouts becomes
// the date separator.
void RefreshLocaleFormats();
// Height in pixels of the sample ("jt" when empty) in the font (the
// application's when null); 0 on any error.
int FontTextHeight(const QFont* font, const QString& sample);
// Width of the primary screen in pixels; 0 when there is none.
int ScreenWidth();
// The shell folder of a CSIDL number with a trailing separator; empty when the
// folder is unknown here.
QString ShellFolder(int csidl);
// The user's documents folder, then subfolder and a separator when given.
QString MyDocumentsFolder(const QString& subfolder = {});
// The shared documents folder, built the same way.
QString CommonDocumentsFolder(const QString& subfolder = {});
// The file name part of a path ("/" and "\" both separate folders) without its extension.
QString FileNameWithoutExt(const QString& path);

QString DefaultFontName();
int DefaultFontSize();
// A font with the default name and size.
QFont CreateDefaultFont();
QString DefaultSkinName();
bool IsVistaOrLater();
bool IsWindows7OrLater();
// Repaints every visible top-level window.
void RefreshVisibleForms();

struct CommandLineParts {
    QString program;
    QString parameters;
};
// Splits after ".exe" (or after ".exe" and its closing double quote).
CommandLineParts SplitCommandLine(const QString& commandLine);
// Starts a program or opens a document or link through the program-start seam
// (never a shell). Returns the seam's result (above 32 is success), or 0 when
// check found the program missing and said so in a message box.
int StartProgram(const QString& program, const QString& parameters, const QString& folder, int showCommand,
                 bool check, bool quote);
