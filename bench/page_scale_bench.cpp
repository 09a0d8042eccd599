// page_scale_bench: how the passes over a catalogue page and the statistics
// chart grow with their work.
//
//   page_scale_bench [--scale K] [PASS ...]
//
// PASS is chart, chart-freeing, placeholders, counts, links, orderby, filters,
// ampersands, refill, large-refill, large-fill, large-free or bar-command;
// without one all run.
// --scale multiplies both works by K (default 1), to see the passes at 100
// times their smaller work and beyond.
// Each pass is timed on some work and on ten times that work, in the same run:
//   chart         a new statistics chart filled with 200 and with 2,000 values
//   chart-freeing the same charts freed
//   placeholders  a page holding 1,000 and 10,000 rich-text placeholders
//   counts        a page holding 1,000 and 10,000 count commands
//   links         a link of 10,000 and of 100,000 parameters, read by the link parser
//   orderby       a link's "orderby=" list of 2,000 and of 20,000 items
//   filters       a page title holding "|operatorN|" and "|filterN|" for 1,000
//                 and for 10,000 conditions, filled from the search
//   ampersands    a count command holding a run of 10,000 and of 100,000 "&"
//                 with no ";"
//   refill        a statistics form's chart that holds a pie of 300 and of 3,000
//                 values filled again as a bar chart, as the form redraws
//   large-refill  the same with 5,000 and 50,000 values
//   large-fill    a new form's chart filled with a pie of 5,000 and 50,000 values
//   large-free    that form freed after its refill
//   bar-command   a page's chart command drawing bars over the titles of a
//                 catalogue of 5,000 and of 50,000 books
// and prints one line per pass ending "10x work: R", R being the time of the
// larger work over the time of the smaller (the best of three rounds or more
// each). A
// pass that reads its work once has R near 10; one that reads the rest of its
// work again for every item grows towards 100.
#include "BenchCatalogue.h"
#include "foundation/OpDAO3x.h"
#include "foundation/TomeApp.h"
#include "framework/LumExplorer.h"
#include "framework/StatisticsBase.h"
#include "framework/TomeDB.h"
#include "framework/TomeHelpers.h"
#include "framework/TomeSearch.h"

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
#include <functional>
#include <memory>
#include <stdexcept>

#include <malloc.h>

namespace {

// The catalogue's Book table as the page passes know it: its title, pages and notes.
void describeBooks(TTomeDatabase& catalogue)
{
    TDBTable& book = catalogue.Tables.Add();
    book.SetName("Book");
    book.TableName = "Book";
    book.DefaultIdField = "BookID";
    book.DefaultValueField = "Title";
    book.AddField<TDBField>("BookID").SetFieldType(dbLong);
    book.AddField<TDBField>("Title").SetFieldType(dbText);
    book.AddField<TDBField>("Pages").SetFieldType(dbLong);
    book.AddField<TDBField>("Notes").SetFieldType(dbLongBinary);
    book.Recordset = catalogue.Database->OpenRecordset("Book", Variant(1), MissingParam);
}

// A catalogue of its own whose books have titles of their own, for a chart
// command to draw a value for each.
struct TitledCatalogue {
    QTemporaryDir dir;
    std::unique_ptr<TTomeDatabase> catalogue;
    std::unique_ptr<TQueryHelper> query;
    std::unique_ptr<THtmlHelper> html;

