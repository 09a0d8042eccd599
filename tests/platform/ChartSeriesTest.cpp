// Points handed to a chart series together give the series and its Qt model
// exactly what the same points added one by one give, for every kind of
// series, ties of position and points added to a series that has some; the
// legend's entries where the chart looks for them.
#include "platform/charts/Chart.h"
#include "support/ChartPoints.h"

#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsItemGroup>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>

#include <gtest/gtest.h>

#include <vector>

namespace {

// What a series and its Qt series hold, as text, point by point.
QStringList contents(const TChartSeries& series)
{
    QStringList seen;
    for (int i = 0; i < series.Count(); ++i)
        seen << QStringLiteral("point %1 %2 %3").arg(series.Value(i)).arg(series.Position(i)).arg(series.Label(i));
    return seen + QtSeriesPoints(series, true);
}

// Positions with ties and out of order, some below those already there.
std::vector<TChartXY> mixedPoints(int first)
{
    const double positions[] = {3, 1, 3, 0, -2, 1, 7, 3, 0.5, -2};
    std::vector<TChartXY> points;
    for (int i = 0; i < 10; ++i)
        points.push_back({double(first + i), positions[i], QStringLiteral("p%1").arg(first + i)});
    return points;
}

}  // namespace

TEST(ChartSeries, PointsHandedOverTogetherAreThePointsAddedOneByOne)
{
    const TSeriesKind kinds[] = {TSeriesKind::Bar, TSeriesKind::HorizBar, TSeriesKind::Line, TSeriesKind::Pie,
                                 TSeriesKind::Donut};
    for (TSeriesKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        TChart together;
        TChart oneByOne;
        TChartSeries& a = together.AddSeries(kind);
        TChartSeries& b = oneByOne.AddSeries(kind);

        // Values at the next positions, then points at given positions, then
        // values again after them, twice over a cleared series.
        for (int round = 0; round < 2; ++round) {
            const std::vector<TChartValue> values = {{5, "a"}, {0, ""}, {-3.5, "a"}, {12, "d"}};
            a.Add(values);
            for (const TChartValue& v : values)
                b.Add(v.Value, v.Label);
            const std::vector<TChartXY> points = mixedPoints(round * 10);
            a.AddXY(points);
            for (const TChartXY& p : points)
                b.AddXY(p.X, p.Y, p.Label);
            a.Add(std::vector<TChartValue>{{1, "x"}});
            b.Add(1, "x");
            a.Add(std::vector<TChartValue>{});
            a.AddXY(std::vector<TChartXY>{});
            EXPECT_EQ(contents(a), contents(b)) << round;
            EXPECT_EQ(a.Count(), 15);
            a.Clear();
            b.Clear();
        }
    }
}

// A hidden series keeps the points it is given and builds them into its Qt
// series when the chart is first laid out with it shown: then it holds what
// a series given them while shown holds. Cleared while hidden, it builds
// nothing.
TEST(ChartSeries, AHiddenSeriesBuildsItsPointsWhenShown)
{
    const TSeriesKind kinds[] = {TSeriesKind::Bar, TSeriesKind::HorizBar, TSeriesKind::Line, TSeriesKind::Pie,
                                 TSeriesKind::Donut};
    const std::vector<TChartValue> values = {{5, "a"}, {-3.5, "b"}, {12, "c"}};
    for (TSeriesKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        TChart shownChart;
        TChartSeries& shown = shownChart.AddSeries(kind);
        shown.Add(values);
        shown.AddXY(mixedPoints(0));

        TChart hiddenChart;
        TChartSeries& hidden = hiddenChart.AddSeries(kind);
        hidden.Active = false;
        hidden.Add(values);
        hidden.AddXY(mixedPoints(0));
        EXPECT_EQ(hidden.Count(), shown.Count());
        hiddenChart.Refresh();
        EXPECT_EQ(contents(hidden), QStringList(contents(shown).mid(0, shown.Count())));
        EXPECT_EQ(hiddenChart.chart()->legend()->markers(hidden.QtSeries()).size(),
                  kind == TSeriesKind::Pie || kind == TSeriesKind::Donut ? 0 : 1);

        hidden.Active = true;
        hiddenChart.Refresh();
        EXPECT_EQ(contents(hidden), contents(shown));

        // Cleared and given points again while hidden, it shows only those.
        hidden.Active = false;
        hiddenChart.Refresh();
        hidden.Clear();
        hidden.Add(std::vector<TChartValue>{{7, "d"}});
        hidden.Active = true;
        hiddenChart.Refresh();
        shown.Clear();
        shown.Add(std::vector<TChartValue>{{7, "d"}});
        EXPECT_EQ(contents(hidden), contents(shown));
    }
}

// Clearing a pie and freeing a chart take the legend's entries out of the
// item group in which Qt keeps them, one entry per slice: the group must be
// where the chart looks for it, or both would cost the square of the slices.
TEST(ChartSeries, TheLegendKeepsItsEntriesInTheGroupTheChartLooksIn)
{
    TChart chart;
    TChartSeries& pie = chart.AddSeries(TSeriesKind::Pie);
    TChartSeries& donut = chart.AddSeries(TSeriesKind::Donut);
    pie.Add(std::vector<TChartValue>{{1, "a"}, {2, "b"}, {3, "c"}});
    donut.Add(std::vector<TChartValue>{{4, "d"}, {5, "e"}});
    const QLegend& legend = *chart.chart()->legend();
    const QGraphicsItemGroup* group = LegendEntryGroup(legend);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->childItems().size(), 5);
    const QStringList donutBefore = contents(donut);

    // Cleared, a pie's entries go and the other's stay in the group.
    pie.Clear();
    ASSERT_EQ(LegendEntryGroup(legend), group);
    EXPECT_EQ(group->childItems().size(), 2);
    EXPECT_EQ(legend.markers(donut.QtSeries()).size(), 2);
    pie.Add(std::vector<TChartValue>{{6, "f"}});
    EXPECT_EQ(group->childItems().size(), 3);
    EXPECT_EQ(contents(donut), donutBefore);
}
