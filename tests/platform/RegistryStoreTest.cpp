/*
 * Exercises RegistryStore, a file-backed store of registry-style keys that hold typed string,
 * integer and binary values. The damaged-line test shows the file's layout: a bracketed key line,
 * then name=kind:data lines. The tests cover case-blind naming, survival across a reload, defaults
 * and type errors on reads, and deletes. They also check file modes, replacement of the file by a
 * new one, and a failed save that leaves the store as it was. Finally they check the redirectable
 * current-user store and writers sharing one file, first as two stores and then as two processes.
 */
#include "platform/registry/RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test gets a fresh temporary folder, so the cfg subfolder does not exist until a store
// writes and creates it.
class RegistryStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("cfg/registry.ini"); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(RegistryStoreTest, KeyAndValueNamesCompareWithoutCase)
{
    RegistryStore store(path());
    store.writeString("Software\\Lum\\Volarix\\Config", "DataFolder", "/data/volarix");
    EXPECT_EQ(store.readString("SOFTWARE\\lum\\VOLARIX\\config", "datafolder"), "/data/volarix");
    EXPECT_TRUE(store.valueExists("software\\LUM\\volarix\\Config", "DATAFOLDER"));
    EXPECT_TRUE(store.keyExists("software\\lum"));
    // Leading and trailing backslashes do not change which key is meant.
    EXPECT_TRUE(store.keyExists("\\Software\\Lum\\Volarix\\"));

    // Writing under another spelling replaces the value and keeps the first spelling.
    store.writeString("software\\lum\\volarix\\CONFIG", "DATAFOLDER", "/other");
    // Only one entry exists after the second write, and it carries the spelling of the first
    // write.
    EXPECT_EQ(store.valueNames("Software\\Lum\\Volarix\\Config"), QStringList{"DataFolder"});
    EXPECT_EQ(store.readString("Software\\Lum\\Volarix\\Config", "DataFolder"), "/other");
    // subKeyNames gives direct children only, under their stored spelling.
    EXPECT_EQ(store.subKeyNames("SOFTWARE\\LUM"), QStringList{"Volarix"});
}

TEST_F(RegistryStoreTest, TypedValuesSurviveAReload)
{
    const QByteArray bytes("\x00\x01\xFF\x7F", 4);
    // The text mixes '=', brackets, a percent sign, a CRLF line break and a non-ASCII character.
    // These collide with the name=kind:data line layout, so this value only comes back intact if
    // the store encodes them.
    const QString awkward = QString::fromUtf8("50% = half\r\nline two \xE2\x82\xAC [x]");
    {
        RegistryStore store(path());
        store.writeString("Software\\Lum\\Test", "Text", awkward);
        store.writeInteger("Software\\Lum\\Test", "Count", -42);
        store.writeBinary("Software\\Lum\\Test", "Blob", bytes);
        store.writeString("Software\\Lum\\Test", "a=b [c]", "named oddly");
        // An empty value name is a name like any other and is stored and listed.
        store.writeString("Software\\Lum\\Test", "", "default value");
        // A key with no values must still persist across the reload.
        store.createKey("Software\\Lum\\Empty");
    }
    RegistryStore again(path());
    EXPECT_EQ(again.readString("Software\\Lum\\Test", "Text"), awkward);
    EXPECT_EQ(again.readInteger("Software\\Lum\\Test", "Count"), -42);
    EXPECT_EQ(again.readBinary("Software\\Lum\\Test", "Blob"), bytes);
    EXPECT_EQ(again.readString("Software\\Lum\\Test", "a=b [c]"), "named oddly");
    EXPECT_EQ(again.readString("Software\\Lum\\Test", ""), "default value");
    EXPECT_TRUE(again.keyExists("Software\\Lum\\Empty"));
    // Value names come back in the order they were written.
    EXPECT_EQ(again.valueNames("Software\\Lum\\Test"), (QStringList{"Text", "Count", "Blob", "a=b [c]", ""}));
    // Subkeys come back sorted: Empty precedes Test although Test was created first.
    EXPECT_EQ(again.subKeyNames("Software\\Lum"), (QStringList{"Empty", "Test"}));
}

TEST_F(RegistryStoreTest, ReadsGiveDefaultsAndRefuseAnotherKind)
{
    RegistryStore store(path());
    EXPECT_EQ(store.readString("Software\\None", "X", "dflt"), "dflt");
    EXPECT_EQ(store.readInteger("Software\\None", "X", 7), 7);
    EXPECT_EQ(store.readBinary("Software\\None", "X", "b"), QByteArray("b"));
    EXPECT_FALSE(store.keyExists("Software\\None"));
    // value() is the untyped read; for a missing key or value it gives an empty optional instead
    // of a default.
    EXPECT_FALSE(store.value("Software\\None", "X").has_value());

    store.writeInteger("Software\\Lum", "Number", 5);
    try {
        // A value stored as an integer refuses to be read as a string, and the message names the
        // value.
        store.readString("Software\\Lum", "Number");
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.message(), "Invalid data type for 'Number'");
    }
    EXPECT_THROW(store.readBinary("Software\\Lum", "Number"), ERegistryException);
}

