// html_parser_bench: the HTML parser on a hostile page against a plain page
// of the same size, in the same run.
//
// The hostile page opens 40,000 elements and then closes none of them: it
// holds 40,000 end tags that match no open element (each one is looked for
// among all the open ones), then one that closes the innermost. The plain
// page opens the same 40,000 elements and closes each with its own end tag.
// Both are parsed with a warning handler that counts. Prints both times and
// hostile / plain (about 1 when matching an end tag does not depend on how
// many elements are open).
#include "framework/HTMLParser.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Open = 40000;
constexpr int Rounds = 3;

QString page(const QString& endTag)
{
    QString html;
    for (int i = 0; i < Open; ++i)
        html += QStringLiteral("<div>");
    for (int i = 0; i < Open; ++i)
        html += endTag;
    return html + QStringLiteral("</div>");
}

// The best of a few parses, in seconds; warnings counts those of the last.
double parseTime(const QString& html, int& warnings)
{
    double best = 0;
    for (int round = 0; round < Rounds; ++round) {
        THTMLParser parser;
        warnings = 0;
        parser.OnSyntaxWarning = [&warnings](TObject*, const QString&) { ++warnings; };
        QElapsedTimer timer;
        timer.start();
        parser.Parse(html);
        const double seconds = timer.nsecsElapsed() / 1e9;
        best = round == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

}  // namespace

int main()
{
    const QString hostile = page(QStringLiteral("</nav>"));
    const QString plain = page(QStringLiteral("</div>"));
    int hostileWarnings = 0;
    int plainWarnings = 0;
    const double hostileTime = parseTime(hostile, hostileWarnings);
    const double plainTime = parseTime(plain, plainWarnings);
    std::printf("html_parser_bench: %d open elements, %lld characters a page, best of %d\n", Open,
                static_cast<long long>(hostile.size()), Rounds);
    std::printf("  %d unmatched end tags: %8.3f s  (%d warnings)\n", Open, hostileTime, hostileWarnings);
    std::printf("  %d matching end tags:  %8.3f s  (%d warnings)\n", Open, plainTime, plainWarnings);
    std::printf("  ratio: %.2fx\n", hostileTime / plainTime);
    return 0;
}
