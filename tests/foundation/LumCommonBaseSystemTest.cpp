/*
 * System-level tests for the shared helpers: GUID strings, in-place zlib decompression of a stream
 * and its size limit, the fixed text scrambler, RC4 decryption of base64 text, registry value
 * deletion, file and folder checks on Linux paths, command-line splitting and program starting,
 * fonts and shell folders. The helpers above build zlib and gzip data with zlib itself, including
 * a large run of zeros made piece by piece. Registry, shell folders and format settings are
 * global, so each test that changes them sets them back at its end. Message boxes and shell calls
 * are caught by recorders instead of being shown or run.
 */
#include "foundation/LumCommonBase.h"
#include "foundation/W7TaskBar.h"

#include "platform/registry/RegistryStore.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/ShellFolders.h"
#include "support/MessageBoxRecorder.h"
#include "support/ShellExecuteRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// compressBound gives the largest size compress can produce, so the buffer is big enough; compress
// then writes the real size back into size, and the buffer is cut to it.
QByteArray zlibCompress(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                       uLong(data.size())),
              Z_OK);
    out.resize(qsizetype(size));
    return out;
}

QByteArray gzipCompress(const QByteArray& data)
{
    z_stream z{};
    // Window bits of 15 + 16 make deflate write a gzip header and trailer instead of a zlib one,
    // which gives a compressed stream DecompressStream must refuse.
    EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound plus a small margin holds the whole output, so a single deflate call with
    // Z_FINISH is enough.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size())) + 32), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// Zeros compressed piece by piece, so no huge input is held in memory.
QByteArray zlibOfZeros(qint64 count)
{
    z_stream z{};
    // Level 1 keeps compressing hundreds of MiB of zeros quick.
    EXPECT_EQ(deflateInit(&z, 1), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    qint64 left = count;
    int flush = Z_NO_FLUSH;
    // The outer loop feeds the zeros 1 MiB at a time and asks for Z_FINISH with the last piece;
    // the inner loop calls deflate again while it fills the 64 KiB output buffer completely, since
    // a full buffer may mean more output is waiting. For a count of 0 the first round is already
    // the finishing one, with no input.
    do {
        const qint64 take = std::min<qint64>(left, zeros.size());
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(take);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

QByteArray sampleText(int size)
{
    QByteArray data;
    // The multiplier scatters the numbers, giving varied text that still compresses; the result is
    // cut to exactly the requested size.
    for (int i = 0; data.size() < size; ++i)
        data += "Book " + QByteArray::number(i * 7919 % 1000) + " of the catalogue; ";
    data.truncate(size);
    return data;
}

}  // namespace

TEST(LumCommonBaseSystem, NewGUIDString)
{
    // Uppercase hex in 8-4-4-4-12 groups between braces: 32 digits, 4 hyphens and 2 braces make
    // the 38 characters checked below.
    const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString id = NewGUIDString();
        EXPECT_EQ(id.size(), 38);
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // All 100 strings distinct.
    EXPECT_EQ(seen.size(), 100);
}

TEST(LumCommonBaseSystem, DecompressStreamInflatesInPlace)
{
    const QByteArray plain = sampleText(100000);  // many pieces of output
    QBuffer stream;
    stream.setData(zlibCompress(plain));
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    ASSERT_TRUE(DecompressStream(stream));
    EXPECT_EQ(stream.data(), plain);
    // After inflating, the stream holds only the plain bytes and is rewound to the start.
    EXPECT_EQ(stream.pos(), 0);
}

TEST(LumCommonBaseSystem, DecompressStreamReadsFromTheStreamsPosition)
{
    const QByteArray plain = sampleText(5000);
    // The 6-byte header is why the stream is sought to 6; after success the buffer equals the
    // plain text, so the header and the trailing bytes are gone too.
    QByteArray bytes = "HEADER" + zlibCompress(plain) + "trailing bytes after the stream";
    QBuffer stream(&bytes);
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    ASSERT_TRUE(stream.seek(6));
    ASSERT_TRUE(DecompressStream(stream));
    EXPECT_EQ(bytes, plain);  // the stream's own bytes were replaced
    EXPECT_EQ(stream.pos(), 0);

    // From the start, the header is no zlib data.
    QBuffer fromStart;
    fromStart.setData("HEADER" + zlibCompress(plain));
    ASSERT_TRUE(fromStart.open(QIODevice::ReadWrite));
    EXPECT_FALSE(DecompressStream(fromStart));
}

TEST(LumCommonBaseSystem, DecompressStreamRefusesWhatIsNoWholeZlibStream)
{
    const QByteArray plain = sampleText(3000);
    const QByteArray good = zlibCompress(plain);
    // Each case must fail and leave the stream's bytes and position exactly as they were.
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 position;
    } cases[] = {
        {"empty", "", 0},
        {"garbage", "this is plain text, not compressed", 0},
        {"random-looking bytes", QByteArray::fromHex("78 9c ff ff ff ff 00 11 22"), 0},
        {"gzip", gzipCompress(plain), 0},
        {"cut short", good.left(good.size() / 2), 0},
        {"bad checksum", good.left(good.size() - 1) + char(good.back() ^ 0x55), 0},
        {"position at the end", good, good.size()},
    };
    for (const Case& c : cases) {
        QBuffer stream;
        stream.setData(c.bytes);
        ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stream.seek(c.position));
        EXPECT_FALSE(DecompressStream(stream)) << c.what;
        EXPECT_EQ(stream.data(), c.bytes) << c.what;
        EXPECT_EQ(stream.pos(), c.position) << c.what;
    }
}

TEST(LumCommonBaseSystem, DecompressStreamStopsPast256MiB)
{
    // 256 MiB of output is still accepted; one byte more is refused, and the compressed input
    // stays in the stream untouched.
    const qint64 limit = qint64(256) * 1024 * 1024;
    QBuffer atLimit;
    atLimit.setData(zlibOfZeros(limit));
    ASSERT_TRUE(atLimit.open(QIODevice::ReadWrite));
    ASSERT_TRUE(DecompressStream(atLimit));
    EXPECT_EQ(atLimit.data().size(), limit);
    // Frees the 256 MiB before the second stream of the same size is built.
    atLimit.buffer().clear();

    const QByteArray bomb = zlibOfZeros(limit + 1);
    QBuffer tooLarge;
    tooLarge.setData(bomb);
    ASSERT_TRUE(tooLarge.open(QIODevice::ReadWrite));
    EXPECT_FALSE(DecompressStream(tooLarge));
    EXPECT_EQ(tooLarge.data(), bomb);
}

TEST(LumCommonBaseSystem, ScramblerRoundTripsEveryLengthUpTo255)
{
    // Every length from 0 to 255 with three keys, the smallest and largest among them: the
    // scrambled text keeps its length and unscrambles to the original.
    for (int length = 0; length <= 255; ++length) {
        QByteArray plain;
        for (int i = 0; i < length; ++i)
            plain.append(char((i * 37 + length) & 0xFF));
        for (std::uint16_t key : {std::uint16_t(0), std::uint16_t(0x1234), std::uint16_t(0xFFFF)}) {
            const QByteArray scrambled = ScrambleText(plain, key);
            ASSERT_EQ(scrambled.size(), length);
            ASSERT_EQ(UnscrambleText(scrambled, key), plain) << "length " << length << " key " << key;
        }
    }
}

TEST(LumCommonBaseSystem, ScramblerOutputIsFixedForGood)
{
    // Stored passwords are read back with these values: they must never change.
    EXPECT_EQ(ScrambleText("secret", 0x1234).toHex(), "6136f5893641");
    // Keys one apart give different output, and unscrambling with the wrong key does not give the
    // text back.
    EXPECT_EQ(ScrambleText("secret", 0x1235).toHex(), "61dbafecbbf7");
    EXPECT_NE(ScrambleText("secret", 0x1234), "secret");
    EXPECT_EQ(UnscrambleText(QByteArray::fromHex("6136f5893641"), 0x1234), "secret");
    EXPECT_NE(UnscrambleText(QByteArray::fromHex("6136f5893641"), 0x1235), "secret");
}

TEST(LumCommonBaseSystem, CryptTextRC4)
{
    struct Case {
        QByteArray text, passphrase, want;
    } cases[] = {
        {"XjaIQV1FUvnyloHDH0s=", "lists", "Item not found"},
        {"XjaIQV1F\r\nUvnyloHDH0s=", "lists", "Item not found"},
        {"3UF+", "", "abc"},
        {"ATsJCw==", "p\xE9", "caf\xE9"},
        {"", "lists", ""},
        {"not base64 !", "lists", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CryptTextRC4(c.text, c.passphrase), c.want) << c.text.toStdString();
    // Another passphrase gives other bytes of the same length.
    const QByteArray wrong = CryptTextRC4("XjaIQV1FUvnyloHDH0s=", "List");
    // 14 is the length of "Item not found": a wrong passphrase still decrypts to the same number
    // of bytes.
    EXPECT_EQ(wrong.size(), 14);
    EXPECT_NE(wrong, "Item not found");
}

TEST(LumCommonBaseSystem, DeleteRegistryValueRemovesOnlyThatValue)
{
    QTemporaryDir dir;
    // The current-user registry is redirected to a file in a temporary folder; it is reset at the
    // end so later tests get the default store.
    RegistryStore::setCurrentUserFile(dir.filePath("registry.ini"));
    RegistryStore& store = RegistryStore::currentUser();
    store.writeString("Software\\Lum\\Volarix\\Config", "OldSetting", "1");
    store.writeString("Software\\Lum\\Volarix\\Config", "DataFolder", "/data");
    // Key and value names match without regard to case: "CONFIG" and "oldsetting" find Config and
    // OldSetting.
    DeleteRegistryValue("Software\\Lum\\Volarix", "CONFIG", "oldsetting");
    DeleteRegistryValue("Software\\Lum\\Missing", "Config", "DataFolder");  // nothing there: nothing happens
    EXPECT_FALSE(store.valueExists("Software\\Lum\\Volarix\\Config", "OldSetting"));
    // Reading through a new store on the same file shows the deletion reached the file and that
    // only DataFolder is left.
    EXPECT_EQ(RegistryStore(dir.filePath("registry.ini")).valueNames("Software\\Lum\\Volarix\\Config"),
              QStringList{"DataFolder"});
    RegistryStore::setCurrentUserFile({});
}

TEST(LumCommonBaseSystem, FilesAndFoldersOnLinuxPaths)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a book.txt");
    const QString folder = dir.filePath("Reports");
    QFile(file).open(QIODevice::WriteOnly);
    QDir().mkdir(folder);
    QFile::link(file, dir.filePath("link-to-file"));
    QFile::link(folder, dir.filePath("link-to-folder"));
    QFile::link(dir.filePath("gone"), dir.filePath("broken-link"));

    struct Case {
        QString path;
        bool file, folder;
    } cases[] = {
        {file, true, false},
        {"\"" + file + "\"", true, false},
        {"\"  " + file + " \t\"", true, false},
        {file + "\r\n", true, false},
        {"\"" + file, true, false},
        {folder, false, true},
        {folder + "/", false, true},
        {dir.filePath("link-to-file"), true, false},
        {dir.filePath("link-to-folder"), false, true},
        {dir.filePath("broken-link"), false, false},
        {dir.filePath("missing"), false, false},
        {"/", false, true},
        {"/a", false, false},   // short, but a path and not a drive
        {"", false, false},
        {"C:\\Windows\\notepad.exe", false, false},
        {"C:\\", false, false},
        {"C:", false, false},
        {"\\\\server\\share\\file.txt", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExistsSafe(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(DirectoryExistsSafe(c.path), c.folder) << c.path.toStdString();
    }
}

TEST(LumCommonBaseSystem, DriveIsReady)
{
    // POSIX, relative and empty paths count as ready; drive letters and UNC paths do not.
    EXPECT_TRUE(DriveIsReady("/home/user/books.csv"));
    EXPECT_TRUE(DriveIsReady("relative/books.csv"));
    EXPECT_TRUE(DriveIsReady(""));
    EXPECT_FALSE(DriveIsReady("C:\\Data\\books.csv"));
    EXPECT_FALSE(DriveIsReady("d:"));
    EXPECT_FALSE(DriveIsReady("\\\\server\\share\\books.csv"));
}

TEST(LumCommonBaseSystem, FileNameWithoutExt)
{
    struct Case {
        QString path, want;
    } cases[] = {
        {"C:\\dir.x\\file", "file"},
        {"C:\\a\\b.tar.gz", "b.tar"},
        {"/home/user/books.csv", "books"},
        {"/home/dir.x/file", "file"},
        {"books", "books"},
        {"C:books.csv", "books"},
        {"folder/", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameWithoutExt(c.path), c.want) << c.path.toStdString();
}

TEST(LumCommonBaseSystem, FoldersEndWithASeparator)
{
    // The setters override the folders; each result gains a trailing "/" once, and a subfolder is
    // appended before it.
    setDocumentsFolder("/home/tester/Documents");
    setCommonDocumentsFolder("/srv/shared/");
    setCommonAppDataFolder("/var/lib/common");
    EXPECT_EQ(MyDocumentsFolder(), "/home/tester/Documents/");
    EXPECT_EQ(MyDocumentsFolder("Books"), "/home/tester/Documents/Books/");
    EXPECT_EQ(CommonDocumentsFolder(), "/srv/shared/");
    EXPECT_EQ(CommonDocumentsFolder("Volarix"), "/srv/shared/Volarix/");
    EXPECT_EQ(ShellFolder(CSIDL_PERSONAL), "/home/tester/Documents/");
    EXPECT_EQ(ShellFolder(CSIDL_COMMON_APPDATA), "/var/lib/common/");
    // An unknown folder id gives an empty string.
    EXPECT_EQ(ShellFolder(0x7777), "");
    setDocumentsFolder({});
    setCommonDocumentsFolder({});
    setCommonAppDataFolder({});
    // With the overrides cleared, the real common documents folder still comes back absolute and
    // ending in "/".
    EXPECT_TRUE(ShellFolder(CSIDL_COMMON_DOCUMENTS).endsWith('/'));
    EXPECT_TRUE(ShellFolder(CSIDL_COMMON_DOCUMENTS).startsWith('/'));
}

TEST(LumCommonBaseSystem, SplitCommandLine)
{
    struct Case {
        QString commandLine, program, parameters;
    } cases[] = {
        {"\"C:\\Program Files\\App\\app.exe\" /s", "\"C:\\Program Files\\App\\app.exe\"", "/s"},
        {"C:\\Tools\\app.exe -x y", "C:\\Tools\\app.exe", "-x y"},
        {"C:\\Tools\\APP.EXE  -x ", "C:\\Tools\\APP.EXE", "-x"},
        {"/usr/bin/viewer --open", "/usr/bin/viewer --open", ""},
        {"  notes.txt ", "  notes.txt ", ""},
        {"\"C:\\A\\b.exe\"", "\"C:\\A\\b.exe\"", ""},
    };
    for (const Case& c : cases) {
        const CommandLineParts parts = SplitCommandLine(c.commandLine);
        EXPECT_EQ(parts.program, c.program) << c.commandLine.toStdString();
        EXPECT_EQ(parts.parameters, c.parameters) << c.commandLine.toStdString();
    }
}

TEST(LumCommonBaseSystem, StartProgramChecksAndQuotes)
{
    MessageBoxRecorder boxes;
    ShellExecuteRecorder shell;

    // With the check on, a missing Windows path shows one error box, returns 0 and never reaches
    // the shell.
    EXPECT_EQ(StartProgram("C:\\Missing\\tool.exe", "", "", SW_SHOWNORMAL, true, true), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "Unable to locate \"C:\\Missing\\tool.exe\"");
    EXPECT_EQ(boxes.last().caption, "Start Program");
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    EXPECT_EQ(boxes.last().buttons(), MB_OK);
    EXPECT_EQ(shell.count(), 0u);

    // An address is started even when it holds ".exe".
    EXPECT_EQ(StartProgram("http://example.com/setup.exe", "", "", SW_SHOWNORMAL, true, true), SHELL_EXECUTE_SUCCESS);
    ASSERT_EQ(shell.count(), 1u);
    EXPECT_EQ(shell.last().operation, "open");
    EXPECT_EQ(shell.last().file, "http://example.com/setup.exe");

    // Quote on: a program with a blank is passed in double quotes; parameters
    // too, unless they hold a "/".
    StartProgram("C:\\Program Files\\a.exe", "", "", SW_SHOWNORMAL, false, true);
    EXPECT_EQ(shell.last().file, "\"C:\\Program Files\\a.exe\"");
    StartProgram("/opt/my viewer", "my file.txt", "/work", SW_SHOWNORMAL, false, true);
    EXPECT_EQ(shell.last().file, "\"/opt/my viewer\"");
    EXPECT_EQ(shell.last().parameters, "\"my file.txt\"");
    EXPECT_EQ(shell.last().directory, "/work");
    // A "/" in the parameters keeps them unquoted even though they hold a blank.
    StartProgram("viewer", "a b/c", "", SW_SHOWNORMAL, false, true);
    EXPECT_EQ(shell.last().parameters, "a b/c");
    StartProgram("C:\\Program Files\\a.exe", "x y", "", SW_SHOWNORMAL, false, false);
    EXPECT_EQ(shell.last().file, "C:\\Program Files\\a.exe");
    EXPECT_EQ(shell.last().parameters, "x y");

    // Parameters split off the program when none are given.
    StartProgram("C:\\Tools\\app.exe -x y", "", "", SW_SHOWNORMAL, false, false);
    EXPECT_EQ(shell.last().file, "C:\\Tools\\app.exe");
    EXPECT_EQ(shell.last().parameters, "-x y");

    // The shell's failure code is returned as it is; no second box is shown for it.
    shell.setResult(SE_ERR_FNF);
    EXPECT_EQ(StartProgram("notes.txt", "", "", SW_SHOWNORMAL, true, true), SE_ERR_FNF);
    EXPECT_EQ(boxes.count(), 1u);  // only the check case shows a box
}

TEST(LumCommonBaseSystem, StartProgramFindsAnExistingProgram)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("tool.exe");
    QFile(program).open(QIODevice::WriteOnly);
    MessageBoxRecorder boxes;
    ShellExecuteRecorder shell;
    // A POSIX path holds "/", so it passes as an address; the check is for Windows paths.
    EXPECT_EQ(StartProgram(program, "-v", "", SW_SHOWNORMAL, true, false), SHELL_EXECUTE_SUCCESS);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(shell.last().file, program);
}

TEST(LumCommonBaseSystem, FontsSkinsAndVersions)
{
    // On this platform these answers are fixed.
    EXPECT_TRUE(IsVistaOrLater());
    EXPECT_TRUE(IsWindows7OrLater());
    EXPECT_EQ(DefaultFontName(), "Segoe UI");
    EXPECT_EQ(DefaultFontSize(), 9);
    EXPECT_EQ(DefaultSkinName(), "Office 2007 Blue");
    const QFont font = CreateDefaultFont();
    EXPECT_EQ(font.family(), "Segoe UI");
    EXPECT_EQ(font.pointSize(), 9);
    InitTaskbarList();  // nothing to create here; must not fail
}

TEST(LumCommonBaseSystem, FontTextHeightAndScreenWidth)
{
    const QFont font = CreateDefaultFont();
    // The height of one line is the measure: empty text counts as one line and the ampersand adds
    // nothing, while CR LF is one break and a lone LF or CR each add a line.
    const int one = FontTextHeight(&font, "jt");
    EXPECT_GT(one, 0);
    EXPECT_EQ(FontTextHeight(&font, ""), one);
    EXPECT_EQ(FontTextHeight(&font, "&x"), one);
    EXPECT_EQ(FontTextHeight(&font, "a\r\nb"), 2 * one);
    EXPECT_EQ(FontTextHeight(&font, "a\nb\rc"), 3 * one);
    // A null font still gives a positive height.
    EXPECT_GT(FontTextHeight(nullptr, "jt"), 0);
    QFont big = font;
    big.setPointSize(36);
    EXPECT_GT(FontTextHeight(&big, "jt"), one);
    EXPECT_GT(ScreenWidth(), 0);
}

namespace {

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

TEST(LumCommonBaseSystem, RefreshVisibleFormsRepaintsOnlyVisibleOnes)
{
    // The hidden widget is never shown; the shown one is exposed and painted once before the count
    // is taken, so only the refresh can raise it.
    PaintCounter shown;
    PaintCounter hidden;
    shown.show();
    QCoreApplication::processEvents();  // the offscreen window is exposed once shown
    const int before = shown.paints;
    RefreshVisibleForms();
    EXPECT_GT(shown.paints, before);
    EXPECT_EQ(hidden.paints, 0);
}

TEST(LumCommonBaseSystem, RefreshLocaleFormatsPutsTheDateSeparatorInTheLayouts)
{
    RefreshLocaleFormats();
    const FormatSettings& s = formatSettings();
    // Only checked when the separator is not "/"; otherwise a "/" in the layouts is expected.
    if (s.dateSeparator != '/') {
        EXPECT_FALSE(s.shortDateFormat.contains('/')) << s.shortDateFormat.toStdString();
        EXPECT_FALSE(s.longDateFormat.contains('/')) << s.longDateFormat.toStdString();
    }
    // The global format settings are restored to their defaults for later tests.
    setFormatSettings(FormatSettings());
}
