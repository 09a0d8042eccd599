// Cover paths on any text: what is found is an absolute path as given or a
// regular file inside the source folder (links followed), the same whether
// the folders were looked up before or not, and nothing crashes. The source
// folder holds case variants, links in and out, a link to itself and a
// folder chain deeper than most paths.
#include "platform/shell/WindowsPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("x") != 1)
        std::abort();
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
        writeFile(src + "/dup/DUP.jpg");
        writeFile(src + "/dup/dup.jpg");
        writeFile(src + QString("/a").repeated(40) + "/x.png");
        writeFile(dir.filePath("secret/x.png"));
        if (!QFile::link(".", src + "/self") || !QFile::link(dir.filePath("secret"), src + "/out")
            || !QFile::link("../x.png", src + "/Images/in.png") || !QFile::link("nowhere", src + "/dangling"))
            std::abort();
        realSrc = QFileInfo(src).canonicalFilePath() + u'/';
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<Tree> tree = std::make_unique<Tree>();
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString found = LocateWindowsPath(path, tree->src);
    if (LocateWindowsPath(path, tree->src, tree->run) != found)
        std::abort();
    if (found.isEmpty() || found == path)
        return 0;
    const QFileInfo info(found);
    if (!info.isFile() || !info.canonicalFilePath().startsWith(tree->realSrc) || path.size() > kMaxWindowsPath)
        std::abort();
    return 0;
}
