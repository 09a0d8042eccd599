/*
 * Helpers for the import tests that read catalogue rows as plain texts, write source files and
 * pictures, and run the headless import driver as a child process. Query, Bytes and WholeCatalogue
 * each open the catalogue through a default DAO engine for that one call. RunDriver captures the
 * driver's standard output and splits it into message boxes with Boxes. The Expect helpers take a
 * snapshot of every listed table, run the driver, and then compare the exit code, the boxes and
 * the tables.
 */
#include "support/SetupFailure.h"
#include "support/ImportTestSupport.h"

#include "platform/graphics/Jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

QString Text(const Variant& v)
{
    // Dates use a fixed pattern, so the text does not depend on the process format settings.
    // Currency is read as a double.
    switch (v.type()) {
    case varNull:
    case varEmpty:
        return QStringLiteral("NULL");
    case varBoolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case varDouble:
    case varSingle:
    case varCurrency:
        return QString::number(v.toDouble());
    case varDate:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case varByteArray:
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    default:
        return v.toString();
    }
}

Rows Query(DAODatabase& db, const QString& sql)
{
    Rows rows;
    auto rs = db.OpenRecordset(sql, Variant(4), MissingParam);
    // The column count is read once, before the loop, and is used for every row.
    const int columns = rs->GetFields()->GetCount();
    for (; !rs->GetEOF(); rs->MoveNext()) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row.append(Text(rs->GetCollect(Variant(c))));
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows Query(const QString& path, const QString& sql)
{
    // The engine and database are local, so the file is open only while this query runs.
    auto engine = CreateDefaultDAOEngine();
    auto db = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    return Query(*db, sql);
}

QByteArray Bytes(const QString& path, const QString& sql)
{
    auto engine = CreateDefaultDAOEngine();
    auto db = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    auto rs = db->OpenRecordset(sql, Variant(4), MissingParam);
    // Reads the first column of the row the recordset is on when it opens.
    return rs->GetCollect(Variant(0)).toByteArray();
}

std::vector<Rows> WholeCatalogue(const QString& path, std::span<const char* const> tables)
{
    std::vector<Rows> all;
    for (const char* table : tables)
        all.push_back(Query(path, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)));
    return all;
}

bool OpenableExclusively(const QString& path)
{
    try {
        auto engine = CreateDefaultDAOEngine();
        return engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam) != nullptr;
    } catch (const EDAOError&) {
        return false;
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Creates any missing parent folders, because QFile does not create them.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    Require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write " + path.toStdString());
    f.write(bytes);
}

QByteArray Jpeg(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    // Quality 85 is passed to EncodeJpeg.
    return EncodeJpeg(image, 85);
}

