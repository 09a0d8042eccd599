// path_bench: locating long cover paths against locating a short one.
//
//   path_bench
//
// Each case locates a Windows path of many "A\" components and "X.PNG" below
// a source folder holding x.png, with a fresh FolderListings each time (what a
// cover costs the first time its folders are seen), and prints the best time
// of five rounds:
//   - flat: the source folder holds only x.png; the path is 1 KB, then the
//     longest Windows accepts (32,767 characters);
//   - deep: the source folder also holds a real folder tree a/a/... 250, then
//     1,000 deep, and the path is 1,000 components long, so every tail walks
//     as deep as the tree or its own length allows;
//   - deepest: a tree as deep as the system lets a path below the source
//     folder be, and the longest path Windows accepts;
//   - self-link: the source folder holds x.png and a link "A" to itself, so
//     that every tail of the path leads to the file; the path is 400 bytes,
//     then 4 KB (as long as a tail the system opens).
// Every time is given as a ratio to the short case's, beside the ratio of the
// path lengths (flat, self-link) or of the tree depths (deep): a cost that
// grows linearly stays near or below the second ratio, one that grows as its
// square goes far beyond it.
#include "platform/shell/WindowsPath.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

namespace {

QString windowsPath(int folders)
{
    return QStringLiteral("A\\").repeated(folders) + QStringLiteral("X.PNG");
}

bool makeSource(const QString& folder, int depth)
{
    if (!QDir().mkpath(folder) || !QDir().mkpath(folder + QStringLiteral("/a").repeated(depth)))
        return false;
    QFile cover(folder + QStringLiteral("/x.png"));
    return cover.open(QIODevice::WriteOnly) && cover.write("cover") == 5;
}

// The best of five rounds, in seconds; the path found into `found`.
double locate(const QString& path, const QString& folder, QString& found)
{
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        found = LocateWindowsPath(path, folder);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 3;
    const QString flat = dir.filePath(QStringLiteral("flat"));
    const QString shallow = dir.filePath(QStringLiteral("shallow"));
    const QString deep = dir.filePath(QStringLiteral("deep"));
    const QString deepest = dir.filePath(QStringLiteral("deepest"));
    const QString selfLinked = dir.filePath(QStringLiteral("self-linked"));
    const int deepestDepth = int(PATH_MAX - QFile::encodeName(deepest).size() - 16) / 2;
    if (!makeSource(flat, 0) || !makeSource(shallow, 250) || !makeSource(deep, 1000)
        || !makeSource(deepest, deepestDepth) || !makeSource(selfLinked, 0)
        || !QFile::link(QStringLiteral("."), selfLinked + QStringLiteral("/A"))) {
        std::fprintf(stderr, "path_bench: cannot make the folders\n");
        return 3;
    }

    // Each pair: a short or shallow case, and the case grown from it.
    struct Case {
        const char* what;
        QString path;
        QString folder;
    };
    struct Pair {
        Case small, grown;
        double growth;  // of the path's length or the tree's depth
    };
    const QString shortPath = windowsPath(500);
    const QString longestPath = windowsPath((kMaxWindowsPath - 5) / 2);
    const Pair pairs[] = {
        {{"flat, 1 KB path", shortPath, flat},
         {"flat, 32,767-character path", longestPath, flat},
         double(longestPath.size()) / shortPath.size()},
        {{"tree 250 deep, 1,000 components", windowsPath(1000), shallow},
         {"tree 1,000 deep, 1,000 components", windowsPath(1000), deep},
         4.0},
        {{"flat, 1 KB path", shortPath, flat}, {"deepest tree, 32,767 characters", longestPath, deepest}, 0},
        {{"self-link, 400-byte path", windowsPath(200), selfLinked},
         {"self-link, 4 KB path", windowsPath(2000), selfLinked},
         10.0},
    };
    for (const Pair& pair : pairs) {
        double times[2];
        for (int i = 0; i < 2; ++i) {
            const Case& c = i == 0 ? pair.small : pair.grown;
            QString found;
            times[i] = locate(c.path, c.folder, found);
            // Through the link the path found may name the file another way.
            if (QFileInfo(found).canonicalFilePath() != QFileInfo(c.folder + QStringLiteral("/x.png")).canonicalFilePath()) {
                std::fprintf(stderr, "path_bench: %s: found \"%s\"\n", c.what, qPrintable(found));
                return 1;
            }
            std::printf("%-36s %9.3f ms\n", c.what, times[i] * 1e3);
        }
        std::printf("  ratio %.1f", times[1] / times[0]);
        if (pair.growth > 0)
            std::printf(" (grown %.1f times)", pair.growth);
        std::printf("\n");
    }
    std::printf("deepest tree: %d folders\n", deepestDepth);
    return 0;
}
