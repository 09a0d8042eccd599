// A real Access (Jet 3 or Jet 4) database file, read through libmdb.
//
// The file is opened read-only and never written. Its tables are copied, one
// at a time and only when asked, into an SQLite connection, so that the engine
// serves them exactly like the tables of a catalogue:
// - column types are declared as the engine's Jet types (BIT, BYTE, SHORT,
//   LONG, CURRENCY, SINGLE, DOUBLE, DATETIME, TEXT(n), MEMO, LONGBINARY); text
//   columns compare without case (COLLATE NOCASE);
// - the primary key becomes a PRIMARY KEY table constraint (an AutoNumber key
//   too, so that the row ids keep the file's row order); the other indexes
//   become "<Table>.<Index>";
// - values: Boolean 0/1, date-times as "yyyy-MM-ddTHH:mm:ss", Currency as a
//   REAL holding the exact four-decimal amount, Text and Memo as UTF-8 text,
//   long binary as whole BLOBs; Null stays NULL, apart from the empty text.
//   A memo that SQLite's NUMERIC affinity would turn into a number ("0123")
//   is kept as the BLOB of its UTF-8 bytes, as the engine keeps such memos.
//   A Replication ID becomes its "{...}" text (TEXT(38)); a Decimal a DOUBLE;
//   a Binary column or a type without a value of its own, LONGBINARY bytes.
//
// libmdb trusts the file. What it is handed is checked first (page numbers,
// table definition sizes, row and long-value bounds), so a damaged file ends
// in an AccessFileError rather than a crash, a hang or a huge allocation.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

struct sqlite3;

// A file that cannot be opened or read; the message names the file and, where
// it applies, the table and column.
class AccessFileError : public std::runtime_error {
public:
    explicit AccessFileError(const QString& message);
    QString message() const;
};

class AccessFile {
public:
    // True when the file's bytes 4.. read "Standard Jet DB" or "Standard ACE DB".
    static bool hasAccessHeader(const QString& path);

    explicit AccessFile(const QString& path);
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    // The user tables, in the file's catalogue order.
    QStringList tableNames() const;

    // Creates `table` (named as the file names it; found without regard to
    // case) in `db` and copies every row in the file's row order. Either the
    // whole table lands or `db` is left as it was.
    void copyTable(const QString& table, sqlite3* db);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
