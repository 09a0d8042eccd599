// Points handed to a chart series together give the series and its Qt model
// exactly what the same points added one by one give, for every kind of
// series, ties of position and points added to a series that has some.
#include "platform/charts/Chart.h"

#include <QBarSet>
#include <QBarSeries>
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
    QAbstractSeries* qt = series.QtSeries();
    switch (series.Kind()) {
    case TSeriesKind::Bar:
    case TSeriesKind::HorizBar: {
        const QBarSet* set = static_cast<QAbstractBarSeries*>(qt)->barSets().at(0);
        for (int i = 0; i < set->count(); ++i)
            seen << QStringLiteral("bar %1").arg(set->at(i));
        break;
    }
    case TSeriesKind::Line:
        for (const QPointF& p : static_cast<QLineSeries*>(qt)->points())
            seen << QStringLiteral("line %1 %2").arg(p.x()).arg(p.y());
        break;
    case TSeriesKind::Pie:
    case TSeriesKind::Donut:
        for (const QPieSlice* slice : static_cast<QPieSeries*>(qt)->slices())
            seen << QStringLiteral("slice %1 %2 %3")
                        .arg(slice->label())
                        .arg(slice->value())
                        .arg(slice->brush().color().name());
        break;
    }
    return seen;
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
