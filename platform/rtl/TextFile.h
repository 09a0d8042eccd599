// Reading a text file whole or as lines, by the text-file rule.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// The runtime's exception for a file that cannot be opened.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const QString& message);
    QString message() const;
};

// Reads a whole text file by the text-file rule. Raises EFOpenError
// ("Cannot open file "<path>". <reason>") when the file cannot be read.
QString readTextFile(const QString& path);

// Splits text into lines the way a string list loads it: CR LF, LF and CR each
// end a line, and a final line break adds no empty line.
QStringList textToLines(const QString& text);

// textToLines(readTextFile(path)), without ever holding the file's bytes and
// its whole text at once: the file is read in pieces, first to count its
// bytes by the text-file rule, then (when it holds stray bytes) to weigh its
// words, then to decode it line by line. Its time grows linearly with the
// file's size whatever its lines hold, and its peak memory stays within about
// six times the file's size (the lines' text takes two of them). (A file with
// a UTF-16 byte-order mark is decoded whole.) Raises EFOpenError as
// readTextFile does.
QStringList readTextFileLines(const QString& path);
