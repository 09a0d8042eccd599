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

// Every file below from, at the same place below to.
void CopyFolder(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = to + "/" + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(file, copy)) << copy.toStdString();
    }
}

// Runs "sqlite3 database < sql" from the checkout's top folder, as the README does.
void MakeDatabase(const QString& database, const QString& sql)
{
    QProcess sqlite;
    sqlite.setWorkingDirectory(kSourceDir);
    sqlite.setStandardInputFile(sql);
    sqlite.start(QStringLiteral("sqlite3"), {database});
    ASSERT_TRUE(sqlite.waitForFinished(-1)) << "sqlite3 did not run";
    EXPECT_EQ(sqlite.exitCode(), 0);
    EXPECT_EQ(sqlite.readAllStandardError(), QByteArray());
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
        CopyFolder(kSourceDir + "/examples/" + e.Kind, folder.path());
        const QString source = folder.path() + "/" + e.Export;
        if (e.Sql) {
            QFile::remove(source);  // one made in the checkout by hand is not the SQL's
            MakeDatabase(source, kSourceDir + "/examples/" + e.Kind + "/" + e.Sql);
        }
        TempCatalogue catalogue;

        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", e.Kind, source});

        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.lines.size(), 1) << run.lines.join("\n").toStdString();
        EXPECT_TRUE(run.lines.value(0).endsWith(" | " + Shown(kSuccess))) << run.lines.value(0).toStdString();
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

}  // namespace
