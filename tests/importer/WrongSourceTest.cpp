// A file of one kind given to the import of another: every example under
// examples/ to every import kind but its own. Each such run is refused with
// an error and leaves the catalogue, which holds an earlier import, byte for
// byte as it was; the Readerware import says the file is not its export.
#include "support/CatalogueFile.h"
#include "support/ImportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(VOLARIX_SOURCE_DIR);

// The driver's source kind, the example's folder below examples/ and its file.
struct TExampleFile {
    const char* Kind;
    const char* Export;
    const char* Sql;  // for a database source: the SQL it is made from, else null
};

const TExampleFile kExampleFiles[] = {
    {"readerware", "books.csv", nullptr},
    {"homebase", "books.txt", nullptr},
    {"librarything", "books.csv", nullptr},
    {"bookcollector", "books.xml", nullptr},
    {"booklibrary", "books.bkd", "books.sql"},
    {"allmybooks", "books.amb", "books.sql"},
};

// Every table an import may write.
const char* kAllTables[] = {"Book", "BookCustom", "AuthorBookLink", "BookImage", "KeywordBookLink", "GenreLink",
                            "CreditBookLink", "Person", "Publisher", "Binding", "PersonalRating", "Condition",
                            "Genre", "AcquiredFrom", "Location", "Series", "Keyword", "CreditRole", "AuthorRole"};

// The example's export at folder/<kind>.<extension>: a copy of the text
// file, or the database the sqlite3 tool makes of its SQL, run from the
// checkout's top folder as the README runs it. Empty when it cannot be made.
QString ExampleExport(const TExampleFile& example, const QDir& folder)
{
    const QString from = kSourceDir + "/examples/" + example.Kind + "/";
    const QString to = folder.filePath(QString(example.Kind) + "-" + example.Export);
    if (!example.Sql)
        return QFile::copy(from + example.Export, to) ? to : QString();
    QProcess sqlite3;
    sqlite3.setWorkingDirectory(kSourceDir);
    sqlite3.setStandardInputFile(from + example.Sql);
    sqlite3.start(QStringLiteral("sqlite3"), {"-bail", to});
    const bool made = sqlite3.waitForFinished(-1) && sqlite3.exitStatus() == QProcess::NormalExit
        && sqlite3.exitCode() == 0;
    return made ? to : QString();
}

}  // namespace

TEST(WrongSource, EveryExampleGivenToAnotherImportIsRefusedAndChangesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QList<QString> exports;
    for (const TExampleFile& example : kExampleFiles) {
        exports.append(ExampleExport(example, QDir(folder.path())));
        ASSERT_FALSE(exports.last().isEmpty()) << example.Kind;
    }
    TempCatalogue catalogue;
    ASSERT_EQ(RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", exports[0]}).exitCode, 0);
    const QByteArray before = ReadFile(catalogue.path());
    const std::vector<Rows> rowsBefore = WholeCatalogue(catalogue.path(), kAllTables);
    ASSERT_FALSE(before.isEmpty());

    for (qsizetype e = 0; e < exports.size(); ++e) {
        for (const TExampleFile& import : kExampleFiles) {
            if (&import == &kExampleFiles[e])
                continue;
            SCOPED_TRACE(std::string(kExampleFiles[e].Kind) + " example given to the " + import.Kind + " import");
            const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", import.Kind, exports[e]});
            EXPECT_EQ(run.exitCode, 1);
            ASSERT_EQ(run.boxes.size(), 1) << run.output.toStdString();
            const QString message = run.boxes[0].mid(run.boxes[0].indexOf(" | ") + 3);
            EXPECT_TRUE(message.startsWith(Shown("An error occurred\r\r"))) << message.toStdString();
            if (QLatin1String(import.Kind) == QLatin1String("readerware")) {
                EXPECT_EQ(message, Shown(NotAnExportError(exports[e], "Readerware")));
            }
            EXPECT_EQ(ReadFile(catalogue.path()), before);
            EXPECT_EQ(WholeCatalogue(catalogue.path(), kAllTables), rowsBefore);
        }
    }
}
