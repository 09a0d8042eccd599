// What a chart series' Qt series holds, point by point, as text: the values
// of bars, the points of a line, the labels and values of slices (and their
// colours when asked), for tests that read back what a chart draws.
#pragma once

#include "platform/charts/Chart.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QColor>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStringList>

inline QStringList QtSeriesPoints(const TChartSeries& series, bool sliceColours = false)
{
    QStringList drawn;
    QAbstractSeries* qt = series.QtSeries();
    switch (series.Kind()) {
    case TSeriesKind::Bar:
    case TSeriesKind::HorizBar: {
        const QBarSet* set = static_cast<QAbstractBarSeries*>(qt)->barSets().at(0);
        for (int i = 0; i < set->count(); ++i)
            drawn << QStringLiteral("bar %1").arg(set->at(i));
        break;
    }
    case TSeriesKind::Line:
        for (const QPointF& p : static_cast<QLineSeries*>(qt)->points())
            drawn << QStringLiteral("line %1 %2").arg(p.x()).arg(p.y());
        break;
    case TSeriesKind::Pie:
    case TSeriesKind::Donut:
        for (const QPieSlice* slice : static_cast<QPieSeries*>(qt)->slices()) {
            QString text = QStringLiteral("slice %1 %2").arg(slice->label()).arg(slice->value());
            if (sliceColours)
                text += u' ' + slice->brush().color().name();
            drawn << text;
        }
        break;
    }
    return drawn;
}
