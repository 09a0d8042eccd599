// An import on a catalogue whose disk fills up: the engine fails, SQLite has
// already rolled the transaction back, and the form's own rollback comes
// after it with nothing left to undo. The user must see the import's error, the form must stay open,
// the catalogue with its journal must be as before the run, and Start must
// work again once there is room.
#include "support/SetupFailure.h"
#include "foundation/LumCommonBase.h"
#include "importer/F_Readerware2.h"
#include "platform/jet/Jet.h"
#include "support/ImportFormTest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <memory>
#include <optional>

namespace {

// How the disk runs out of room: a small tmpfs mounted over a folder, where
// the catalogue and its journal live on a real file system that fills up
// (possible where the test may mount, as root); or the engine's page limit,
// under which SQLite fails a write with the same disk-full error and ends the
// transaction the same way (possible everywhere).
enum class TDiskKind { Tmpfs, PageLimit };

// A disk with little room beyond the catalogue on it.
class SmallDisk {
public:
    // The disk holds a copy of the catalogue file and room for a few pages more.
    SmallDisk(TDiskKind kind, const QString& folder, const QString& catalogue) : kind_(kind), folder_(folder)
    {
        QDir().mkpath(folder);
        if (kind == TDiskKind::Tmpfs) {
            const qint64 room = QFileInfo(catalogue).size() + 256 * 1024;
            const QByteArray options = "size=" + QByteArray::number(room / 1024) + "k,mode=0700";
            mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                               options.constData()) == 0;
        }
        EXPECT_TRUE(QFile::copy(catalogue, CataloguePath()));
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // False when a tmpfs was asked for and cannot be mounted here.
    bool Ready() const { return kind_ == TDiskKind::PageLimit || mounted_; }
    QString CataloguePath() const { return folder_ + "/catalogue.mdb"; }
    QString JournalPath() const { return CataloguePath() + "-journal"; }

    // No room left: the tmpfs fills by itself as the import writes; the
    // page limit is set to the file's size.
    void Fill(DAODatabase& db)
    {
        if (kind_ == TDiskKind::PageLimit)
            pageLimit_ = engineOf(db).setPageLimitForTesting(1);
    }
    // Room again.
    void Free(DAODatabase& db)
    {
        if (kind_ == TDiskKind::Tmpfs)
            Require(::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_REMOUNT, "size=64m") == 0,
                    "cannot make room on the tmpfs");
        else
            engineOf(db).setPageLimitForTesting(*pageLimit_);
    }

private:
    static jet::Database& engineOf(DAODatabase& db) { return dynamic_cast<jet::Database&>(*db.Intf); }

    TDiskKind kind_;
    QString folder_;
    bool mounted_ = false;
    std::optional<std::int64_t> pageLimit_;
};

class FullDiskForm : public ImportFormTest<TfrmReaderware2>, public ::testing::WithParamInterface<TDiskKind> {
protected:
    void SetUp() override
    {
        disk = std::make_unique<SmallDisk>(GetParam(), dir.filePath("disk"), catalogue.path());
        if (!disk->Ready())
            GTEST_SKIP() << "no tmpfs can be mounted here; the page limit stands in for it";
        ImportFormTest::SetUp();
    }
    void TearDown() override
    {
        if (disk->Ready())
            ImportFormTest::TearDown();
        disk.reset();
    }
    void Open() override { OpenTarget(*engine, disk->CataloguePath()); }

    std::unique_ptr<SmallDisk> disk;
};

// Books with long notes, far more than the disk has room for.
QByteArray BooksWithLongNotes(int count)
{
    QByteArray csv = "Title,Author,ISBN\r\n";
    for (int i = 1; i <= count; ++i)
        csv += "Book " + QByteArray::number(i) + QByteArray(17, ',') + QByteArray(20000, char('a' + i % 26)) + "\r\n";
    return csv;
}

const char* kWrittenTables[] = {"Book", "BookCustom", "AuthorBookLink", "KeywordBookLink", "Person", "Keyword"};

}  // namespace

TEST_P(FullDiskForm, TheImportsErrorIsShownAndStartWorksAgainOnceThereIsRoom)
{
    Start(WriteSource("Title,Author,ISBN\r\nEarlier book,\"Le Guin, Ursula\"\r\n", "earlier.csv"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    Close();
    const std::vector<Rows> before = WholeCatalogue(disk->CataloguePath(), kWrittenTables);
    Open();

    boxes.clear();
    disk->Fill(*database);
    Start(WriteSource(BooksWithLongNotes(100), "source.csv"));
    ASSERT_EQ(boxes.count(), 1u);
    const QString shown = boxes.last().text;
    // The failed call, and on the next line the engine's reason.
    const QStringList lines = shown.split(u'\r');
    ASSERT_EQ(lines.size(), 4) << shown.toStdString();
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"An error occurred", ""})) << shown.toStdString();
    EXPECT_TRUE(lines[2].startsWith("DAO") && lines[2].endsWith(" failed")) << shown.toStdString();
    EXPECT_TRUE(lines[3].contains("database or disk is full")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Rollback")) << shown.toStdString();
    EXPECT_TRUE(boxes.last().caption.startsWith("Readerware v2 ("));
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    EXPECT_TRUE(form->isVisible());

    // The catalogue and its journal as the disk holds them now: opened
    // elsewhere, they are the catalogue before the run.
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const QString copied = copy.filePath("catalogue.mdb");
    ASSERT_TRUE(QFile::copy(disk->CataloguePath(), copied));
    if (QFile::exists(disk->JournalPath())) {
        ASSERT_TRUE(QFile::copy(disk->JournalPath(), copied + "-journal"));
    }
    EXPECT_EQ(WholeCatalogue(copied, kWrittenTables), before);

    boxes.clear();
    disk->Free(*database);
    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("Readerware v2 (100)"));
    EXPECT_EQ(Count("Book"), 101);
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskForm, ::testing::Values(TDiskKind::Tmpfs, TDiskKind::PageLimit),
                         [](const ::testing::TestParamInfo<TDiskKind>& info) {
                             return info.param == TDiskKind::Tmpfs ? "Tmpfs" : "PageLimit";
                         });
