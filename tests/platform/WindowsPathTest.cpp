#include "platform/shell/WindowsPath.h"

#include "platform/rtl/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(WindowsPath, TriesAnAbsolutePathThenTailsBelowTheSourceFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export/books");
    writeFile(src + "/Covers/a.jpg", "deep");
    writeFile(src + "/b.jpg", "flat");
    writeFile(dir.filePath("abs/c.jpg"), "absolute");
    QDir().mkpath(src + "/Data/folder.jpg");  // a folder never counts

    struct Case {
        const char* what;
        QString path;
        QString want;
    } cases[] = {
        {"absolute POSIX path as given", dir.filePath("abs/c.jpg"), dir.filePath("abs/c.jpg")},
        {"longest tail first", "C:\\Data\\Covers\\a.jpg", src + "/Covers/a.jpg"},
        {"file name alone", "D:\\Pictures\\b.jpg", src + "/b.jpg"},
        {"relative", "Covers\\a.jpg", src + "/Covers/a.jpg"},
        {"rooted without a drive", "\\Covers\\a.jpg", src + "/Covers/a.jpg"},
        {"share", "\\\\server\\share\\b.jpg", src + "/b.jpg"},
        {"folder is no file", "C:\\Data\\folder.jpg", ""},
        {"missing", "C:\\Data\\none.jpg", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocateWindowsPath(c.path, src), c.want) << c.what;

    EXPECT_EQ(ReadSourceFile("C:\\x\\Covers\\a.jpg", src), QByteArray("deep"));
}

// A path read from a source names a file inside the export's folder or an
// absolute POSIX path; nothing else the source writes reaches a file outside
// that folder, and a web address is no file at all.
TEST(WindowsPath, NothingButAnAbsolutePathLeavesTheSourceFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export/books");
    QDir().mkpath(src);
    writeFile(dir.filePath("secret/private.jpg"), "private");
    writeFile(src + "/x.jpg", "beside the source");
    const QString absoluteWithBackslashes = QString(dir.filePath("secret/private.jpg")).replace(u'/', u'\\');

    // A relative path is never looked for in the working folder.
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        const char* what;
        QString path;
    } cases[] = {
        {"climbing relative path", "..\\..\\secret\\private.jpg"},
        {"climbing drive path", "C:\\..\\..\\secret\\private.jpg"},
        {"climbing share path", "\\\\server\\share\\..\\..\\secret\\private.jpg"},
        {"climbing inside the path", "C:\\Covers\\..\\..\\..\\secret\\private.jpg"},
        {"relative to the working folder", "secret\\private.jpg"},
        {"absolute path written with backslashes", absoluteWithBackslashes},
        {"web address", "http://example.com/x.jpg"},
        {"file address", "file:///x.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocateWindowsPath(c.path, src).toStdString(), "") << c.what;
        EXPECT_THROW(ReadSourceFile(c.path, src), EFOpenError) << c.what;
    }
    QDir::setCurrent(workingFolder);
}

TEST(WindowsPath, ReadingFailsWithTheSourcesPathInTheMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    try {
        ReadSourceFile("C:\\Covers\\none.jpg", dir.path());
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.message(), "Cannot open file \"C:\\Covers\\none.jpg\". No such file or directory");
    }
    const QString big = dir.filePath("big.jpg");
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kMaxSourceFileSize + 1));  // sparse
    f.close();
    EXPECT_THROW(ReadSourceFile("big.jpg", dir.path()), EFOpenError);
}