TEST_F(RegistryStoreTest, DeletesValuesAndWholeKeys)
{
    RegistryStore store(path());
    store.writeString("Software\\Lum\\A\\Config", "One", "1");
    store.writeString("Software\\Lum\\A\\Config", "Two", "2");
    store.writeString("Software\\Lum\\A\\Forms\\Main", "Left", "3");
    store.writeString("Software\\Lum\\AB", "Keep", "4");

    // Deletion matches names case-blind and reports true when something was removed.
    EXPECT_TRUE(store.deleteValue("software\\lum\\a\\config", "ONE"));
    // The value is already gone, so a second delete reports false instead of throwing.
    EXPECT_FALSE(store.deleteValue("Software\\Lum\\A\\Config", "One"));
    EXPECT_FALSE(store.deleteValue("Software\\Missing", "One"));
    EXPECT_EQ(store.valueNames("Software\\Lum\\A\\Config"), QStringList{"Two"});

    // Deleting a key removes its whole subtree, including A\Config and A\Forms\Main.
    EXPECT_TRUE(store.deleteKey("Software\\Lum\\A"));
    EXPECT_FALSE(store.keyExists("Software\\Lum\\A\\Forms\\Main"));
    EXPECT_FALSE(store.keyExists("Software\\Lum\\A"));
    EXPECT_TRUE(store.keyExists("Software\\Lum\\AB"));  // a sibling sharing the prefix stays

    // A new store reads the file afresh, which proves the delete was saved.
    RegistryStore again(path());
    EXPECT_FALSE(again.keyExists("Software\\Lum\\A"));
    EXPECT_EQ(again.readString("Software\\Lum\\AB", "Keep"), "4");
}

TEST_F(RegistryStoreTest, FileIsPrivateAndReplacedAtomically)
{
    RegistryStore store(path());
    store.writeString("Software\\Lum", "Secret", "x");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // The file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path()).absolutePath()).constData(), &st), 0);
    // The folder the store created gets owner-only access as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A rewrite puts a new file in place (a new inode), never a half-written one,
    // and leaves no temporary file behind.
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    const ino_t before = st.st_ino;
    store.writeString("Software\\Lum", "Secret", "y");
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // A different inode shows the store writes a new file and moves it into place, instead of
    // rewriting the old one.
    EXPECT_NE(st.st_ino, before);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside registry.ini.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList{"registry.ini"});
}

TEST_F(RegistryStoreTest, AFailedSaveLeavesTheStoreAsItWas)
{
    RegistryStore store(path());
    store.writeString("Software\\Lum", "Value", "old");
    // Something that is no file now stands where the store saves.
    ASSERT_TRUE(QFile::remove(path()));
    // A folder at the file's path makes every later save fail.
    ASSERT_TRUE(QDir().mkdir(path()));
    try {
        store.writeString("Software\\Lum", "Value", "new");
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        // The message names the value whose save failed.
        EXPECT_EQ(e.message(), "Failed to set data for 'Value'");
    }
    // The failed write leaves the earlier value readable.
    EXPECT_EQ(store.readString("Software\\Lum", "Value"), "old");
    // Deletes fail the same way and also leave the key in place.
    EXPECT_THROW(store.deleteKey("Software\\Lum"), ERegistryException);
    EXPECT_TRUE(store.keyExists("Software\\Lum"));
}

TEST_F(RegistryStoreTest, DamagedLinesAreSkipped)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only good=s:yes is well formed here. The other lines are a value before any key line, a line
    // without '=', an integer that does not parse, binary data the store rejects, and an unknown
    // kind letter q.
    f.write("orphan=s:x\n[Software\\Lum]\ngood=s:yes\nbad\nnum=i:notanumber\nblob=b:abc\nkind=q:1\n");
    f.close();
    RegistryStore store(path());
    EXPECT_EQ(store.valueNames("Software\\Lum"), QStringList{"good"});
    EXPECT_EQ(store.readString("Software\\Lum", "good"), "yes");
}

