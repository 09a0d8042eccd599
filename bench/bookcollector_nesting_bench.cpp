// bookcollector_nesting_bench: a Book Collector export whose books are nested
// one inside the other against the same books side by side.
//
//   bookcollector_nesting_bench [DEPTH]... [--keep]
//
// For each DEPTH (default 300, 3,000 and 30,000) two exports of DEPTH books
// are written, each book with its index and a title: "nested", every book
// inside the one before it, and "flat", the same books one after the other
// (the two files have the same bytes, only in another order). Each is
// imported by import_run into a fresh catalogue, as is an export with no
// book (the program's start). Printed: the times, nested over flat at each
// depth, and each shape's time at one depth over its time at the one before,
// also without the start, beside the ratio of the depths ("10x work: R" for
// depths ten times apart): a cost in proportion to the file stays near the
// ratio of the depths and keeps nested near flat; one that grows as the
// square of the depth goes far beyond it. --keep leaves the exports and
// catalogues in place and says where.
#include "bench/DriverRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

enum class Shape { Nested, Flat };

const char* name(Shape shape)
{
    return shape == Shape::Nested ? "nested" : "flat";
}

QByteArray bookOpening(int i)
{
    return QStringLiteral("<book><index>BC-%1</index><mainsection><title>Book %1</title></mainsection>")
        .arg(i)
        .toUtf8();
}

bool writeExport(const QString& path, Shape shape, int books)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bookinfo><bookList>");
    for (int i = 0; i < books; ++i) {
        out.write(bookOpening(i));
        if (shape == Shape::Flat)
            out.write("</book>");
    }
    if (shape == Shape::Nested)
        for (int i = 0; i < books; ++i)
            out.write("</book>");
    out.write("</bookList></bookinfo>\n");
    return out.error() == QFileDevice::NoError;
}

// The export of that shape and depth written and imported; the seconds, or -1.
double timeImport(const QTemporaryDir& dir, Shape shape, int books, bool keep)
{
    const QString folder = dir.filePath(QStringLiteral("%1-%2").arg(QLatin1String(name(shape))).arg(books));
    const QString source = folder + "/books.xml";
    if (!QDir().mkpath(folder) || !writeExport(source, shape, books)) {
        std::fprintf(stderr, "bookcollector_nesting_bench: cannot write %s\n", qPrintable(source));
        return -1;
    }
    const double seconds = importSeconds(folder, "bookcollector", source, keep);
    if (seconds < 0)
        std::fprintf(stderr, "bookcollector_nesting_bench: the import of %s failed\n", qPrintable(source));
    else
        std::printf("  %-7s %7d books, %9lld bytes: %8.2f s\n", name(shape), books,
                    static_cast<long long>(QFile(source).size()), seconds);
    std::fflush(stdout);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> depths;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (QString(argv[i]) == "--keep")
            keep = true;
        else
            depths.push_back(std::atoi(argv[i]));
    }
    if (depths.empty())
        depths = {300, 3000, 30000};
    for (int depth : depths)
        if (depth <= 0) {
            std::fprintf(stderr, "usage: bookcollector_nesting_bench [DEPTH]... [--keep]\n");
            return 2;
        }

    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    std::printf("bookcollector_nesting_bench: books nested one in the other against the same books side by side\n");
    const double start = timeImport(dir, Shape::Flat, 0, keep);
    if (start < 0)
        return 1;
    std::vector<double> times[2];
    for (int depth : depths)
        for (Shape shape : {Shape::Nested, Shape::Flat}) {
            const double seconds = timeImport(dir, shape, depth, keep);
            if (seconds < 0)
                return 1;
            times[int(shape)].push_back(seconds);
        }

    for (std::size_t i = 0; i < depths.size(); ++i)
        std::printf("  %7d books: nested / flat: %.2f (goal: about 1)\n", depths[i], times[0][i] / times[1][i]);
    for (std::size_t i = 1; i < depths.size(); ++i) {
        const double work = double(depths[i]) / depths[i - 1];
        for (Shape shape : {Shape::Nested, Shape::Flat}) {
            const std::vector<double>& t = times[int(shape)];
            std::printf("  %-7s %gx work: %.1f, without the start (the time at no book): %.1f (goal: about %g)\n",
                        name(shape), work, t[i] / t[i - 1], (t[i] - start) / (t[i - 1] - start), work);
        }
    }
    if (keep)
        std::printf("  kept in %s\n", qPrintable(dir.path()));
    return 0;
}