namespace {

QByteArray Saved(int width, int height, Qt::GlobalColor colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format name picks the Qt image writer, and the QBuffer writes into bytes.
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

QByteArray Png(int width, int height, Qt::GlobalColor colour)
{
    return Saved(width, height, colour, "PNG");
}

QByteArray Bmp(int width, int height, Qt::GlobalColor colour)
{
    return Saved(width, height, colour, "BMP");
}

namespace {

// The boxes of the driver's output: a line at the margin opens one, "caption
// | " and the text's first line; every later line of its text is empty or
// indented under that first line.
QStringList Boxes(QString output)
{
    // Without this chop, the trailing newline would split into an empty last line, and "\n" would
    // be added to the last box.
    if (output.endsWith(u'\n'))
        output.chop(1);
    QStringList boxes;
    qsizetype indent = 0;
    for (const QString& line : output.split(u'\n')) {
        if (!line.isEmpty() && !line.startsWith(u' ')) {
            boxes.append(line);
            // The text starts three characters past " | ". For example, with the caption "Import",
            // " | " sits at index 6, so the indent is 9 and a later line "         The file"
            // becomes "The file". A line without " | " gives -1 + 3, which is 2.
            indent = line.indexOf(QStringLiteral(" | ")) + 3;
        } else if (!boxes.isEmpty()) {
            // Blank lines stay blank, because mid of an empty line is empty. Lines that come
            // before the first box are dropped.
            boxes.last() += u'\n' + line.mid(indent);
        }
    }
    return boxes;
}

}  // namespace

DriverResult RunDriver(const QStringList& args, const std::function<void()>& inChild)
{
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the driver's Qt start without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    driver.setProcessEnvironment(env);
    if (inChild)
        driver.setChildProcessModifier(inChild);
    driver.start(QStringLiteral(VOLARIX_IMPORT_RUN), args);
    // A timeout of -1 waits as long as the driver runs.
    driver.waitForFinished(-1);
    DriverResult result;
    result.exitCode = driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : -1;
    // Only standard output is read. Standard error is not part of output or boxes.
    result.output = QString::fromUtf8(driver.readAllStandardOutput());
    result.boxes = Boxes(result.output);
    return result;
}

DriverPeak RunDriverForPeak(const QStringList& args)
{
    // Spawned and waited for here, not through QProcess, for the child's own
    // resource usage.
    std::vector<std::string> words{VOLARIX_IMPORT_RUN};
    for (const QString& arg : args)
        words.push_back(arg.toStdString());
    std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen"};
    // Copies the environment except any QT_QPA_PLATFORM entry, so the offscreen value is the only
    // one.
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("QT_QPA_PLATFORM=", 0) != 0)
            variables.emplace_back(*variable);
    // The char pointers point into the strings of words and variables. Those vectors must outlive
    // argv and envp and must not grow after this.
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> list;
        for (std::string& s : strings)
            list.push_back(s.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams go to /dev/null, which is why this run keeps no output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path to the driver.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    DriverPeak result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return result;
    }
    int status = 0;
    rusage usage{};
    // wait4 fills usage with the resources of this child alone.
    if (wait4(pid, &status, 0, &usage) != pid) {
        ADD_FAILURE() << "cannot wait for " << argv[0];
        return result;
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // On Linux ru_maxrss is in KiB. For example, 150000 KiB becomes 146 MiB, because the division
    // truncates.
    result.peakMiB = usage.ru_maxrss / 1024;
    return result;
}

QString Shown(QString text)
{
    // CR LF is replaced first. Otherwise each CR LF would become two breaks. For example, "a\r\rb"
    // becomes "a\n\nb".
    return text.replace("\r\n", "\n").replace('\r', '\n');
}

QString NotAnExportError(const QString& path, const QString& program)
{
    // The two CRs show as an empty line between the heading and the sentence.
    return QStringLiteral("An error occurred\r\rThe file \"%1\" is not a %2 export.").arg(path, program);
}

::testing::AssertionResult IsEngineError(const QString& text, const QString& message, const QString& reasonPart)
{
    const QString head = QStringLiteral("An error occurred\r\r") + message + u'\r';
    // The head ends with the CR after the message. The rest must hold reasonPart and no further
    // CR, so the reason is a single line. An empty reasonPart never matches. Example: with the
    // message "Cannot open", the text "An error occurred\r\rCannot open\rFile locked" passes for
    // "locked".
    if (text.startsWith(head) && !reasonPart.isEmpty() && text.mid(head.size()).contains(reasonPart)
        && !text.mid(head.size()).contains(u'\r'))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the box says \"" << Shown(text).toStdString() << "\", not \""
                                         << Shown(head).toStdString() << "\" and a reason with \""
                                         << reasonPart.toStdString() << "\"";
}

void ExpectDriverRefusesWith(const QString& catalogue, const QString& source, const QString& file,
                             const QString& error, const QString& caption, std::span<const char* const> tables)
{
    // The snapshot is taken before the run, so any change the refused import makes shows up below.
    const std::vector<Rows> before = WholeCatalogue(catalogue, tables);
    const DriverResult run = RunDriver({"--catalogue", catalogue, "--source", source, file});
    // EXPECT rather than ASSERT, so all three checks are reported even when the first fails.
    EXPECT_EQ(run.exitCode, 1);
    // Exactly one box is allowed, built the same way Boxes builds it.
    EXPECT_EQ(run.boxes, QStringList{caption + " | " + Shown(error)});
    EXPECT_EQ(WholeCatalogue(catalogue, tables), before);
}

void ExpectDriverRefuses(const QString& catalogue, const QString& source, const QString& file,
                         const QString& program, const QString& caption, std::span<const char* const> tables)
{
    // The file argument is also the path named in the error text.
    ExpectDriverRefusesWith(catalogue, source, file, NotAnExportError(file, program), caption, tables);
}
