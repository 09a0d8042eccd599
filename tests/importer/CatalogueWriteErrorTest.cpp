// A catalogue the import cannot write: another program reading it while the
// import commits, or a catalogue in a folder where no journal can be made.
// The error box keeps "An error occurred", a blank line and the failed call,
// and gives the engine's own reason on the line after it, in the window and
// in the headless driver; nothing of the run stays, and Start works again
// once the catalogue can be written.
#include "foundation/LumCommonBase.h"
#include "importer/F_Readerware2.h"
#include "support/FilePermissions.h"
#include "support/ImportFormTest.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <memory>

namespace {

const char* kWrittenTables[] = {"Book", "BookCustom", "AuthorBookLink", "Person"};

const QByteArray kSource = "Title,Author,ISBN\r\nThe Dispossessed,\"Le Guin, Ursula\",\r\nSolaris,\"Lem, Stanislaw\",\r\n";

// Another program reading the catalogue: a connection of its own inside an
// open read transaction, which holds the file's shared lock until it ends.
class TReader {
public:
    explicit TReader(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_exec(db_, "BEGIN; SELECT COUNT(*) FROM Book;", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot read " + path.toStdString());
    }
    ~TReader()
    {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

private:
    sqlite3* db_ = nullptr;
};

// Whether a file can be made in the folder (and is removed again).
bool CanMakeFileIn(const QString& folder)
{
    QFile probe(folder + "/probe");
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

class CatalogueWriteError : public ImportFormTest<TfrmReaderware2> {
protected:
    std::vector<Rows> Tables()
    {
        Close();
        std::vector<Rows> tables = WholeCatalogue(catalogue.path(), kWrittenTables);
        Open();
        return tables;
    }
    // The one box of a run that failed: the caption, the error icon, the form
    // open. The caller asserts first that there is one box.
    void ExpectFailedRun(const QString& caption)
    {
        EXPECT_EQ(boxes.last().caption, caption);
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        EXPECT_TRUE(form->isVisible());
    }
};

}  // namespace

TEST_F(CatalogueWriteError, AnotherProgramReadingDuringTheCommitIsNamedAsTheReason)
{
    const QString source = WriteSource(kSource, "books.csv");
    Start(source);
    ASSERT_EQ(boxes.last().text, kSuccess);
    const std::vector<Rows> before = Tables();

    {
        TReader reader(catalogue.path());
        boxes.clear();
        Start(source);
        ASSERT_EQ(boxes.count(), 1u);
        ExpectFailedRun("Readerware v2 (2)");
        EXPECT_TRUE(IsEngineError(boxes.last().text, "DAODatabase.CommitTrans failed", "database is locked"));
    }
    EXPECT_EQ(Tables(), before);

    boxes.clear();
    form->btnStart->click();
    ASSERT_TRUE(ExpectSuccess("Readerware v2 (2)"));
    EXPECT_EQ(Count("Book"), 4);
}

TEST_F(CatalogueWriteError, ACatalogueInAFolderThatCannotBeWrittenIsNamedAsTheReason)
{
    const QString source = WriteSource(kSource, "books.csv");
    const QByteArray folder = QFile::encodeName(catalogue.folder());
    std::vector<Rows> before = Tables();
    ASSERT_EQ(chmod(folder.constData(), 0555), 0);
    {
        TFilePermissionsApply permissions;
        if (CanMakeFileIn(catalogue.folder())) {
            chmod(folder.constData(), 0700);
            GTEST_SKIP() << "this user writes into a read-only folder and cannot give that up";
        }
        Start(source);
        ASSERT_EQ(boxes.count(), 1u);
        ExpectFailedRun("Readerware v2 (1)");
        EXPECT_TRUE(IsEngineError(boxes.last().text, "DAORecordset.Update failed",
                                  "attempt to write a readonly database"));
    }
    ASSERT_EQ(chmod(folder.constData(), 0700), 0);
    EXPECT_EQ(Tables(), before);

    boxes.clear();
    form->btnStart->click();
    ASSERT_TRUE(ExpectSuccess("Readerware v2 (2)"));
    EXPECT_EQ(Count("Book"), 2);
}

// The driver prints the same box, the reason on the line after the failed call.
TEST_F(CatalogueWriteError, TheDriverPrintsTheReasonToo)
{
    const QString source = WriteSource(kSource, "books.csv");
    Close();
    const std::vector<Rows> before = WholeCatalogue(catalogue.path(), kWrittenTables);
    {
        TReader reader(catalogue.path());
        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", source});
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.boxes.size(), 1) << run.output.toStdString();
        const QString printed = run.boxes[0];
        EXPECT_TRUE(printed.startsWith("Readerware v2 (2) | An error occurred\n\nDAODatabase.CommitTrans failed\n"
                                       "Could not use '"))
            << printed.toStdString();
        EXPECT_TRUE(printed.endsWith("database is locked.")) << printed.toStdString();
    }
    EXPECT_EQ(WholeCatalogue(catalogue.path(), kWrittenTables), before);
    Open();
}