    explicit TitledCatalogue(int books)
    {
        const QString path = dir.filePath("titles.mdb");
        if (!dir.isValid() || !makeCatalogue(path))
            throw std::runtime_error("page_scale_bench: cannot make the catalogue of titles");
        auto engine = CreateDefaultDAOEngine();
        auto database = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
        catalogue = std::make_unique<TTomeDatabase>(std::move(database), std::move(engine));
        catalogue->RecordTableName = "Book";
        catalogue->CompanionTableName = "BookCustom";
        query = std::make_unique<TQueryHelper>(*catalogue);
        html = std::make_unique<THtmlHelper>(*catalogue);
        catalogue->SetQueryHelper(query.get());
        catalogue->SetHtmlHelper(html.get());
        describeBooks(*catalogue);
        catalogue->Database->BeginTrans();
        for (int i = 0; i < books; ++i)
            catalogue->Database->Execute(QStringLiteral("INSERT INTO Book (Title, Pages) VALUES ('Title %1', %2)")
                                             .arg(i, 6, 10, QChar(u'0'))
                                             .arg(i % 97 + 1),
                                         MissingParam);
        catalogue->Database->CommitTrans();
    }
};

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three rounds of the work made for a size, each round timing its
// own work; check sees its result and says whether the pass did what it was asked.
struct Pass {
    const char* name;
    const char* unit;
    int size;
    std::function<std::function<double()>(int size)> make;
    std::function<bool(int size)> check;
};

bool run(const Pass& pass, int scale)
{
    double times[2] = {1e9, 1e9};
    const int sizes[2] = {pass.size * scale, pass.size * scale * 10};
    for (int s = 0; s < 2; ++s) {
        const std::function<double()> round = pass.make(sizes[s]);
        // Three rounds at least, and more while they add up to less than a
        // second: a work of a few milliseconds is otherwise timed while the
        // memory it needs is still being mapped. A round counts whole, what
        // it makes before its timed part too, so that a quick part timed
        // after a long making is not repeated hundreds of times.
        double spent = 0;
        for (int r = 0; r < 3 || (spent < 1 && r < 1000); ++r) {
            double time = 0;
            spent += seconds([&] { time = round(); });
            times[s] = std::min(times[s], time);
            if (!pass.check(sizes[s])) {
                std::fprintf(stderr, "page_scale_bench: the %s pass did not give the result expected\n", pass.name);
                return false;
            }
        }
    }
    std::printf("  %-13s %6d %-13s %9.4f s, %7d: %9.4f s   10x work: %.1f\n", pass.name, sizes[0], pass.unit,
                times[0], sizes[1], times[1], times[1] / times[0]);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Freed memory stays with the process, so that a round does not pay the
    // system for mapping again what the round before gave back.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);

    QStringList wanted;
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else
            wanted << QString::fromLocal8Bit(argv[i]);
    }
    const QStringList passes = {"chart",      "chart-freeing", "placeholders", "counts",       "links",
                                "orderby",    "filters",       "ampersands",   "refill",       "large-refill",
                                "large-fill", "large-free",    "bar-command"};
    for (const QString& name : wanted + QStringList(scale < 1 ? "--scale" : "chart"))
        if (!passes.contains(name)) {
            std::fprintf(stderr, "usage: page_scale_bench [--scale K] [PASS ...]\n");
            return 2;
        }
    if (wanted.isEmpty())
        wanted = passes;

    QTemporaryDir dir;
    const QString path = dir.filePath("catalogue.mdb");
    if (!dir.isValid() || !makeCatalogue(path)) {
        std::fprintf(stderr, "page_scale_bench: cannot make the catalogue\n");
        return 3;
    }
    TTomeApp application;
    application.CreateConfig();
    auto engine = CreateDefaultDAOEngine();
    auto database = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    TTomeDatabase catalogue(std::move(database), std::move(engine));
    catalogue.RecordTableName = "Book";
    catalogue.CompanionTableName = "BookCustom";
    TQueryHelper query(catalogue);
    THtmlHelper html(catalogue);
    catalogue.SetQueryHelper(&query);
    catalogue.SetHtmlHelper(&html);
    html.Settings.TemplateFolder = dir.path() + "/";
    describeBooks(catalogue);
    catalogue.Database->Execute("INSERT INTO Book (Title, Pages) VALUES ('War and Peace', 1225)", MissingParam);
    InitLumExplorerUnit();

    // Each pass's last result, for its check.
    int filled = 0;
    QString expanded;
    QStringList lines;
    TParseSRC parser(nullptr);

