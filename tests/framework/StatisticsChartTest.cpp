// The statistics chart: gap filling by the three groupings, the value
// format and themes, the chart's set-up from a definition and its data, the
// series filled page by page and read back from the Qt chart model, and one
// chart drawn offscreen and saved as a JPEG file.
#include "framework/StatisticsBase.h"

#include "foundation/LumCommonBase.h"
#include "framework/LumDateFunc.h"
#include "framework/TomeDB.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "support/ChartPoints.h"

#include <QAbstractAxis>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

using Labels = QStringList;

// Each test gets a fresh fixture and form; SetUp installs default format settings and derives the
// date formats before every test, so the date labels that the gap tests expect start from the same
// formats each time.
class StatisticsChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFormatSettings(FormatSettings());
        DeriveDateFormats();
    }

    // Gap items carry only a label, so each value is checked to be 0 while the labels are
    // gathered; the index is streamed to name a failing item.
    Labels labels(const TStatisticsData& data) const
    {
        Labels result;
        for (int i = 0; i < data.Count(); ++i) {
            result << data.Items(i).Label.toString();
            EXPECT_EQ(data.Items(i).Value, 0) << i;
        }
        return result;
    }

    // Fills the gaps into an empty data object, so the result holds only the dates that were
    // added.
    Labels gaps(const QString& from, const QString& to, std::uint8_t grouping)
    {
        TStatisticsData data;
        form.FillDateGaps(from, to, grouping, data);
        return labels(data);
    }

    // count values 1..count labelled V1..
    void fillData(int count)
    {
        // Replaces any earlier data; the values are 10, 20, … and CalcMaxValue sets the axis top
        // with headroom, e.g. 3 values give a largest value of 30 and a top of 31.5.
        form.Data = std::make_unique<TStatisticsData>();
        for (int i = 1; i <= count; ++i)
            form.Data->AddValue(Variant(QString("V%1").arg(i)), i * 10);
        form.Data->CalcMaxValue();
    }

    static QList<double> barValues(const TChartSeries& series)
    {
        QList<double> values;
        const QBarSet* set = static_cast<QAbstractBarSeries*>(series.QtSeries())->barSets().at(0);
        for (int i = 0; i < set->count(); ++i)
            values << set->at(i);
        return values;
    }

    QStringList categories(Qt::Alignment alignment)
    {
        // Returns the categories of the first category axis found at the alignment, or an empty
        // list when there is none.
        for (QAbstractAxis* axis : form.teeChart->chart()->axes(Qt::Horizontal | Qt::Vertical))
            if (axis->alignment() == alignment)
                if (auto* categoryAxis = qobject_cast<QBarCategoryAxis*>(axis))
                    return categoryAxis->categories();
        return {};
    }

    QValueAxis* valueAxis(Qt::Alignment alignment)
    {
        // Returns the first axis at the alignment, cast to a value axis; this is nullptr when that
        // axis is a category axis or when no axis has the alignment.
        for (QAbstractAxis* axis : form.teeChart->chart()->axes(Qt::Horizontal | Qt::Vertical))
            if (axis->alignment() == alignment)
                return qobject_cast<QValueAxis*>(axis);
        return nullptr;
    }

    TfrmStatisticsBase form;
};

}  // namespace