// currentUser() is a shared store whose file can be redirected for tests.
TEST_F(RegistryStoreTest, CurrentUserStoreCanBeRedirected)
{
    RegistryStore::setCurrentUserFile(path());
    RegistryStore::currentUser().writeString("Software\\Lum\\Volarix\\Config", "DataFolder", "/d");
    EXPECT_EQ(RegistryStore::currentUser().filePath(), path());
    EXPECT_EQ(RegistryStore(path()).readString("Software\\Lum\\Volarix\\Config", "DataFolder"), "/d");
    // An empty path goes back to defaultFilePath(), so later tests do not write into this
    // temporary folder.
    RegistryStore::setCurrentUserFile({});
    EXPECT_EQ(RegistryStore::currentUser().filePath(), RegistryStore::defaultFilePath());
}

// Each write must merge with what is on disk, not overwrite it with the store's own earlier copy.
// After Left from the first store, Top from the second and Width from the first, all three names
// are present.
TEST_F(RegistryStoreTest, TwoStoresOnOneFileKeepEachOthersWrites)
{
    const QString key = "Software\\Lum\\Volarix\\Forms\\frmMain";
    RegistryStore first(path());
    RegistryStore second(path());
    first.writeInteger(key, "Left", 10);
    second.writeInteger(key, "Top", 20);
    first.writeInteger(key, "Width", 300);

    // Each store sees what the other wrote, and so does a fresh one.
    EXPECT_EQ(first.readInteger(key, "Top"), 20);
    EXPECT_EQ(second.readInteger(key, "Width"), 300);
    RegistryStore third(path());
    EXPECT_EQ(third.valueNames(key), (QStringList{"Left", "Top", "Width"}));

    // A delete works on what is on disk, not on what the store read before.
    EXPECT_TRUE(second.deleteValue(key, "Width"));
    // Reads also go to the file, so the first store no longer sees Width after the second store
    // deleted it.
    EXPECT_FALSE(first.valueExists(key, "Width"));
    first.createKey("Software\\Lum\\Volarix\\Empty");
    EXPECT_TRUE(second.deleteKey("Software\\Lum\\Volarix\\Empty"));
    first.writeInteger(key, "Height", 200);
    // Height follows Top because Width was removed; the key Empty, deleted by the other store,
    // stays gone.
    EXPECT_EQ(RegistryStore(path()).valueNames(key), (QStringList{"Left", "Top", "Height"}));
    EXPECT_FALSE(RegistryStore(path()).keyExists("Software\\Lum\\Volarix\\Empty"));
}

namespace {

// This key is shared by the test and its writer child process.
const char* const WriterKey = "Software\\Lum\\Volarix\\Writers";
constexpr int WritesPerProcess = 150;

// Writes a value named prefix plus i, holding i, for each i from 'from' up to but not including
// 'to'.
void writeNumbered(RegistryStore& store, const QString& prefix, int from, int to)
{
    for (int i = from; i < to; ++i)
        store.writeInteger(WriterKey, prefix + QString::number(i), i);
}

}  // namespace

// Not a test of its own (so disabled): the other process of the two-process
// test, which starts this program again to run it.
TEST(RegistryWriterProcess, DISABLED_Run)
{
    // The parent sets this variable to the store's path; a normal test run leaves it unset.
    const QString path = qEnvironmentVariable("VOLARIX_REGISTRY_WRITER_PATH");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the writer process";
    RegistryStore store(path);
    writeNumbered(store, "other", 0, WritesPerProcess);
}

// Starts this same test program again as a child that runs only the disabled writer test. Both
// processes then write 150 distinct values each into one file.
TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceBothKeepTheirValues)
{
    RegistryStore store(path());
    // The key exists before either process writes, so neither starts by creating it.
    store.createKey(WriterKey);

    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOLARIX_REGISTRY_WRITER_PATH", path());
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RegistryWriterProcess.DISABLED_Run", "--gtest_also_run_disabled_tests"});
    // A timeout of -1 waits with no limit.
    ASSERT_TRUE(other.waitForStarted(-1));
    // Half at once, half once the other process has begun to write.
    writeNumbered(store, "this", 0, WritesPerProcess / 2);
    // Polls in 1 ms steps until the child has written other0 or has exited, so the second half of
    // this process's writes overlaps the child's.
    while (other.state() != QProcess::NotRunning && !RegistryStore(path()).valueExists(WriterKey, "other0"))
        other.waitForFinished(1);
    writeNumbered(store, "this", WritesPerProcess / 2, WritesPerProcess);
    if (other.state() != QProcess::NotRunning)
        other.waitForFinished(-1);
    ASSERT_EQ(other.exitStatus(), QProcess::NormalExit);
    // On failure, the child's output is printed to help explain it.
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardOutput().toStdString();

    const RegistryStore after(path());
    for (const char* prefix : {"this", "other"})
        for (int i = 0; i < WritesPerProcess; ++i)
            EXPECT_EQ(after.readInteger(WriterKey, prefix + QString::number(i), -1), i) << prefix << i;
}