    // As a chart command fills a chart: a new statistics form filled once
    // and freed. The time is the filling's, or the freeing's.
    auto chartRound = [&filled](int size, bool freeing) -> std::function<double()> {
        return [&filled, size, freeing] {
            auto form = std::make_unique<TfrmStatisticsBase>();
            for (int i = 0; i < size; ++i)
                form->Data->AddValue(Variant(QStringLiteral("Value %1").arg(i)), i % 97 + 1);
            form->Data->CalcMaxValue();
            form->Definition->ShowAxisLabels = true;
            const double fill = seconds([&form] { form->FillSeries(); });
            filled = form->Series1->Count();
            for (int i = 0; i < form->teeChart->SeriesCount(); ++i)
                filled = std::min(filled, form->teeChart->Series(i).Count());
            const double free = seconds([&form] { form.reset(); });
            return freeing ? free : fill;
        };
    };

    // A statistics form as it is redrawn: its chart filled with the values
    // of a bar chart, then of a pie; what is timed is the second filling
    // (refill), the first (fill) or the form's freeing with a filled pie (free).
    auto redrawRound = [&filled](int size, const char* timed) -> std::function<double()> {
        return [&filled, size, timed] {
            auto form = std::make_unique<TfrmStatisticsBase>();
            for (int i = 0; i < size; ++i)
                form->Data->AddValue(Variant(QStringLiteral("Value %1").arg(i)), i % 97 + 1);
            form->Data->CalcMaxValue();
            form->Definition->ShowAxisLabels = true;
            form->Definition->ChartType = ctPie;
            const double fill = seconds([&form] { form->FillSeries(); });
            form->Definition->ChartType = ctBar;
            const double refill = seconds([&form] { form->FillSeries(); });
            filled = form->Series1->Count();
            for (int i = 0; i < form->teeChart->SeriesCount(); ++i)
                filled = std::min(filled, form->teeChart->Series(i).Count());
            const double free = seconds([&form] { form.reset(); });
            return timed == QLatin1String("refill") ? refill : timed == QLatin1String("fill") ? fill : free;
        };
    };
    auto filledAll = [&filled](int size) { return filled == size; };

    // A page's chart command drawing bars, one for each title (TOP 0 takes
    // them all), as the page passes run it: the query, the chart's filling,
    // its drawing into a JPEG picture and the form's freeing.
    std::unique_ptr<TitledCatalogue> titled;
    auto barCommandRound = [&titled, &lines](int size) -> std::function<double()> {
        titled.reset();
        titled = std::make_unique<TitledCatalogue>(size);
        return [&titled, &lines] {
            lines = QStringList{"<p>##cmd:chart:800,400,1,1,1,book,title,,10,1,1,0##</p>"};
            return seconds([&] { titled->catalogue->ExpandChartCommands(lines); });
        };
    };
    auto drewBars = [&titled, &lines](int) {
        return titled->catalogue->PageImages.size() == 1
               && lines == QStringList{"<p><img src=\"*IMAGELIST:0\" width=\"800\" height=\"400\" border=\"0\"/></p>"};
    };

