// page_bench: the link passes over one explorer page against one plain scan of
// the same page.
//
//   page_bench [LINKS]
//
// Builds a list page of LINKS links (default 20,000), one table row per line as
// a template writes them: a link to the record's page, and on every tenth row
// an edit link that the catalogue restricts (every other one around a picture).
// Runs TTomeDatabase::ValidatePageLinks and TLumExplorer::FilterLinks on it, as
// every page is prepared, and in the same run one plain scan of the same text:
// an ASCII-lower-cased copy searched for every link start and link end. Prints
// the best times of five rounds and their ratio. Both passes read the page
// once, so the ratio stays about the same when LINKS grows.
#include "BenchCatalogue.h"
#include "foundation/OpDAO3x.h"
#include "framework/LumExplorer.h"
#include "framework/TomeDB.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The catalogue's answer for a page: edit links are not offered.
class RestrictingDatabase : public TTomeDatabase {
public:
    using TTomeDatabase::TTomeDatabase;
    bool IsLinkRestricted(const QString& openingTag, int /*code*/) override
    {
        return openingTag.contains(QLatin1String("edit.xsl"));
    }
};

QStringList makePage(int links)
{
    QStringList lines{"<html><head><title>Books</title></head>", "<body><table>"};
    int written = 0;
    for (int row = 1; written < links; ++row) {
        QString line = QStringLiteral("<tr><td><a href=\"Book.xsl?id=%1\">The Book of Things, volume %1</a></td>")
                           .arg(row);
        ++written;
        if (row % 10 == 0 && written < links) {
            line += row % 20 == 0
                        ? QStringLiteral("<td><a href=\"Edit.xsl?id=%1\"><img src=\"edit.png\"/></a></td>").arg(row)
                        : QStringLiteral("<td><A HREF=\"Edit.xsl?id=%1\">Edit</A></td>").arg(row);
            ++written;
        }
        lines << line + QStringLiteral("</tr>");
    }
    lines << "</table></body></html>";
    return lines;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What any pass over the page must do at least: read it once.
double plainScan(const QStringList& lines, long long& found)
{
    const auto start = std::chrono::steady_clock::now();
    QString text = PageText(lines);
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    found = 0;
    for (qsizetype at = text.indexOf(QLatin1String("<a href=\"")); at >= 0;
         at = text.indexOf(QLatin1String("<a href=\""), at + 1))
        if (text.indexOf(QLatin1String("</a>"), at) >= 0)
            ++found;
    return seconds(start);
}

}  // namespace

int main(int argc, char** argv)
{
    const int links = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (links <= 0) {
        std::fprintf(stderr, "usage: page_bench [LINKS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath("catalogue.mdb");
    if (!dir.isValid() || !makeCatalogue(path)) {
        std::fprintf(stderr, "page_bench: cannot make the catalogue\n");
        return 3;
    }
    auto engine = CreateDefaultDAOEngine();
    auto database = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    RestrictingDatabase catalogue(std::move(database), std::move(engine));
    catalogue.RecordTableName = "Book";
    catalogue.CompanionTableName = "BookCustom";
    InitLumExplorerUnit();

    const QStringList page = makePage(links);
    // The best of a few rounds of each, so that none of the three pays alone
    // for the process's first use of that much memory.
    constexpr int rounds = 5;
    long long found = 0;
    double scan = 1e9;
    double validation = 1e9;
    double filter = 1e9;
    QStringList lines;
    {
        TLumExplorer explorer;
        for (int round = 0; round < rounds; ++round) {
            scan = std::min(scan, plainScan(page, found));
            lines = page;
            auto start = std::chrono::steady_clock::now();
            catalogue.ValidatePageLinks(lines);
            validation = std::min(validation, seconds(start));
            start = std::chrono::steady_clock::now();
            explorer.FilterLinks(lines, 0);
            filter = std::min(filter, seconds(start));
        }
    }
    FinalizeLumExplorerUnit();

    const qsizetype restricted = PageText(page).count(QLatin1String("edit.xsl"), Qt::CaseInsensitive);
    std::printf("page_bench: a page of %lld links (%lld characters), %lld of them restricted\n", found,
                static_cast<long long>(PageText(page).size()), static_cast<long long>(restricted));
    std::printf("  ValidatePageLinks: %8.4f s\n", validation);
    std::printf("  FilterLinks:       %8.4f s\n", filter);
    std::printf("  plain scan:        %8.4f s\n", scan);
    std::printf("  ratio: %.1fx (validation + filter against the plain scan)\n", (validation + filter) / scan);
    const QString result = PageText(lines);
    if (found != links || result.count(QLatin1String("<a href=\"Book.xsl")) != links - restricted
        || result.contains(QLatin1String("edit.xsl"), Qt::CaseInsensitive)) {
        std::fprintf(stderr, "page_bench: the passes did not leave the page expected\n");
        return 1;
    }
    return 0;
}
