// The examples a newcomer tries first (examples/, one folder per source):
// each, copied out as a user would copy an export with its pictures, imports
// through the headless driver with no message but the success one, every
// book with its title and author, every cover stored with its thumbnail.
// The database sources are made from their SQL by the sqlite3 tool, as the
// README says.
#include "support/CatalogueFile.h"
#include "support/ImportTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(VOLARIX_SOURCE_DIR);

struct TExample {
    const char* Kind;    // the driver's source kind, and the example's folder below examples/
    const char* Export;  // the file to choose, in that folder
    const char* Sql;     // for a database source: the SQL that makes Export, else null
    int Pictures;        // BookImage rows that hold a picture
    int Thumbnails;      // of which with a thumbnail
};

const TExample kExamples[] = {
    {"readerware", "books.csv", nullptr, 3, 3},
    {"homebase", "books.txt", nullptr, 0, 0},
    {"librarything", "books.csv", nullptr, 0, 0},
    {"bookcollector", "books.xml", nullptr, 4, 3},
    {"booklibrary", "books.bkd", "books.sql", 3, 3},
    {"allmybooks", "books.amb", "books.sql", 3, 3},
};

// Every file below from, at the same place below to; fails at the first file
// that cannot be copied.
testing::AssertionResult CopyFolder(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = to + "/" + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        if (!QFile::copy(file, copy))
            return testing::AssertionFailure() << "cannot copy to " << copy.toStdString();
    }
    return testing::AssertionSuccess();
}

// A run of "sqlite3 database < sql" from the checkout's top folder, as the
// README has it: its exit code (-1 when it did not run) and what it wrote on
// stderr.
struct TSqliteRun {
    int ExitCode;
    QByteArray Errors;
};

TSqliteRun RunSqlite(const QString& database, const QString& sql)
{
    QProcess sqlite;
    sqlite.setWorkingDirectory(kSourceDir);
    sqlite.setStandardInputFile(sql);
    sqlite.start(QStringLiteral("sqlite3"), {database});
    if (!sqlite.waitForFinished(-1) || sqlite.exitStatus() != QProcess::NormalExit)
        return {-1, sqlite.errorString().toUtf8()};
    return {sqlite.exitCode(), sqlite.readAllStandardError()};
}

int Count(const QString& catalogue, const QString& sql)
{
    return Query(catalogue, sql).at(0).at(0).toInt();
}

TEST(Examples, EachImportsWithOnlyTheSuccessMessage)
{
    for (const TExample& e : kExamples) {
        SCOPED_TRACE(e.Kind);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(CopyFolder(kSourceDir + "/examples/" + e.Kind, folder.path()));
        const QString source = folder.path() + "/" + e.Export;
        if (e.Sql) {
            QFile::remove(source);  // one made in the checkout by hand is not the SQL's
            const TSqliteRun made = RunSqlite(source, kSourceDir + "/examples/" + e.Kind + "/" + e.Sql);
            ASSERT_EQ(made.ExitCode, 0) << made.Errors.toStdString();
            EXPECT_EQ(made.Errors, QByteArray());
        }
        TempCatalogue catalogue;

        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", e.Kind, source});

        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.boxes.size(), 1) << run.boxes.join("\n").toStdString();
        EXPECT_TRUE(run.boxes.value(0).endsWith(" | " + Shown(kSuccess))) << run.boxes.value(0).toStdString();
        EXPECT_EQ(Count(catalogue.path(), "SELECT COUNT(*) FROM Book"), 3);
        EXPECT_EQ(Count(catalogue.path(), "SELECT COUNT(*) FROM Book WHERE Title IS NULL OR Title = ''"), 0);
        EXPECT_EQ(Count(catalogue.path(), "SELECT COUNT(*) FROM Book b WHERE NOT EXISTS (SELECT * FROM "
                                          "AuthorBookLink a INNER JOIN Person p ON p.PersonID = a.PersonID WHERE "
                                          "a.BookID = b.BookID AND p.Name <> '')"),
                  0);
        EXPECT_EQ(Count(catalogue.path(), "SELECT COUNT(*) FROM AuthorBookLink WHERE PersonID = -1"), 0);
        EXPECT_EQ(Count(catalogue.path(), "SELECT COUNT(*) FROM BookImage WHERE Image IS NULL"), 0);
        EXPECT_EQ(Count(catalogue.path(), "SELECT COUNT(*) FROM BookImage"), e.Pictures);
        EXPECT_EQ(Count(catalogue.path(), "SELECT COUNT(*) FROM BookImage WHERE ImageThumbnail IS NOT NULL"),
                  e.Thumbnails);
    }
}

// A database example is made once: its command run again on the file fails
// at the first table already there and leaves the file as it was, so that the
// import still brings each book once.
TEST(Examples, MakingADatabaseExampleAgainFailsAndAddsNothing)
{
    for (const TExample& e : kExamples) {
        if (!e.Sql)
            continue;
        SCOPED_TRACE(e.Kind);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString source = folder.filePath(e.Export);
        const QString sql = kSourceDir + "/examples/" + e.Kind + "/" + e.Sql;
        ASSERT_EQ(RunSqlite(source, sql).ExitCode, 0);
        const QByteArray made = ReadFile(source);

        const TSqliteRun again = RunSqlite(source, sql);

        EXPECT_NE(again.ExitCode, 0);
        EXPECT_TRUE(again.Errors.contains("already exists")) << again.Errors.toStdString();
        EXPECT_EQ(ReadFile(source), made);
    }
}

// The driver prints a box as the window shows it: "caption | text", each
// later line of the text indented under its first and its empty lines empty.
TEST(Examples, TheDriverPrintsEachMessageWithItsLineBreaks)
{
    const QString readerware = kSourceDir + "/examples/readerware/books.csv";
    struct Case {
        const char* Kind;
        int ExitCode;
        QString Printed;
    } cases[] = {
        {"readerware", 0,
         "Readerware v2 (3) | Data import completed successfully.\n"
         "\n"
         "                    You can now open the database in Volarix.\n"},
        {"homebase", 1,
         "HomeBase v2.3 | An error occurred\n"
         "\n"
         "                The file \"" + readerware + "\" is not a HomeBase export.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        TempCatalogue catalogue;

        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", c.Kind, readerware});

        EXPECT_EQ(run.exitCode, c.ExitCode);
        EXPECT_EQ(run.output.toStdString(), c.Printed.toStdString());
    }
}

}  // namespace