    const Pass all[] = {
        {"refill", "values", 300, [&](int size) { return redrawRound(size, "refill"); }, filledAll},
        {"large-refill", "values", 5000, [&](int size) { return redrawRound(size, "refill"); }, filledAll},
        {"large-fill", "values", 5000, [&](int size) { return redrawRound(size, "fill"); }, filledAll},
        {"large-free", "values", 5000, [&](int size) { return redrawRound(size, "free"); }, filledAll},
        {"bar-command", "values", 5000, barCommandRound, drewBars},
        {"chart", "values", 200, [&](int size) { return chartRound(size, false); },
         [&](int size) { return filled == size; }},
        {"chart-freeing", "values", 200, [&](int size) { return chartRound(size, true); },
         [&](int size) { return filled == size; }},
        {"placeholders", "placeholders", 1000,
         [&](int size) {
             auto page = std::make_shared<QString>("<html><head><title>Notes</title></head><body>\r\n");
             for (int i = 0; i < size; ++i)
                 *page += QStringLiteral("<p>Book %1: *rtf:Book:Notes:%2*</p>\r\n").arg(i).arg(1000000 + i);
             *page += "</body></html>\r\n";
             return [&expanded, &html, page] {
                 return seconds([&] { expanded = html.ExpandRichTextPlaceholders(*page, false, nullptr); });
             };
         },
         [&](int size) {
             // Records that do not exist have no notes: every placeholder goes.
             return !expanded.contains(QLatin1String("*rtf:")) && expanded.count(QLatin1String("<p>Book ")) == size;
         }},
        {"counts", "commands", 1000,
         [&](int size) {
             QStringList page{"<html><body>"};
             for (int i = 0; i < size; ++i)
                 page << QStringLiteral("<p>Row %1: ##cmd:count:book## books</p>").arg(i);
             page << "</body></html>";
             return [&lines, &catalogue, page] {
                 lines = page;
                 return seconds([&] { catalogue.ExpandCountCommands(lines); });
             };
         },
         [&](int size) {
             return lines.size() == size + 2 && lines[1] == "<p>Row 0: 1 books</p>"
                    && !PageText(lines).contains(QLatin1String("##cmd"));
         }},
        {"links", "parameters", 10000,
         [&](int size) {
             static const char* const parameters[] = {"title==war", "or", "pages>100", "pg=2"};
             auto link = std::make_shared<QString>();
             for (int i = 0; i < size; ++i) {
                 if (i > 0)
                     *link += u'@';
                 *link += QLatin1String(parameters[i % 4]);
             }
             return [&parser, link] {
                 return seconds([&] { parser.Parse(*link, QString(), false, false, QString(), "Book"); });
             };
         },
         [&](int size) {
             // Each cycle of four parameters gives a condition, an OR and a condition.
             return parser.Criteria.Count() == size / 4 * 3 + std::min(size % 4, 3) && parser.PageNumber == 2;
         }},
    };

    // Lists, title placeholders and character references: each read once.
    TSearchCriteria criteria;
    QString title;
    const Pass lists[] = {
        {"orderby", "items", 2000,
         [&](int size) {
             static const char* const items[] = {"Book.Title", "Book.Pages-d", "Book.Notes"};
             auto link = std::make_shared<QString>("title==war@orderby=");
             for (int i = 0; i < size; ++i) {
                 if (i > 0)
                     *link += u',';
                 *link += QLatin1String(items[i % 3]);
             }
             return [&parser, link] {
                 return seconds([&] {
                     parser.Order.Fields().Clear();
                     parser.Parse(*link, QString(), false, false, QString(), "Book");
                 });
             };
         },
         [&](int size) {
             return parser.Order.Fields().Count() == size && parser.Order.Fields().Items(1).Descending;
         }},
        {"filters", "conditions", 1000,
         [&](int size) {
             auto page = std::make_shared<QString>("Books where");
             criteria.Clear();
             for (int i = 0; i < size; ++i) {
                 *page += QStringLiteral(" Title |operator%1| |filter%1|").arg(i + 1);
                 TSearchItem& item = criteria.Add();
                 item.SetFieldName("Title");
                 item.SetOperator(soContains);
                 item.SetValue1(Variant(QStringLiteral("war %1").arg(i + 1)));
             }
             return [&title, &html, &criteria, page] {
                 return seconds([&] { title = html.ReplaceCriteriaPlaceholders(*page, criteria); });
             };
         },
         [&](int size) {
             return title.endsWith(QStringLiteral(" Title contains war %1").arg(size)) && !title.contains(u'|');
         }},
        {"ampersands", "characters", 10000,
         [&](int size) {
             // In a parameter that sets no condition, so that the time is the
             // command's own and not the engine's matching of a long value.
             const QStringList page{"<p>##cmd:count:book,xslparam:note=" + QString(size, u'&') + "##</p>"};
             return [&lines, &catalogue, page] {
                 lines = page;
                 return seconds([&] { catalogue.ExpandCountCommands(lines); });
             };
         },
         [&](int) { return lines == QStringList{"<p>1</p>"}; }},
    };

    std::printf("page_scale_bench: the time of ten times the work over the time of the work\n");
    bool ok = true;
    for (const Pass& pass : all)
        if (wanted.contains(QString::fromLatin1(pass.name)))
            ok = run(pass, scale) && ok;
    for (const Pass& pass : lists)
        if (wanted.contains(QString::fromLatin1(pass.name)))
            ok = run(pass, scale) && ok;
    FinalizeLumExplorerUnit();
    return ok ? 0 : 1;
}
