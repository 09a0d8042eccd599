// Cover paths on any text: what is found is an absolute path as given or a
// regular file inside the source folder (links followed), the same whether
// the folders were looked up before or not, what is read of it is a file
// inside the source folder, and nothing crashes. The source folder holds case
// variants, a name ending in a dot beside the same name without, links in and
// out, a link to itself and a link to that link, a folder chain deeper than
// most paths, names of one byte that is not UTF-8 beside links named U+FFFD
// to a file and a folder outside, and a folder the run listed that was then
// swapped for a link to a folder outside.
#include "platform/shell/WindowsPath.h"

#include "platform/rtl/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every file inside the source folder holds "x", every file outside it
// "secret".
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

// Names of one byte that is not UTF-8: a file of each in the folder, and a
// folder of each in `folders`.
void makeNamesThatAreNotUtf8(const QString& folder, const QString& folders)
{
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const QByteArray name(1, char(byte));
        const int fd = ::open((QFile::encodeName(folder) + '/' + name + ".jpg").constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0
            || ::mkdir((QFile::encodeName(folders) + '/' + name).constData(), 0700) != 0)
            std::abort();
    }
}

struct Tree {
    QTemporaryDir dir;
    QString src;
    QString realSrc;
    FolderListings run;  // kept over every input, as an import run keeps it

    Tree()
    {
        if (!dir.isValid())
            std::abort();
        src = dir.filePath("export");
        writeFile(src + "/x.png");
        writeFile(src + "/Images/ok.jpg");
        writeFile(src + "/Images/ok.jpg.");
        writeFile(src + "/dup/DUP.jpg");
        writeFile(src + "/dup/dup.jpg");
        writeFile(src + QString("/a").repeated(40) + "/x.png");
        writeFile(src + "/swap/x.png");
        writeFile(dir.filePath("secret/x.png"), "secret");
        writeFile(dir.filePath("secret/ok.jpg"), "secret");
        makeNamesThatAreNotUtf8(src + "/Images", src);
        if (!QFile::link(".", src + "/self") || !QFile::link("self", src + "/Chain")
            || !QFile::link(dir.filePath("secret"), src + "/out")
            || !QFile::link("../x.png", src + "/Images/in.png") || !QFile::link("nowhere", src + "/dangling")
            || !QFile::link(dir.filePath("secret/x.png"), src + "/Images/\uFFFD.jpg")
            || !QFile::link(dir.filePath("secret"), src + "/\uFFFD"))
            std::abort();
        realSrc = QFileInfo(src).canonicalFilePath() + u'/';
        // The run lists the folder, which is then swapped for a link out.
        if (LocateWindowsPath("swap\\x.png", src, run) != src + "/swap/x.png"
            || !QFile::rename(src + "/swap", dir.filePath("swapped")) || !QFile::link(dir.filePath("secret"), src + "/swap"))
            std::abort();
    }

    // Gone when the process exits, as libFuzzer's jobs do by exit(): Qt
    // removes a folder by the names it decodes, and a name that is not UTF-8
    // does not decode back to its bytes, so the tree is removed by its bytes
    // (links are removed, not followed).
    ~Tree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(dir.path()).toStdString(), ignored);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<Tree> tree = std::make_unique<Tree>();
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString found = LocateWindowsPath(path, tree->src);
    if (LocateWindowsPath(path, tree->src, tree->run) != found)
        std::abort();
    if (found.isEmpty()) {
        try {
            ReadSourceFile(path, tree->src, tree->run);
        } catch (const EFOpenError&) {
            return 0;
        }
        std::abort();
    }
    if (found == path)
        return 0;
    const QFileInfo info(found);
    if (!info.isFile() || !info.canonicalFilePath().startsWith(tree->realSrc) || path.size() > kMaxWindowsPath)
        std::abort();
    if (ReadSourceFile(path, tree->src, tree->run) != "x")
        std::abort();
    return 0;
}
