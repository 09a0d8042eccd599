// Chart palettes: a numbered palette colours the series and pie slices in
// turn; 0, an unknown number or a new theme leave the theme's own colours.
#include "platform/charts/Chart.h"

#include <QBarSet>
#include <QBarSeries>
#include <QPieSeries>
#include <QPieSlice>

#include <gtest/gtest.h>

TEST(ChartPalette, APaletteColoursSlicesAndBarsInTurn)
{
    TChart chart;
    TChartSeries& pie = chart.AddSeries(TSeriesKind::Pie);
    pie.Add(1, "a");
    pie.Add(2, "b");
    TChartSeries& bars = chart.AddSeries(TSeriesKind::Bar);
    bars.Add(3, "c");

    chart.ApplyPalette(2);
    const QList<QColor> colours = chart.PaletteColors();
    ASSERT_GE(colours.size(), 3);
    chart.Refresh();
    const auto slices = static_cast<QPieSeries*>(pie.QtSeries())->slices();
    EXPECT_EQ(slices.at(0)->brush().color(), colours.at(0));
    EXPECT_EQ(slices.at(1)->brush().color(), colours.at(1));
    EXPECT_EQ(static_cast<QBarSeries*>(bars.QtSeries())->barSets().at(0)->color(), colours.at(2));
}

TEST(ChartPalette, ZeroUnknownNumbersAndANewThemeKeepTheThemesColours)
{
    TChart chart;
    for (int number : {0, -1, TChart::PaletteCount() + 1}) {
        chart.ApplyPalette(number);
        EXPECT_TRUE(chart.PaletteColors().isEmpty()) << number;
    }
    chart.ApplyPalette(1);
    EXPECT_FALSE(chart.PaletteColors().isEmpty());
    chart.ApplyTheme(OperaTheme());
    EXPECT_TRUE(chart.PaletteColors().isEmpty());
}

// The points of a hidden pie take their colours before it draws them, so
// that the series after it are coloured alike whichever has been shown.
TEST(ChartPalette, AHiddenPieCountsItsPointsColours)
{
    TChart chart;
    chart.ApplyPalette(1);
    const QList<QColor> colours = chart.PaletteColors();
    ASSERT_GE(colours.size(), 4);
    TChartSeries& pie = chart.AddSeries(TSeriesKind::Pie);
    TChartSeries& donut = chart.AddSeries(TSeriesKind::Donut);
    pie.Active = false;
    pie.Add(std::vector<TChartValue>{{1, "a"}, {2, "b"}});
    donut.Add(std::vector<TChartValue>{{3, "c"}, {4, "d"}});
    chart.Refresh();
    auto sliceColours = [](const TChartSeries& series) {
        QList<QColor> seen;
        for (const QPieSlice* slice : static_cast<QPieSeries*>(series.QtSeries())->slices())
            seen << slice->brush().color();
        return seen;
    };
    EXPECT_EQ(sliceColours(pie), QList<QColor>());
    EXPECT_EQ(sliceColours(donut), (QList<QColor>{colours.at(2), colours.at(3)}));

    pie.Active = true;
    donut.Active = false;
    chart.Refresh();
    EXPECT_EQ(sliceColours(pie), (QList<QColor>{colours.at(0), colours.at(1)}));
}
