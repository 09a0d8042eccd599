// Helpers of the Access file tests: the sample files, byte patches of copies,
// and an in-memory SQLite connection to copy into and read back.
#pragma once

#include "support/SetupFailure.h"
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <ostream>
#include <stdexcept>

// Readable failure output for the values read back.
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid())
        *os << "NULL";
    else if (value.typeId() == QMetaType::QByteArray)
        *os << "blob(" << value.toByteArray().size() << ")";
    else
        *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}

namespace jettest {

inline QString samplePath(const QString& name)
{
    return QStringLiteral(VOLARIX_JET_SAMPLES_DIR "/") + name;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

inline void put16(QByteArray& bytes, qsizetype at, quint16 value)
{
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8);
}

inline void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

inline quint16 get16(const QByteArray& bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

inline quint32 get32(const QByteArray& bytes, qsizetype at)
{
    return quint32(get16(bytes, at)) | (quint32(get16(bytes, at + 2)) << 16);
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    put32(bytes, 0, value);
    return bytes;
}

inline QByteArray doubleBytes(double value)
{
    QByteArray bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

// The one place where `pattern` occurs; fails the test when it is not exactly one.
inline qsizetype findOnce(const QByteArray& bytes, const QByteArray& pattern)
{
    const qsizetype at = bytes.indexOf(pattern);
    EXPECT_GE(at, 0) << "pattern not found";
    EXPECT_EQ(bytes.indexOf(pattern, at + 1), -1) << "pattern found twice";
    return at;
}

// Appends to `file` a chain of long-value pages (one row each: the pointer to
// the next row, then a piece of `value`) and points the long-value header at
// `headerAt` to its first row.
inline void chainLongValue(QByteArray& file, int pageSize, qsizetype headerAt, const QByteArray& value)
{
    const int rowCountAt = pageSize == 2048 ? 8 : 12;
    const int piece = pageSize - (rowCountAt + 4) - 4;
    const int pages = int((value.size() + piece - 1) / piece);
    const quint32 first = quint32(file.size() / pageSize);
    for (int i = 0; i < pages; ++i) {
        QByteArray page(pageSize, '\0');
        page[0] = 0x01;
        page[1] = 0x01;
        std::memcpy(page.data() + 4, "LVAL", 4);
        const QByteArray part = value.mid(qsizetype(i) * piece, piece);
        const int start = pageSize - 4 - int(part.size());
        put16(page, rowCountAt, 1);
        put16(page, rowCountAt + 2, quint16(start));
        put32(page, start, i + 1 < pages ? (first + quint32(i) + 1) << 8 : 0);
        std::memcpy(page.data() + start + 4, part.constData(), std::size_t(part.size()));
        file.append(page);
    }
    put32(file, headerAt, quint32(value.size()));
    put32(file, headerAt + 4, first << 8);
}

// A memo of about 24,000 characters (beyond libmdb's 16 KiB), non-ASCII included.
inline QString longMemoText()
{
    QString memo;
    for (int line = 0; memo.size() < 24000; ++line)
        memo += QStringLiteral("Line %1: café naïve, ça va\r\n").arg(line, 5, 10, QLatin1Char('0'));
    return memo;
}

// The bytes of test2V1997.mdb (Jet 3) or test2V2000.mdb (Jet 4) with
// MSP_PROJECTS.PROJ_PROP_AUTHOR holding `memo`, stored as a chain of
// long-value pages appended to the file.
inline QByteArray withAuthorMemo(const QString& sample, const QString& memo)
{
    QByteArray bytes = readFile(samplePath(sample));
    const bool jet3 = sample == QLatin1String("test2V1997.mdb");
    // The author memo's header, pointing at one row of another page.
    const QByteArray header = jet3 ? le32(348 | 0x40000000) + le32(49 << 8) : le32(696 | 0x40000000) + le32(59 << 8);
    const QByteArray stored = jet3 ? memo.toLatin1()
                                   : QByteArray(reinterpret_cast<const char*>(memo.utf16()), memo.size() * 2);
    chainLongValue(bytes, jet3 ? 2048 : 4096, findOnce(bytes, header), stored);
    return bytes;
}

// In the second row of testV2000.mdb's Table1 (A = "a"), makes B an empty
// text and E (Long) Null.
inline void emptyTextAndNullInSecondRow(QByteArray& bytes)
{
    qsizetype page = -1;
    for (qsizetype p = 0; p < bytes.size() / 4096 && page < 0; ++p)
        if (bytes[p * 4096] == 0x01 && get32(bytes, p * 4096 + 4) == 24)
            page = p * 4096;
    Require(page >= 0 && get16(bytes, page + 12) == 2, "no data page of two rows");
    const qsizetype start = page + (get16(bytes, page + 16) & 0x1fff);
    const qsizetype end = page + (get16(bytes, page + 14) & 0x1fff);
    const int maskSize = (get16(bytes, start) + 7) / 8;
    const qsizetype varCount = end - maskSize - 2;
    Require(get16(bytes, varCount) == 2, "the row has not two variable columns");
    const qsizetype bOffset = varCount - 4;
    const qsizetype eod = varCount - 6;
    Require(bytes.mid(start + get16(bytes, bOffset), get16(bytes, eod) - get16(bytes, bOffset)) == QByteArray("b\0", 2),
            "the second row's B is not \"b\"");
    put16(bytes, eod, get16(bytes, bOffset));
    bytes[end - maskSize] = char(bytes[end - maskSize] & ~(1 << 4));   // E is column 4
}

// An in-memory SQLite connection.
class MemoryDb {
public:
    MemoryDb() { sqlite3_open(":memory:", &db_); }
    ~MemoryDb() { sqlite3_close(db_); }
    MemoryDb(const MemoryDb&) = delete;
    MemoryDb& operator=(const MemoryDb&) = delete;

    sqlite3* handle() const { return db_; }

    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    // Every row of `sql`: INTEGER as qlonglong, REAL as double, TEXT as
    // QString, BLOB as QByteArray, NULL as an invalid QVariant.
    QList<QVariantList> rows(const QString& sql) const
    {
        QList<QVariantList> result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER: row << QVariant(qlonglong(sqlite3_column_int64(statement, i))); break;
                case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(statement, i)); break;
                case SQLITE_TEXT:
                    row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                                      sqlite3_column_bytes(statement, i)));
                    break;
                case SQLITE_BLOB:
                    row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)),
                                               sqlite3_column_bytes(statement, i)));
                    break;
                default: row << QVariant(); break;
                }
            }
            result << row;
        }
        sqlite3_finalize(statement);
        return result;
    }

    QVariant value(const QString& sql) const
    {
        const QList<QVariantList> all = rows(sql);
        return all.isEmpty() || all.front().isEmpty() ? QVariant() : all.front().front();
    }

    QString schema(const QString& name) const
    {
        return value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'")
                         .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))))
            .toString();
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace jettest
