#include "platform/shell/WindowsPath.h"

#include "platform/rtl/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[nodiscard]] bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A path, and the file it finds ('' for none).
struct PathCase {
    const char* what;
    QString path;
    QString want;
};

// Each path looked for alone, and all of them in turn through the one run's
// listings, as an import run looks for its covers; what is read is the file
// found, and a path that finds nothing cannot be read.
void expectEachFound(const QString& src, std::span<const PathCase> cases)
{
    FolderListings run;
    for (const PathCase& c : cases) {
        EXPECT_EQ(LocateWindowsPath(c.path, src).toStdString(), c.want.toStdString()) << c.what;
        EXPECT_EQ(LocateWindowsPath(c.path, src, run).toStdString(), c.want.toStdString()) << c.what << ", listed once";
        if (c.want.isEmpty()) {
            EXPECT_THROW(ReadSourceFile(c.path, src, run), EFOpenError) << c.what;
            continue;
        }
        QFile found(c.want);
        EXPECT_TRUE(found.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(ReadSourceFile(c.path, src, run), found.readAll()) << c.what;
    }
}

}  // namespace

TEST(WindowsPath, TriesAnAbsolutePathThenTailsBelowTheSourceFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export/books");
    ASSERT_TRUE(writeFile(src + "/Covers/a.jpg", "deep"));
    ASSERT_TRUE(writeFile(src + "/b.jpg", "flat"));
    ASSERT_TRUE(writeFile(dir.filePath("abs/c.jpg"), "absolute"));
    QDir().mkpath(src + "/Data/folder.jpg");  // a folder never counts

    const PathCase cases[] = {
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
    for (const PathCase& c : cases)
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
    ASSERT_TRUE(writeFile(dir.filePath("secret/private.jpg"), "private"));
    ASSERT_TRUE(writeFile(src + "/x.jpg", "beside the source"));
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

// A link inside the source folder counts by where it leads: out of the folder
// (links followed, the folder's own path too) it is no candidate, and the
// next tail is tried; a link to another file of the folder still counts.
TEST(WindowsPath, ALinkCountsOnlyWhenItLeadsToAFileInsideTheSourceFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export/books");
    const QString secret = dir.filePath("secret/private.jpg");
    ASSERT_TRUE(writeFile(secret, "private"));
    ASSERT_TRUE(writeFile(dir.filePath("export/books2/q.jpg"), "beside the folder"));
    ASSERT_TRUE(writeFile(src + "/x.jpg", "flat"));
    ASSERT_TRUE(writeFile(src + "/b.jpg", "inside"));
    QDir().mkpath(src + "/covers");
    const struct {
        QString target, name;
    } links[] = {
        {secret, src + "/covers/x.jpg"},                                // absolute, out
        {"../../../secret/private.jpg", src + "/covers/y.jpg"},        // relative, out
        {dir.filePath("secret"), src + "/elsewhere"},                  // a folder out
        {dir.filePath("export/books2/q.jpg"), src + "/covers/q.jpg"},  // out, into a folder named alike
        {"../b.jpg", src + "/covers/b.jpg"},                           // inside
        {"b.jpg", src + "/covers/chain.jpg"},                          // inside, through another link
        {src + "/covers/x.jpg", src + "/covers/out.jpg"},              // out, through another link
        {dir.filePath("export"), dir.filePath("alias")},               // the source folder's own path
    };
    for (const auto& link : links)
        ASSERT_TRUE(QFile::link(link.target, link.name)) << link.name.toStdString();
    const QString aliased = dir.filePath("alias/books");

    struct Case {
        const char* what;
        QString path;
        QString folder;
        QString want;
    } cases[] = {
        {"link out, the next tail found", "C:\\covers\\x.jpg", src, src + "/x.jpg"},
        {"relative link out", "covers\\y.jpg", src, ""},
        {"folder link out", "elsewhere\\private.jpg", src, ""},
        {"link into a folder whose name begins alike", "covers\\q.jpg", src, ""},
        {"link through a link out", "covers\\out.jpg", src, ""},
        {"link inside", "covers\\b.jpg", src, src + "/covers/b.jpg"},
        {"link through a link inside", "D:\\covers\\chain.jpg", src, src + "/covers/chain.jpg"},
        {"source folder reached by a link", "covers\\b.jpg", aliased, aliased + "/covers/b.jpg"},
        {"link out of a folder reached by a link", "covers\\y.jpg", aliased, ""},
        {"absolute path, taken as given", src + "/covers/x.jpg", src, src + "/covers/x.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocateWindowsPath(c.path, c.folder).toStdString(), c.want.toStdString()) << c.what;

    EXPECT_THROW(ReadSourceFile("covers\\y.jpg", src), EFOpenError);
    EXPECT_EQ(ReadSourceFile("C:\\covers\\x.jpg", src), QByteArray("flat"));
    EXPECT_EQ(ReadSourceFile("covers\\chain.jpg", aliased), QByteArray("inside"));
}

// Windows names compare without regard to letter case: a component that does
// not exist as written is matched case-blind inside the source folder, the
// name as written first, else the first match in code-unit order. What such a
// match reaches obeys the same rules as an exact path.
TEST(WindowsPath, ANameThatDiffersOnlyInLetterCaseFindsItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export/books");
    ASSERT_TRUE(writeFile(src + "/Images/ok.jpg", "ok"));
    ASSERT_TRUE(writeFile(src + "/Images/Ärger.jpg", "umlaut"));
    ASSERT_TRUE(writeFile(src + "/dup/dup.jpg", "lower"));
    ASSERT_TRUE(writeFile(src + "/dup/DUP.jpg", "upper"));
    ASSERT_TRUE(writeFile(src + "/dup/Dup.jpg", "mixed"));
    ASSERT_TRUE(writeFile(src + "/X.jpg", "flat"));
    ASSERT_TRUE(writeFile(dir.filePath("secret/private.jpg"), "private"));
    ASSERT_TRUE(writeFile(dir.filePath("abs/c.jpg"), "absolute"));
    QDir().mkpath(src + "/Images/Folder.jpg");
    ASSERT_TRUE(QFile::link(dir.filePath("secret/private.jpg"), src + "/Images/x.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath("secret/private.jpg"), src + "/Images/y.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath("secret"), src + "/elsewhere"));
    ASSERT_TRUE(QFile::link("ok.jpg", src + "/Images/inside.jpg"));
    ASSERT_TRUE(QFile::link(".", src + "/self"));

    const PathCase cases[] = {
        {"exact", "C:\\Collector\\Images\\ok.jpg", src + "/Images/ok.jpg"},
        {"file in another case", "C:\\Collector\\Images\\OK.JPG", src + "/Images/ok.jpg"},
        {"folder in another case", "C:\\Collector\\IMAGES\\ok.jpg", src + "/Images/ok.jpg"},
        {"both in another case", "C:\\Collector\\IMAGES\\OK.JPG", src + "/Images/ok.jpg"},
        {"relative", "images\\Ok.Jpg", src + "/Images/ok.jpg"},
        {"letters beyond ASCII", "C:\\images\\ärger.JPG", src + "/Images/Ärger.jpg"},
        {"several matches, the name as written", "C:\\dup\\Dup.jpg", src + "/dup/Dup.jpg"},
        {"several matches, the first in code-unit order", "C:\\DUP\\dUP.JPG", src + "/dup/DUP.jpg"},
        {"link inside", "IMAGES\\INSIDE.JPG", src + "/Images/inside.jpg"},
        {"\".\" components", "C:\\.\\IMAGES\\.\\OK.JPG", src + "/Images/ok.jpg"},
        {"through a link to the source folder", "C:\\Self\\images\\OK.jpg", src + "/self/Images/ok.jpg"},
        {"link out, the next tail found", "C:\\images\\x.JPG", src + "/X.jpg"},
        {"link out", "images\\Y.JPG", ""},
        {"folder link out", "C:\\ELSEWHERE\\private.jpg", ""},
        {"folder is no file", "C:\\images\\folder.JPG", ""},
        {"climbing", "C:\\Images\\..\\..\\..\\SECRET\\PRIVATE.JPG", ""},
        {"climbing to a folder in another case", "..\\..\\SECRET\\private.jpg", ""},
        {"absolute POSIX path as given", dir.filePath("abs/c.jpg"), dir.filePath("abs/c.jpg")},
        {"absolute POSIX path in another case", dir.filePath("ABS/c.jpg"), ""},
        {"no match", "C:\\Images\\none.jpg", ""},
    };
    expectEachFound(src, cases);

    EXPECT_EQ(ReadSourceFile("C:\\Collector\\IMAGES\\OK.JPG", src), QByteArray("ok"));
}

// A match Find handed out stays as it was while the listings grow after it:
// names looked for in its folder, and the folders and files they reach.
TEST(WindowsPath, AMatchFoundStaysAsTheListingsGrow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export");
    ASSERT_TRUE(writeFile(src + "/Images/ok.jpg", "x"));
    constexpr int kFolders = 300;
    for (int i = 0; i < kFolders; ++i)
        ASSERT_TRUE(writeFile(src + QStringLiteral("/folder%1/x.png").arg(i), "x"));
    FolderListings run;
    const FolderListings::Entry root = run.Folder(src);
    ASSERT_NE(root, FolderListings::kNone);
    const FolderListings::Match& images = run.Find(root, "IMAGES.", true);
    ASSERT_NE(images.entry, FolderListings::kNone);
    const FolderListings::Match before = images;
    for (int i = 0; i < kFolders; ++i) {
        const FolderListings::Match& folder = run.Find(root, QStringLiteral("FOLDER%1").arg(i), true);
        ASSERT_NE(folder.entry, FolderListings::kNone) << i;
        EXPECT_TRUE(run.IsFile(run.Find(folder.entry, "X.PNG", true).entry)) << i;
    }
    EXPECT_EQ(images.entry, before.entry);
    EXPECT_EQ(images.name.toStdString(), "Images");
    EXPECT_EQ(images.nameLength, 6);
    EXPECT_FALSE(images.asWritten);
    EXPECT_TRUE(images.listed);
    EXPECT_EQ(&run.Find(root, "IMAGES.", true), &images);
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

// Windows takes no path longer than 32,767 characters, so no export names a
// file by one: such a path is refused, even where its tails name a file.
TEST(WindowsPath, APathLongerThanWindowsTakesNamesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath("x.png"), "cover"));
    const QString longest = QString("A\\").repeated((kMaxWindowsPath - 5) / 2) + "X.PNG";
    ASSERT_EQ(longest.size(), kMaxWindowsPath);

    EXPECT_EQ(LocateWindowsPath(longest, dir.path()).toStdString(), dir.filePath("x.png").toStdString());
    EXPECT_EQ(LocateWindowsPath("\\" + longest, dir.path()).toStdString(), "");
    EXPECT_THROW(ReadSourceFile("\\" + longest, dir.path()), EFOpenError);
}

// A long path in a deep folder tree: each tail walks the tree as far as its
// names match, and the longest tail that reaches a file wins, letter case
// aside, whether the folders were looked up before or not.
TEST(WindowsPath, ALongPathInADeepTreeFindsItsLongestTail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.path();
    ASSERT_TRUE(QDir().mkpath(src + QString("/a").repeated(1000)));
    const QString inside = src + QString("/a").repeated(300) + "/x.png";
    ASSERT_TRUE(writeFile(inside, "deep"));
    ASSERT_TRUE(writeFile(src + "/x.png", "flat"));
    ASSERT_TRUE(writeFile(src + "/y.png", "flat"));

    const auto windowsPath = [](int folders, const QString& name) { return QString("A\\").repeated(folders) + name; };
    const PathCase cases[] = {
        {"as deep as the file", windowsPath(300, "X.PNG"), inside},
        {"deeper than the tree", windowsPath(1500, "X.PNG"), inside},
        {"deeper than the file, not the tree", windowsPath(600, "X.PNG"), inside},
        {"shallower than the file", windowsPath(200, "Y.PNG"), src + "/y.png"},
        {"no such file", windowsPath(300, "Z.PNG"), ""},
    };
    expectEachFound(src, cases);
}

// A link back to its own folder lets a path repeat it any number of times;
// what is found is a path the system opens (not too long, not crossing too
// many links), the longest such tail.
TEST(WindowsPath, WhatIsFoundThroughLinksCanBeOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.path();
    ASSERT_TRUE(writeFile(src + "/x.png", "flat"));
    ASSERT_TRUE(QFile::link(".", src + "/self"));

    EXPECT_EQ(LocateWindowsPath("C:\\self\\self\\X.PNG", src).toStdString(), (src + "/self/self/x.png").toStdString());
    for (const QString& path : {"C:\\" + QString("self\\").repeated(2000) + "X.PNG", QString("SELF\\").repeated(30) + "x.png"}) {
        const QString found = LocateWindowsPath(path, src);
        EXPECT_TRUE(found.startsWith(src + "/self/self/self/")) << found.size();
        QFile file(found);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << found.size() << " " << file.errorString().toStdString();
        EXPECT_EQ(file.readAll(), QByteArray("flat"));
        EXPECT_EQ(ReadSourceFile(path, src), QByteArray("flat"));
    }
}

// The system follows at most 40 links while it opens one path. Through a
// link to its own folder, named any number of times, what is found is the
// longest tail it opens: one that names the link 40 times, or 20 times when
// each name is a link to that link (two to follow for each).
TEST(WindowsPath, ThroughALinkToItsOwnFolderTheLongestTailTheSystemOpensIsFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = QFileInfo(dir.path()).canonicalFilePath();  // no link of its own on the way
    ASSERT_TRUE(writeFile(src + "/x.png", "flat"));
    ASSERT_TRUE(QFile::link(".", src + "/A"));
    ASSERT_TRUE(QFile::link("A", src + "/B"));

    struct Case {
        const char* what;
        QString written;  // each component of the path
        QString held;     // the link's name in the folder
        int times;        // in the path found
    } cases[] = {
        {"a link to its folder", "A", "A", 40},
        {"the link in another case", "a", "A", 40},
        {"the link with a trailing dot", "A.", "A", 40},
        {"a link to that link", "B", "B", 20},
    };
    FolderListings run;
    for (const Case& c : cases) {
        const QString path = "C:\\" + QString(c.written + "\\").repeated(2000) + "X.PNG";
        const QString want = src + QString("/" + c.held).repeated(c.times) + "/x.png";
        EXPECT_EQ(LocateWindowsPath(path, src).toStdString(), want.toStdString()) << c.what;
        EXPECT_EQ(LocateWindowsPath(path, src, run).toStdString(), want.toStdString()) << c.what << ", listed once";
        EXPECT_EQ(ReadSourceFile(path, src, run), QByteArray("flat")) << c.what;
    }
}

// Windows drops trailing dots and blanks from the name of every component, so
// an export made there may name "x.jpg." or "Covers \x.jpg" for Covers/x.jpg:
// such a name finds what Windows opens, letter case aside. A name that exists
// as written here is taken as it is. A component of dots and blanks alone
// names the folder it stands in, and ".." still never climbs; what a dotted
// name reaches obeys the same rules as an exact one.
TEST(WindowsPath, TrailingDotsAndBlanksAreDroppedAsWindowsDropsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export");
    const QString x = src + "/Covers/x.jpg";
    ASSERT_TRUE(writeFile(x, "x"));
    ASSERT_TRUE(writeFile(src + "/Covers/y.jpg", "y"));
    ASSERT_TRUE(writeFile(src + "/Covers/y.jpg.", "y with a dot"));  // a name only this system holds
    ASSERT_TRUE(writeFile(src + "/Dotted./z.jpg", "z"));
    ASSERT_TRUE(writeFile(src + "/flat.jpg", "flat"));
    ASSERT_TRUE(writeFile(dir.filePath("secret/private.jpg"), "private"));
    ASSERT_TRUE(QFile::link(dir.filePath("secret/private.jpg"), src + "/Covers/out.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath("secret"), src + "/Elsewhere"));

    const PathCase cases[] = {
        {"a trailing dot", "C:\\Covers\\x.jpg.", x},
        {"a trailing blank", "C:\\Covers\\x.jpg ", x},
        {"dots and blanks", "C:\\Covers\\x.jpg. .. ", x},
        {"in another case", "C:\\COVERS\\X.JPG.", x},
        {"on a folder", "C:\\Covers.\\x.jpg", x},
        {"on a folder and the file, another case", "covers \\X.jpg . ", x},
        {"the file's name alone", "D:\\Pictures\\flat.jpg..", src + "/flat.jpg"},
        {"a name as written first", "C:\\Covers\\y.jpg.", src + "/Covers/y.jpg."},
        {"a folder's name as written", "C:\\Dotted.\\z.jpg", src + "/Dotted./z.jpg"},
        {"dots alone", "C:\\Covers\\...\\x.jpg", x},
        {"a blank alone", "C:\\Covers\\ \\x.jpg", x},
        {"\".\" with a blank", "C:\\. \\Covers\\x.jpg", x},
        {"\"..\" never climbs", "C:\\Covers\\..\\..\\secret\\private.jpg.", ""},
        {"\"..\" with a blank never climbs", "C:\\Covers\\.. \\.. \\secret\\private.jpg", ""},
        {"a link out", "C:\\Covers\\out.jpg.", ""},
        {"a folder link out", "C:\\Elsewhere.\\private.jpg", ""},
        {"only dots", "C:\\Covers\\..", ""},
    };
    expectEachFound(src, cases);
    EXPECT_EQ(ReadSourceFile("C:\\COVERS \\X.JPG. ", src), QByteArray("x"));
    EXPECT_EQ(ReadSourceFile("C:\\Covers\\y.jpg.", src), QByteArray("y with a dot"));
}

// File names on this system are bytes: a name that is not UTF-8 never stands
// for another. Beside a name of one byte that is not UTF-8 (which a lax
// decoding reads as U+FFFD) a link named U+FFFD is still the link it is, and
// leads nowhere outside the source folder; a real file named U+FFFD is found.
TEST(WindowsPath, ALinkNamedTheReplacementCharacterBesideNamesThatAreNotUtf8LeadsNowhereOutside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export");
    ASSERT_TRUE(writeFile(dir.filePath("secret/X.JPG"), "private"));
    ASSERT_TRUE(writeFile(dir.filePath("secret/private.jpg"), "private"));
    ASSERT_TRUE(writeFile(src + "/Valid/\uFFFD.jpg", "replacement"));
    QDir().mkpath(src + "/Images");
    const QByteArray local = QFile::encodeName(src);
    // The temporary folder removes only the names it can decode: these go
    // by their bytes, however the test ends.
    struct RemovedByBytes {
        QByteArray folder;
        ~RemovedByBytes()
        {
            for (int byte = 0x80; byte <= 0xFF; ++byte) {
                const QByteArray name(1, char(byte));
                ::unlink((folder + "/Images/" + name + ".jpg").constData());
                ::rmdir((folder + '/' + name).constData());
            }
        }
    } removed{local};
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const QByteArray name(1, char(byte));
        ASSERT_EQ(::mkdir((local + '/' + name).constData(), 0700), 0);
        const int fd = ::open((local + "/Images/" + name + ".jpg").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Made last, so that a listing in creation order does not end with them.
    ASSERT_TRUE(QFile::link(dir.filePath("secret/private.jpg"), src + "/Images/\uFFFD.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath("secret"), src + "/\uFFFD"));

    const PathCase cases[] = {
        {"link to a file outside", "C:\\Images\\\uFFFD.jpg", ""},
        {"link to a file outside, another case", "C:\\IMAGES\\\uFFFD.JPG", ""},
        {"link to a folder outside", "C:\\\uFFFD\\X.JPG", ""},
        {"link to a folder outside, another case", "C:\\\uFFFD\\x.jpg", ""},
        {"a real file of that name", "C:\\VALID\\\uFFFD.JPG", src + "/Valid/\uFFFD.jpg"},
    };
    expectEachFound(src, cases);
    EXPECT_EQ(ReadSourceFile("C:\\VALID\\\uFFFD.JPG", src), QByteArray("replacement"));
}

// A run lists a folder once. When the folder is swapped during the run for a
// link to a folder outside, or for another folder, a later cover in it is not
// read through what took its place.
TEST(WindowsPath, AFolderSwappedDuringARunIsNotReadThrough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("export");
    ASSERT_TRUE(writeFile(src + "/Images/a.jpg", "a"));
    ASSERT_TRUE(writeFile(src + "/Images/b.jpg", "b"));
    ASSERT_TRUE(writeFile(dir.filePath("outside/a.jpg"), "outside a"));
    ASSERT_TRUE(writeFile(dir.filePath("outside/b.jpg"), "outside b"));
    constexpr int kOthers = 20;
    for (int i = 0; i < kOthers; ++i)
        ASSERT_TRUE(writeFile(src + QString("/f%1/x.jpg").arg(i), "x"));

    const auto toLink = [&] { return QFile::link(dir.filePath("outside"), src + "/Images"); };
    const auto toFolder = [&] { return QFile::rename(dir.filePath("outside"), src + "/Images"); };
    struct Case {
        const char* what;
        std::function<bool()> swap;  // false when it could not be made
        // Folders listed between the swap and the cover, so that none of
        // those opened before is still at hand.
        int foldersBetween;
    } cases[] = {
        {"a link", toLink, 0},
        {"a link, other folders listed between", toLink, kOthers},
        {"another folder", toFolder, 0},
        {"another folder, other folders listed between", toFolder, kOthers},
    };
    for (const Case& c : cases) {
        FolderListings run;
        EXPECT_EQ(ReadSourceFile("C:\\Images\\a.jpg", src, run), QByteArray("a")) << c.what;
        ASSERT_TRUE(QFile::rename(src + "/Images", dir.filePath("moved")));
        ASSERT_TRUE(c.swap()) << c.what;
        for (int i = 0; i < c.foldersBetween; ++i)
            EXPECT_EQ(ReadSourceFile(QString("C:\\F%1\\X.JPG").arg(i), src, run), QByteArray("x")) << c.what;
        EXPECT_EQ(LocateWindowsPath("C:\\Images\\b.jpg", src, run).toStdString(), "") << c.what;
        EXPECT_THROW(ReadSourceFile("C:\\Images\\b.jpg", src, run), EFOpenError) << c.what;
        EXPECT_THROW(ReadSourceFile("C:\\Images\\a.jpg", src, run), EFOpenError) << c.what;

        // Back as it was for the next case.
        const QFileInfo swapped(src + "/Images");
        if (swapped.isSymLink())
            ASSERT_TRUE(QFile::remove(src + "/Images"));
        else
            ASSERT_TRUE(QFile::rename(src + "/Images", dir.filePath("outside")));
        ASSERT_TRUE(QFile::rename(dir.filePath("moved"), src + "/Images"));
    }
}
