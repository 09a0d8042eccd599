// What the import tests share: catalogue rows read as plain texts, files and
// pictures made for sources, and the headless import driver run as a
// separate process.
#pragma once

#include "foundation/OpDAO3x.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

// The message that closes an import that ended well.
inline const QString kSuccess =
    QStringLiteral("Data import completed successfully.\r\rYou can now open the database in Volarix.");

// Rows as texts, so that a failure reads plainly.
using Rows = std::vector<QStringList>;

// A value as text: NULL, true/false, numbers as written, dates as ISO text
// (whatever the format settings), byte arrays as "<n bytes>".
QString Text(const Variant& v);

// The rows of a query, every column, read through the engine.
Rows Query(DAODatabase& db, const QString& sql);
// The same on the catalogue file at path, opened for the query alone.
Rows Query(const QString& path, const QString& sql);
// The first column of the query's first row as bytes.
QByteArray Bytes(const QString& path, const QString& sql);
// Every row of each table, in table order, for comparing a whole catalogue
// before and after a run.
std::vector<Rows> WholeCatalogue(const QString& path, std::span<const char* const> tables);

// Whether another program could open the file for its exclusive use now.
bool OpenableExclusively(const QString& path);

// The file's bytes; empty when it cannot be read.
QByteArray ReadFile(const QString& path);
// Writes the bytes to path, making its folder first; a failure to open fails
// the test.
void WriteFile(const QString& path, const QByteArray& bytes);

// Plain pictures of the size in one colour.
QByteArray Jpeg(int width, int height, Qt::GlobalColor colour = Qt::darkGreen);
QByteArray Png(int width, int height, Qt::GlobalColor colour);
QByteArray Bmp(int width, int height, Qt::GlobalColor colour);

// A run of the headless import driver: its exit code (-1 when it crashed),
// its output as printed, and the message boxes read back from it, each as
// "caption | text" with the text's line breaks as "\n".
struct DriverResult {
    int exitCode = -1;
    QString output;
    QStringList boxes;
};
// inChild, when given, runs in the driver's process before it starts the
// program (between fork and exec: system calls only).
DriverResult RunDriver(const QStringList& args, const std::function<void()>& inChild = {});

// A run of the driver, its output dropped: its exit code (-1 when it crashed)
// and the most memory it held at once (its peak resident set, in MiB).
struct DriverPeak {
    int exitCode = -1;
    long peakMiB = 0;
};
DriverPeak RunDriverForPeak(const QStringList& args);

// A message as a box shows it: each CR LF, CR or LF one line break ("\n").
QString Shown(QString text);

// The error a run shows for a file that is not a <program> export.
QString NotAnExportError(const QString& path, const QString& program);

// Whether the text of a run's error box is "An error occurred", a blank line,
// the failed call's message and, on the line after it, the engine's own
// reason, which holds reasonPart.
::testing::AssertionResult IsEngineError(const QString& text, const QString& message, const QString& reasonPart);

// The driver's import of source (its KIND) from a file it refuses: it exits
// 1 after the error message, shown under the form's own caption, and every
// table of the catalogue is as it was.
void ExpectDriverRefusesWith(const QString& catalogue, const QString& source, const QString& file,
                             const QString& error, const QString& caption, std::span<const char* const> tables);
// The same for a file of another kind: the error that the file is not a
// <program> export.
void ExpectDriverRefuses(const QString& catalogue, const QString& source, const QString& file,
                         const QString& program, const QString& caption, std::span<const char* const> tables);