TEST_F(StatisticsChartTest, FillDateGaps)
{
    struct Case {
        const char* from;
        const char* to;
        std::uint8_t grouping;
        Labels added;
    };
    // Only dates strictly between the two ends are added: 202403 to 202406 gives April and May,
    // and 2024 is a leap year, so 27 February to 1 March adds both the 28th and the 29th, while
    // 2023 adds only the 28th. A reversed year range adds nothing.
    const Case cases[] = {
        {"202403", "202406", dgMonth, {"Apr 2024", "May 2024"}},
        {"202400", "202403", dgMonth, {"Jan 2024", "Feb 2024"}},  // before the first month of a year
        {"202406", "202413", dgMonth, {"Jul 2024", "Aug 2024", "Sep 2024", "Oct 2024", "Nov 2024", "Dec 2024"}},
        {"202412", "202413", dgMonth, {}},  // after December nothing is left
        {"202312", "202402", dgMonth, {"Jan 2024"}},
        {"202311", "202402", dgMonth, {"Dec 2023", "Jan 2024"}},
        {"202403", "202404", dgMonth, {}},
        {"20240227", "20240301", dgDay, {"28/02/2024", "29/02/2024"}},
        {"20230227", "20230301", dgDay, {"28/02/2023"}},
        {"20240227", "20240228", dgDay, {}},
        {"20240130", "20240203", dgDay, {"31/01/2024", "01/02/2024", "02/02/2024"}},
        {"20231231", "20240102", dgDay, {"01/01/2024"}},
        {"2021", "2024", dgYear, {"2022", "2023"}},
        {"2023", "2024", dgYear, {}},
        {"2024", "2021", dgYear, {}},
        {"x", "3", dgYear, {"1", "2"}},  // a label that is no number counts as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(gaps(c.from, c.to, c.grouping), c.added) << c.from << " to " << c.to;
}

TEST_F(StatisticsChartTest, AGapOfMoreDatesThanAChartShowsIsLeftAsItIs)
{
    // Gives the yyyymmdd number of 2 January 2000 plus steps days, so counting from 20000101
    // exactly steps days lie strictly between the two ends.
    const auto lastDay = [](int steps) {
        const QDate day = QDate(2000, 1, 2).addDays(steps);
        return QString::number(day.year() * 10000 + day.month() * 100 + day.day());
    };
    struct Case {
        QString from;
        QString to;
        std::uint8_t grouping;
        int added;
    };
    // Dates from the one after from up to the one before to.
    const Case cases[] = {
        {"1000", "5097", dgYear, MaxFilledDates},  // 1001 to 5096
        {"1000", "5098", dgYear, 0},
        {"199912", "234105", dgMonth, MaxFilledDates},  // January 2000 to April 2341
        {"199912", "234106", dgMonth, 0},
        {"-00003", "000001", dgMonth, 3},  // months below 0 count up to 0
        {"20000101", lastDay(MaxFilledDates), dgDay, MaxFilledDates},
        {"20000101", lastDay(MaxFilledDates + 1), dgDay, 0},
    };
    for (const Case& c : cases) {
        // A fresh form for each case, so no case runs on a form that an earlier case has filled.
        TfrmStatisticsBase fresh;
        TStatisticsData data;
        fresh.FillDateGaps(c.from, c.to, c.grouping, data);
        EXPECT_EQ(data.Count(), c.added) << c.from.toStdString() << " to " << c.to.toStdString();
    }
}

TEST_F(StatisticsChartTest, FillDateGapsFromADayThatIsNoDateRaises)
{
    TStatisticsData data;
    // A six-digit month value read as a day is no date; the exception is raised before anything is
    // added, so the data stays empty.
    EXPECT_THROW(form.FillDateGaps("202406", "20240701", dgDay, data), EConvertError);
    EXPECT_EQ(data.Count(), 0);
}

TEST_F(StatisticsChartTest, ValueFormat)
{
    TDBTable table;
    TDBField& plain = table.AddField<TDBField>("Pages");
    TDBFieldNumeric& twoDecimals = table.AddField<TDBFieldNumeric>("Price");
    twoDecimals.Decimals = 2;
    TDBFieldNumeric& noDecimals = table.AddField<TDBFieldNumeric>("Count");

    // With no sum field the format has no decimals; only a numeric sum field with Decimals 2 adds
    // ".00", and a numeric field with default decimals or a plain field keeps "#,##0".
    EXPECT_EQ(form.GetValueFormat(), "#,##0");
    form.Definition->SumField = &twoDecimals;
    EXPECT_EQ(form.GetValueFormat(), "#,##0.00");
    form.Definition->SumField = &noDecimals;
    EXPECT_EQ(form.GetValueFormat(), "#,##0");
    form.Definition->SumField = &plain;
    EXPECT_EQ(form.GetValueFormat(), "#,##0");
}

TEST_F(StatisticsChartTest, ThemeClasses)
{
    const TChartTheme dark{"Dark", QChart::ChartThemeDark};
    const TChartTheme blue{"Blue", QChart::ChartThemeBlueCerulean};
    form.ThemeClasses = {&dark, &blue};
    // An index inside ThemeClasses returns that entry; 2 and -1 fall outside and return the Opera
    // theme.
    EXPECT_EQ(&form.GetThemeClass(0), &dark);
    EXPECT_EQ(&form.GetThemeClass(1), &blue);
    EXPECT_EQ(&form.GetThemeClass(2), &OperaTheme());
    EXPECT_EQ(&form.GetThemeClass(-1), &OperaTheme());
    EXPECT_EQ(OperaTheme().Name, "Opera");
}

TEST_F(StatisticsChartTest, DepthFollowsTheNumberOfValues)
{
    // Depth steps down with the number of values: up to 15 gives 15 percent, 16 to 31 gives 10,
    // and 32 or more gives 5.
    for (const auto& [count, percent] : {std::pair(10, 15), std::pair(15, 15), std::pair(16, 10), std::pair(31, 10),
                                         std::pair(32, 5), std::pair(100, 5)}) {
        fillData(count);
        form.SetupChart();
        EXPECT_EQ(form.teeChart->Chart3DPercent, percent) << count;
    }
}

TEST_F(StatisticsChartTest, SetupAppliesTheDefinition)
{
    fillData(3);
    TStatisticsDefinitionItem& d = *form.Definition;
    d.View3D = true;
    d.ShowLegend = false;
    d.ShowMarks = true;
    d.ShowAxisLabels = true;
    for (std::int32_t type : {ctBar, ctHorizBar, ctLine, ctPie, ctDonut}) {
        SCOPED_TRACE(type);
        d.ChartType = type;
        form.SetupChart();
        TChart& chart = *form.teeChart;
        EXPECT_TRUE(chart.View3D);
        EXPECT_FALSE(chart.LegendVisible);
        for (int i = 0; i < 5; ++i) {
            // Only the series at index type - 1 is active, so each chart type has its own series,
            // and the other four stay set up but inactive.
            EXPECT_EQ(chart.Series(i).Active, i + 1 == type) << i;
            EXPECT_TRUE(chart.Series(i).MarksVisible);
            EXPECT_EQ(chart.Series(i).MarksArrowColor, QColor(128, 128, 128));
            EXPECT_EQ(chart.Series(i).ValueFormat, "#,##0");
        }
        // Horizontal bars swap the axes: values run along the bottom and labels along the left.
        const TChartAxis& values = type == ctHorizBar ? chart.BottomAxis : chart.LeftAxis;
        const TChartAxis& texts = type == ctHorizBar ? chart.LeftAxis : chart.BottomAxis;
        EXPECT_EQ(values.LabelStyle, TAxisLabelStyle::Value);
        EXPECT_EQ(values.AxisValuesFormat, "#,##0");
        EXPECT_EQ(values.Increment, 1);
        EXPECT_FALSE(values.Automatic);
        EXPECT_EQ(values.Minimum, 0);
        // The fixed maximum is the data's MaxValue: 30 × 1.05 = 31.5 for three values.
        EXPECT_DOUBLE_EQ(values.Maximum, 31.5);
        EXPECT_EQ(texts.LabelStyle, TAxisLabelStyle::Text);
        EXPECT_TRUE(texts.LabelsVisible);
        for (const TChartAxis* axis : {&chart.BottomAxis, &chart.LeftAxis}) {
            EXPECT_EQ(axis->MinimumOffset, 0);
            EXPECT_EQ(axis->MaximumOffset, 0);
            EXPECT_FALSE(axis->TicksVisible);
            EXPECT_EQ(axis->MinorTickCount, 0);
        }
    }
    d.ShowAxisLabels = false;
    d.ChartType = ctHorizBar;
    // With axis labels off, the text axis hides its labels; for horizontal bars that is the left
    // axis, which is also left automatic.
    form.SetupChart();
    EXPECT_FALSE(form.teeChart->LeftAxis.LabelsVisible);
    EXPECT_TRUE(form.teeChart->LeftAxis.Automatic);
    d.ChartType = ctBar;
    form.SetupChart();
    EXPECT_FALSE(form.teeChart->BottomAxis.LabelsVisible);
}

TEST_F(StatisticsChartTest, PointsPerPageOnlyOnTheLastOfSeveralPages)
{
    form.Definition->PointsPerPage = 32;
    struct Case {
        int count;
        int page;
        int points;
    };
    // With 63 values at 32 per page, page 2 is the last of two pages and gets MaxPointsPerPage 32;
    // page 1 of the same data, and the single page of 20 values, get 0.
    for (const Case& c : {Case{63, 2, 32}, Case{63, 1, 0}, Case{20, 1, 0}}) {
        fillData(c.count);
        form.Data->ItemsPerPage = 32;
        form.Data->ChartType = ctBar;
        form.Data->CurrentPage = c.page;
        form.SetupChart();
        EXPECT_EQ(form.teeChart->MaxPointsPerPage, c.points) << c.count << " values, page " << c.page;
    }
}

TEST_F(StatisticsChartTest, ResetAxesUndoesZoom)
{
    fillData(3);
    form.FillSeries();
    form.teeChart->resize(400, 200);
    form.teeChart->Draw();  // lays the plot out, which a zoom needs
    form.teeChart->chart()->zoomIn();
    form.Zoomed = true;
    ASSERT_TRUE(form.teeChart->Zoomed());
    // ResetAxes must clear both the chart's zoom and the form's Zoomed flag, and return both axes
    // to automatic.
    form.ResetAxes();
    EXPECT_FALSE(form.teeChart->Zoomed());
    EXPECT_FALSE(form.Zoomed);
    EXPECT_TRUE(form.teeChart->BottomAxis.Automatic);
    EXPECT_TRUE(form.teeChart->LeftAxis.Automatic);
}

// Each chart type shows the current page in its own Qt series; the other
// Qt series build nothing, while every series holds the page's points.
TEST_F(StatisticsChartTest, TheShownSeriesHoldsTheCurrentPage)
{
    fillData(5);
    form.Data->ItemsPerPage = 2;
    form.Data->ChartType = ctBar;
    // Two per page makes page 2 hold the third and fourth values, 30 and 40.
    form.Data->CurrentPage = 2;  // V3 and V4
    struct Case {
        std::int32_t type;
        QStringList drawn;
    };
    const Case cases[] = {
        {ctBar, {"bar 30", "bar 40"}},
        // The horizontal bars put the page's first value at the top, the last position.
        {ctHorizBar, {"bar 40", "bar 30"}},
        {ctLine, {"line 0 30", "line 1 40"}},
        {ctPie, {"slice V3 30", "slice V4 40"}},
        {ctDonut, {"slice V3 30", "slice V4 40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        form.Definition->ChartType = c.type;
        form.FillSeries();
        for (int i = 0; i < 5; ++i) {
            const TChartSeries& series = form.teeChart->Series(i);
            EXPECT_EQ(QtSeriesPoints(series), i + 1 == c.type ? c.drawn : QStringList()) << i;
            // Every series holds the page's two points, even those whose Qt series draws nothing.
            EXPECT_EQ(series.Count(), 2) << i;
        }
    }
    // Series5 is the donut, drawn as a pie with a hole.
    EXPECT_GT(static_cast<QPieSeries*>(form.Series5->QtSeries())->holeSize(), 0);
    EXPECT_EQ(form.Series2->Label(0), "V4");
    EXPECT_EQ(form.Series2->Label(1), "V3");
    // In the horizontal series the first page value is stored second and lies further along the
    // axis than V4.
    EXPECT_GT(form.Series2->Position(1), form.Series2->Position(0));

    // Filling again starts from empty series, the one shown before too.
    form.Data->CurrentPage = 3;
    form.Definition->ChartType = ctBar;
    form.FillSeries();
    EXPECT_EQ(QtSeriesPoints(*form.Series1), QStringList{"bar 50"});
    EXPECT_EQ(QtSeriesPoints(*form.Series5), QStringList());
    // Page 3 holds only V5; Series5 was the donut shown last time and now holds the point but
    // draws nothing.
    EXPECT_EQ(form.Series5->Count(), 1);
}

// A chart type set up after the filling shows the page that the filling
// took: its series builds its drawing when the chart is laid out again, and
// the series shown before keeps its own.
TEST_F(StatisticsChartTest, ASeriesShownLaterGetsThePageThen)
{
    fillData(3);
    form.Definition->ShowLegend = true;
    form.Definition->ChartType = ctBar;
    form.FillSeries();
    // Replacing Data after the fill leaves the series with the three values they took.
    fillData(1);  // data read after the filling does not reach the chart
    const QStringList slices = {"slice V1 10", "slice V2 20", "slice V3 30"};
    const QLegend& legend = *form.teeChart->chart()->legend();
    ASSERT_EQ(QtSeriesPoints(*form.Series4), QStringList());
    // The pie has never been shown, so its Qt series has no slices and no legend markers yet.
    EXPECT_EQ(legend.markers(form.Series4->QtSeries()).size(), 0);

    bool donutShown = false;
    // Pie comes both first and last, and the donut once, so the loop shows that a built drawing
    // stays in place when another type is shown, and that the donut builds only after it has been
    // shown.
    for (std::int32_t type : {ctPie, ctBar, ctDonut, ctPie}) {
        SCOPED_TRACE(type);
        form.Definition->ChartType = type;
        form.SetupChart();
        form.teeChart->Refresh();
        donutShown = donutShown || type == ctDonut;
        EXPECT_EQ(QtSeriesPoints(*form.Series1), (QStringList{"bar 10", "bar 20", "bar 30"}));
        EXPECT_EQ(QtSeriesPoints(*form.Series4), slices);
        EXPECT_EQ(QtSeriesPoints(*form.Series5), donutShown ? slices : QStringList());
    }
    // Horizontal bars and lines were never shown, so their Qt series stay empty.
    EXPECT_EQ(QtSeriesPoints(*form.Series2), QStringList());
    EXPECT_EQ(QtSeriesPoints(*form.Series3), QStringList());
    // Once shown, each pie slice is one legend marker: three.
    EXPECT_EQ(legend.markers(form.Series4->QtSeries()).size(), 3);
}

TEST_F(StatisticsChartTest, TheChartModelShowsTheActiveSeriesWithItsLabels)
{
    fillData(3);
    form.Definition->ShowAxisLabels = true;

    form.Definition->ChartType = ctBar;
    form.FillSeries();
    form.teeChart->Refresh();
    EXPECT_TRUE(form.Series1->QtSeries()->isVisible());
    EXPECT_FALSE(form.Series2->QtSeries()->isVisible());
    EXPECT_FALSE(form.Series4->QtSeries()->isVisible());
    // A bar chart puts the labels on a bottom category axis and the values on a left value axis
    // running from 0 to the data's top of 31.5.
    EXPECT_EQ(categories(Qt::AlignBottom), (QStringList{"V1", "V2", "V3"}));
    ASSERT_NE(valueAxis(Qt::AlignLeft), nullptr);
    EXPECT_EQ(valueAxis(Qt::AlignLeft)->min(), 0);
    EXPECT_DOUBLE_EQ(valueAxis(Qt::AlignLeft)->max(), 31.5);

    form.Definition->ChartType = ctHorizBar;
    form.FillSeries();
    form.teeChart->Refresh();
    EXPECT_TRUE(form.Series2->QtSeries()->isVisible());
    EXPECT_FALSE(form.Series1->QtSeries()->isVisible());
    // Categories run bottom to top: the first value is the top one.
    EXPECT_EQ(categories(Qt::AlignLeft), (QStringList{"V3", "V2", "V1"}));
    ASSERT_NE(valueAxis(Qt::AlignBottom), nullptr);
    EXPECT_DOUBLE_EQ(valueAxis(Qt::AlignBottom)->max(), 31.5);

    form.Definition->ChartType = ctPie;
    form.FillSeries();
    form.teeChart->Refresh();
    EXPECT_TRUE(form.Series4->QtSeries()->isVisible());
    // Pie charts use no axes, so the chart model holds none.
    EXPECT_TRUE(form.teeChart->chart()->axes().isEmpty());
}

TEST_F(StatisticsChartTest, ChartDrawsOffscreenAndSavesAsJpeg)
{
    fillData(6);
    form.Definition->ShowMarks = true;
    form.Definition->ShowAxisLabels = true;
    form.FillSeries();
    form.teeChart->TitleVisible = true;
    form.teeChart->TitleText = QStringList{"Books per value"};
    form.teeChart->resize(400, 200);

    for (std::int32_t type : {ctHorizBar, ctLine, ctPie, ctDonut}) {
        form.Definition->ChartType = type;
        form.FillSeries();
        // Each type draws at the widget's own size of 400 by 200.
        EXPECT_EQ(form.teeChart->Draw().size(), QSize(400, 200)) << type;
    }
    form.Definition->ChartType = ctBar;
    form.FillSeries();
    const QImage drawn = form.teeChart->Draw();
    ASSERT_EQ(drawn.size(), QSize(400, 200));
    QSet<QRgb> colours;
    // Sampling every fourth pixel in both directions gives 100 × 50 = 5000 points; more than three
    // colours means the bars, marks and title were painted.
    for (int y = 0; y < drawn.height(); y += 4)
        for (int x = 0; x < drawn.width(); x += 4)
            colours.insert(drawn.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << "the picture is blank";

    const QByteArray jpeg = form.teeChart->ExportJpeg();
    ASSERT_GT(jpeg.size(), 2);
    // FF D8 is the start-of-image marker that every JPEG stream begins with.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("chart.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(jpeg), jpeg.size());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Writing to a temporary file and decoding it back checks that the exported bytes form a whole
    // 400 by 200 image.
    const QImage read = DecodeJpeg(file.readAll());
    EXPECT_EQ(read.size(), QSize(400, 200));
}

// A page of many values with repeated labels: every series holds the page
// in its order, the horizontal bars from the top, the category axis tells
// equal labels apart, and each slice of the pie, once shown, is a legend
// entry.
TEST(StatisticsChartFill, APageOfRepeatedLabelsFillsEverySeries)
{
    TfrmStatisticsBase form;
    for (int i = 0; i < 70; ++i)
        form.Data->AddValue(Variant(QStringLiteral("Value %1").arg(i % 25)), double((i * 37) % 101));
    form.Data->CalcMaxValue();
    form.Data->ChartType = ctHorizBar;
    form.Data->ItemsPerPage = 32;
    form.Data->CurrentPage = 2;  // values 32 to 63
    form.Definition->ChartType = ctHorizBar;
    form.Definition->ShowAxisLabels = true;
    form.FillSeries();

    QStringList labels;
    QList<double> values;
    // The same formulas give the expected page: items 32 to 63 of the data.
    for (int i = 32; i < 64; ++i) {
        labels << QStringLiteral("Value %1").arg(i % 25);
        values << double((i * 37) % 101);
    }
    for (TChartSeries* series : {form.Series1, form.Series3, form.Series4, form.Series5}) {
        ASSERT_EQ(series->Count(), 32);
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(series->Label(i), labels[i]) << i;
            EXPECT_EQ(series->Value(i), values[i]) << i;
        }
    }
    // The first value of the page is the top bar, the last position.
    ASSERT_EQ(form.Series2->Count(), 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(form.Series2->Label(i), labels[31 - i]) << i;
        EXPECT_EQ(form.Series2->Value(i), values[31 - i]) << i;
    }
    QStringList categories;
    for (QAbstractAxis* axis : form.teeChart->chart()->axes())
        if (auto* categoryAxis = qobject_cast<QBarCategoryAxis*>(axis))
            categories = categoryAxis->categories();
    ASSERT_EQ(categories.size(), 32);
    // All 32 categories differ even though labels such as "Value 7" occur twice on the page (items
    // 32 and 57).
    EXPECT_EQ(QSet<QString>(categories.begin(), categories.end()).size(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(QString(categories[i]).remove(QChar(0x200B)), labels[31 - i]) << i;

    // The pie has not been shown yet, so it has no legend markers.
    EXPECT_EQ(form.teeChart->chart()->legend()->markers(form.Series4->QtSeries()).size(), 0);
    form.Definition->ChartType = ctPie;
    form.SetupChart();
    form.teeChart->Refresh();
    // After the set-up and refresh, the pie holds the same page as the bars, one slice per value.
    const QList<QPieSlice*> slices = static_cast<QPieSeries*>(form.Series4->QtSeries())->slices();
    ASSERT_EQ(slices.size(), 32);
    EXPECT_EQ(slices[7]->label(), labels[7]);
    EXPECT_EQ(slices[7]->value(), values[7]);
    EXPECT_EQ(form.teeChart->chart()->legend()->markers(form.Series4->QtSeries()).size(), 32);
}

namespace {

// Three values labelled A, B and C, filled as a chart of the type.
void showValues(TfrmStatisticsBase& shown, std::int32_t chartType)
{
    // Replaces the form's data with three new values, so a second call changes the data as well as
    // the chart type.
    shown.Data = std::make_unique<TStatisticsData>();
    for (const auto& [label, value] : {std::pair("A", 10), std::pair("B", 40), std::pair("C", 20)})
        shown.Data->AddValue(Variant(QString(label)), value);
    shown.Data->CalcMaxValue();
    shown.Definition->ChartType = chartType;
    shown.Definition->ShowLegend = true;
    shown.Definition->ShowAxisLabels = true;
    shown.FillSeries();
}

// The chart as the screen shows it once pending events have run.
QImage onScreen(TfrmStatisticsBase& shown)
{
    // Runs pending events so that the layout and painting from the last fill are done before the
    // widget is grabbed.
    QCoreApplication::processEvents();
    return shown.teeChart->grab().toImage();
}

int visibleLegendEntries(const TChart& chart)
{
    int visible = 0;
    // Counts only markers that are shown; hidden markers of inactive series are skipped.
    for (const QLegendMarker* marker : chart.chart()->legend()->markers())
        visible += marker->isVisible() ? 1 : 0;
    return visible;
}

}  // namespace

TEST(StatisticsChartOnScreen, EveryFillShowsExactlyTheCurrentDefinition)
{
    // Each pair moves between different kinds of chart, among them pie to bars, bars to horizontal
    // bars, and a donut to a pie.
    const std::pair<std::int32_t, std::int32_t> changes[] = {
        {ctPie, ctBar}, {ctBar, ctHorizBar}, {ctHorizBar, ctLine}, {ctDonut, ctPie}, {ctLine, ctDonut}};
    for (const auto& [before, after] : changes) {
        SCOPED_TRACE(testing::Message() << before << " then " << after);
        TfrmStatisticsBase shown;
        shown.resize(640, 720);
        shown.show();
        showValues(shown, before);
        onScreen(shown);
        showValues(shown, after);
        // The first grab forces the earlier chart onto the screen, so the second grab shows what
        // changing the type leaves behind.
        const QImage changed = onScreen(shown);

        // The same definition filled once into a fresh form, its chart laid
        // out from its settings.
        TfrmStatisticsBase fresh;
        fresh.resize(640, 720);
        fresh.show();
        showValues(fresh, after);
        fresh.teeChart->Refresh();
        const QImage reference = onScreen(fresh);

        ASSERT_EQ(changed.size(), reference.size());
        // Pixel equality with the fresh form means nothing from the earlier type remains on
        // screen.
        EXPECT_TRUE(changed == reference) << "the widget does not show the current definition";
        // Even with ShowLegend on, only pies and donuts have visible legend entries, one per
        // slice; the other types have none.
        const int slices = after == ctPie || after == ctDonut ? 3 : 0;
        EXPECT_EQ(visibleLegendEntries(*shown.teeChart), slices);
    }
}

TEST(StatisticsUnit, StartUpRegistersTheClipboardFormat)
{
    InitStatisticsBaseUnit();
    // The registered ID must be at least 0xC000, and registering the same name again returns the
    // same ID, while a different name gets a different one.
    EXPECT_GE(CF_GS_DesignedObjects, 0xC000u);
    EXPECT_EQ(CF_GS_DesignedObjects, RegisterClipboardFormat("cf_gs_designedobjects"));
    EXPECT_NE(CF_GS_DesignedObjects, RegisterClipboardFormat("Another format"));
    ASSERT_NE(DesignedObjects, nullptr);
    EXPECT_TRUE(DesignedObjects->isEmpty());
    // After the unit finishes, DesignedObjects is reset to nullptr.
    FinalizeStatisticsBaseUnit();
    EXPECT_EQ(DesignedObjects, nullptr);
}

TEST(StatisticsUnit, FormCaption)
{
    const TfrmStatisticsBase form;
    EXPECT_EQ(form.windowTitle(), "Statistics");
}
