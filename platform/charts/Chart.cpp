#include "platform/charts/Chart.h"

#include "platform/graphics/Jpeg.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCoreApplication>
#include <QGraphicsItemGroup>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Decimals of a number format such as "#,##0.00".
int formatDecimals(const QString& format)
{
    const qsizetype dot = format.indexOf('.');
    if (dot < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = dot + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i)
        ++decimals;
    return decimals;
}

// A step of 1, 2 or 5 times a power of ten, at least minimum, that cuts the
// range into at most ten parts.
double niceStep(double range, double minimum)
{
    double step = range > 0 ? range / 10 : 1;
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= step) {
            step = factor * power;
            break;
        }
    return std::max(step, minimum);
}

// Category names must differ; equal labels are told apart by invisible spaces.
QStringList distinctCategories(const TChartSeries& series)
{
    QStringList categories;
    QSet<QString> taken;
    for (int i = 0; i < series.Count(); ++i) {
        QString label = series.Label(i);
        while (taken.contains(label))
            label += QChar(0x200B);
        taken.insert(label);
        categories << label;
    }
    return categories;
}

// Items new to a scene wait in one list to be polished until the event loop
// runs, and an item freed before that is looked for in the whole list: a
// chart filled and freed (or cleared) without the event loop running between,
// as a page's chart is, would cost the square of its slices. Polished first,
// the items go at once.
void polishItems(QGraphicsScene* scene)
{
    if (scene)
        QCoreApplication::sendPostedEvents(scene, QEvent::MetaCall);
}

// Qt's legend keeps its entries in one item group and takes each entry out
// by measuring the rest of the group again, so a pie's slices, each an
// entry, would cost the square of their number to clear or to free. Taken
// out of the group first, the entries go at once. They are taken from the
// last, as an item leaves its parent's list of children at once only from
// its end, and the legend frees them from the first. Returns the entries.
QList<QGraphicsItem*> takeLegendEntries(QLegend& legend)
{
    polishItems(legend.scene());
    QList<QGraphicsItem*> entries;
    if (QGraphicsItemGroup* group = LegendEntryGroup(legend)) {
        entries = group->childItems();
        for (qsizetype i = entries.size(); i-- > 0;)
            entries[i]->setParentItem(&legend);
    }
    return entries;
}

// The entries taken out that are still there go back into the group, in their order.
void putBackLegendEntries(QLegend& legend, const QList<QGraphicsItem*>& entries)
{
    QGraphicsItemGroup* group = LegendEntryGroup(legend);
    if (!group)
        return;
    // An entry the clearing freed is no child of the legend any more; only
    // the addresses are compared, as such an entry is gone.
    const QList<QGraphicsItem*> children = legend.childItems();
    const QSet<QGraphicsItem*> present(children.begin(), children.end());
    for (QGraphicsItem* entry : entries)
        if (present.contains(entry))
            group->addToGroup(entry);
}

}  // namespace

QGraphicsItemGroup* LegendEntryGroup(const QLegend& legend)
{
    for (QGraphicsItem* child : legend.childItems())
        if (child->type() == QGraphicsItemGroup::Type)
            return static_cast<QGraphicsItemGroup*>(child);
    return nullptr;
}

const TChartTheme& OperaTheme()
{
    static const TChartTheme theme{"Opera", QChart::ChartThemeLight};
    return theme;
}

TChartSeries::TChartSeries(TSeriesKind kind, QChart& chart) : kind_(kind)
{
    switch (kind) {
    case TSeriesKind::Bar: {
        auto* series = new QBarSeries;
        series->append(new QBarSet(QString()));
        qtSeries_ = series;
        break;
    }
    case TSeriesKind::HorizBar: {
        auto* series = new QHorizontalBarSeries;
        series->append(new QBarSet(QString()));
        qtSeries_ = series;
        break;
    }
    case TSeriesKind::Line:
        qtSeries_ = new QLineSeries;
        break;
    case TSeriesKind::Pie:
        qtSeries_ = new QPieSeries;
        break;
    case TSeriesKind::Donut: {
        auto* series = new QPieSeries;
        series->setHoleSize(0.5);
        qtSeries_ = series;
        break;
    }
    }
    chart.addSeries(qtSeries_);
}

TChartSeries::~TChartSeries() = default;

void TChartSeries::Add(double value, const QString& label) { Add(std::vector<TChartValue>{{value, label}}); }

void TChartSeries::AddXY(double x, double y, const QString& label) { AddXY(std::vector<TChartXY>{{x, y, label}}); }

void TChartSeries::Add(const std::vector<TChartValue>& values)
{
    std::vector<Point> added;
    added.reserve(values.size());
    double position = points_.empty() ? 0 : points_.back().position + 1;
    for (const TChartValue& value : values)
        added.push_back({value.Value, position++, value.Label});
    addPoints(std::move(added));
}

void TChartSeries::AddXY(const std::vector<TChartXY>& points)
{
    // A horizontal bar's x is its value and its y its position.
    const bool horizontal = kind_ == TSeriesKind::HorizBar;
    std::vector<Point> added;
    added.reserve(points.size());
    for (const TChartXY& p : points)
        added.push_back({horizontal ? p.X : p.Y, horizontal ? p.Y : p.X, p.Label});
    addPoints(std::move(added));
}

void TChartSeries::addPoints(std::vector<Point> added)
{
    if (added.empty())
        return;
    // Each point goes after every point whose position is not above its own:
    // a stable sort of the new points merged after the old ones.
    auto byPosition = [](const Point& a, const Point& b) { return a.position < b.position; };
    std::stable_sort(added.begin(), added.end(), byPosition);
    const auto old = static_cast<std::ptrdiff_t>(points_.size());
    points_.insert(points_.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    std::inplace_merge(points_.begin(), points_.begin() + old, points_.end(), byPosition);
    qtWaiting_ = true;
    if (Active)
        showPoints();
}

void TChartSeries::showPoints()
{
    if (!qtWaiting_)
        return;
    qtWaiting_ = false;
    fillQt();
}

void TChartSeries::fillQtLine()
{
    // The line's x is the point's place, which the category axis labels.
    QList<QPointF> line;
    line.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        line << QPointF(i, points_[i].value);
    static_cast<QLineSeries*>(qtSeries_)->replace(line);
}

void TChartSeries::fillQt()
{
    switch (kind_) {
    case TSeriesKind::Bar:
    case TSeriesKind::HorizBar: {
        QBarSet* set = static_cast<QAbstractBarSeries*>(qtSeries_)->barSets().at(0);
        if (set->count() > 0)
            set->remove(0, set->count());
        QList<qreal> values;
        values.reserve(Count());
        for (const Point& p : points_)
            values << p.value;
        set->append(values);
        break;
    }
    case TSeriesKind::Line:
        fillQtLine();
        break;
    case TSeriesKind::Pie:
    case TSeriesKind::Donut: {
        auto* pie = static_cast<QPieSeries*>(qtSeries_);
        clearQt();
        QList<QPieSlice*> slices;
        slices.reserve(Count());
        for (const Point& p : points_)
            slices << new QPieSlice(p.label, p.value);
        pie->append(slices);
        break;
    }
    }
}

void TChartSeries::Clear()
{
    points_.clear();
    qtWaiting_ = false;
    clearQt();
}

void TChartSeries::clearQt()
{
    switch (kind_) {
    case TSeriesKind::Bar:
    case TSeriesKind::HorizBar: {
        QBarSet* set = static_cast<QAbstractBarSeries*>(qtSeries_)->barSets().at(0);
        set->remove(0, set->count());
        break;
    }
    case TSeriesKind::Line:
        static_cast<QLineSeries*>(qtSeries_)->clear();
        break;
    case TSeriesKind::Pie:
    case TSeriesKind::Donut: {
        auto* pie = static_cast<QPieSeries*>(qtSeries_);
        if (pie->count() == 0)
            break;
        // Detached, the legend is not laid out again for every entry the
        // clearing takes away, only once when it is attached again.
        QLegend& legend = *pie->chart()->legend();
        const bool attached = legend.isAttachedToChart();
        if (attached)
            legend.detachFromChart();
        const QList<QGraphicsItem*> entries = takeLegendEntries(legend);
        pie->clear();
        putBackLegendEntries(legend, entries);
        if (attached)
            legend.attachToChart();
        break;
    }
    }
}

double TChartSeries::Value(int index) const { return points_.at(index).value; }

double TChartSeries::Position(int index) const { return points_.at(index).position; }

QString TChartSeries::Label(int index) const { return points_.at(index).label; }

TChart::TChart(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    ApplyTheme(OperaTheme());
}

TChart::~TChart() { takeLegendEntries(*chart()->legend()); }

TChartSeries& TChart::AddSeries(TSeriesKind kind)
{
    series_.push_back(std::make_unique<TChartSeries>(kind, *chart()));
    return *series_.back();
}

TChartSeries& TChart::Series(int index) const { return *series_.at(index); }

void TChart::UndoZoom() { chart()->zoomReset(); }

bool TChart::Zoomed() const { return chart()->isZoomed(); }

void TChart::ApplyTheme(const TChartTheme& theme)
{
    chart()->setTheme(theme.QtTheme);
    themeName_ = theme.Name;
    palette_.clear();
}

namespace {

// Our own colour palettes, numbered from 1: each colours the series (and the
// slices of a pie) in turn.
const std::vector<QList<QColor>>& palettes()
{
    static const std::vector<QList<QColor>> all = {
        {QColor(0xE6, 0x3B, 0x2E), QColor(0x2E, 0x7D, 0xD1), QColor(0xF2, 0xB1, 0x34), QColor(0x3C, 0xA5, 0x5C),
         QColor(0x8E, 0x44, 0xAD), QColor(0x16, 0xA0, 0x85), QColor(0xD3, 0x54, 0x00), QColor(0x7F, 0x8C, 0x8D)},
        {QColor(0x1F, 0x3A, 0x5F), QColor(0x3D, 0x5A, 0x80), QColor(0x5B, 0x7D, 0xA3), QColor(0x98, 0xC1, 0xD9),
         QColor(0xE0, 0xFB, 0xFC), QColor(0xEE, 0x6C, 0x4D)},
        {QColor(0x6A, 0x99, 0x4E), QColor(0xA7, 0xC9, 0x57), QColor(0xF2, 0xE8, 0xCF), QColor(0xBC, 0x47, 0x49),
         QColor(0x38, 0x66, 0x41)},
        {QColor(0x30, 0x30, 0x30), QColor(0x60, 0x60, 0x60), QColor(0x90, 0x90, 0x90), QColor(0xB8, 0xB8, 0xB8),
         QColor(0xDC, 0xDC, 0xDC)},
        {QColor(0xFF, 0x59, 0x5E), QColor(0xFF, 0xCA, 0x3A), QColor(0x8A, 0xC9, 0x26), QColor(0x19, 0x82, 0xC4),
         QColor(0x6A, 0x4C, 0x93)},
    };
    return all;
}

}  // namespace

int TChart::PaletteCount() { return int(palettes().size()); }

void TChart::ApplyPalette(int number)
{
    if (number >= 1 && number <= PaletteCount())
        palette_ = palettes()[std::size_t(number - 1)];
}

void TChart::applyPaletteColors()
{
    if (palette_.isEmpty())
        return;
    int next = 0;
    auto colour = [&] { return palette_[next++ % palette_.size()]; };
    for (const auto& series : series_) {
        QAbstractSeries* qt = series->QtSeries();
        switch (series->Kind()) {
        case TSeriesKind::Bar:
        case TSeriesKind::HorizBar:
            for (QBarSet* set : static_cast<QAbstractBarSeries*>(qt)->barSets())
                set->setColor(colour());
            break;
        case TSeriesKind::Line:
            static_cast<QLineSeries*>(qt)->setColor(colour());
            break;
        case TSeriesKind::Pie:
        case TSeriesKind::Donut: {
            // Each point takes a colour whether or not its slice is made yet,
            // so that the colours of the series after it do not depend on
            // which series have been shown.
            if (!series->qtWaiting_) {
                const QList<QPieSlice*> slices = static_cast<QPieSeries*>(qt)->slices();
                for (qsizetype k = 0; k < slices.size(); ++k)
                    slices[k]->setBrush(palette_[(next + k) % palette_.size()]);
            }
            next += series->Count();
            break;
        }
        }
    }
}

void TChart::Refresh()
{
    QChart& qt = *chart();
    qt.legend()->setVisible(LegendVisible);
    qt.setTitle(TitleVisible ? TitleText.join('\n') : QString());

    for (QAbstractAxis* axis : qt.axes()) {
        // Qt frees a removed axis's drawing later; hidden first, it leaves
        // nothing on screen in the meantime.
        axis->setVisible(false);
        qt.removeAxis(axis);
        delete axis;
    }
    // The series shown get the points added while they were hidden.
    for (const auto& series : series_)
        if (series->Active)
            series->showPoints();
    const TChartSeries* active = nullptr;
    for (const auto& series : series_) {
        series->QtSeries()->setVisible(series->Active);
        // Bars and lines have no name of their own to list; pie slices list their labels.
        for (QLegendMarker* marker : qt.legend()->markers(series->QtSeries()))
            marker->setVisible(series->Active && !marker->label().isEmpty());
        if (series->Active && !active)
            active = series.get();

        const int decimals = formatDecimals(series->ValueFormat);
        switch (series->Kind()) {
        case TSeriesKind::Bar:
        case TSeriesKind::HorizBar: {
            auto* bars = static_cast<QAbstractBarSeries*>(series->QtSeries());
            bars->setLabelsVisible(series->MarksVisible);
            bars->setLabelsFormat("@value");
            bars->setLabelsPrecision(std::max(6, decimals + 6));
            break;
        }
        case TSeriesKind::Line: {
            auto* line = static_cast<QLineSeries*>(series->QtSeries());
            line->setPointLabelsVisible(series->MarksVisible);
            line->setPointLabelsFormat("@yPoint");
            break;
        }
        case TSeriesKind::Pie:
        case TSeriesKind::Donut:
            static_cast<QPieSeries*>(series->QtSeries())->setLabelsVisible(series->MarksVisible);
            break;
        }
    }
    if (active && active->Kind() != TSeriesKind::Pie && active->Kind() != TSeriesKind::Donut)
        layoutAxes(*active);
    applyPaletteColors();
}

void TChart::layoutAxes(const TChartSeries& series)
{
    QChart& qt = *chart();
    double low = 0;
    double high = 0;
    for (int i = 0; i < series.Count(); ++i) {
        low = std::min(low, series.Value(i));
        high = std::max(high, series.Value(i));
    }
    const std::pair<const TChartAxis*, Qt::Alignment> axes[] = {{&BottomAxis, Qt::AlignBottom},
                                                               {&LeftAxis, Qt::AlignLeft}};
    for (const auto& [settings, alignment] : axes) {
        QAbstractAxis* axis = nullptr;
        if (settings->LabelStyle == TAxisLabelStyle::Text) {
            auto* categories = new QBarCategoryAxis;
            categories->append(distinctCategories(series));
            axis = categories;
        } else {
            auto* values = new QValueAxis;
            double minimum = low;
            double maximum = high > low ? high : low + 1;
            if (!settings->Automatic && settings->Maximum > settings->Minimum) {
                minimum = settings->Minimum;
                maximum = settings->Maximum;
            }
            values->setRange(minimum, maximum);
            values->setTickType(QValueAxis::TicksDynamic);
            values->setTickAnchor(minimum);
            values->setTickInterval(niceStep(maximum - minimum, settings->Increment));
            values->setMinorTickCount(settings->MinorTickCount);
            values->setLabelFormat(QString("%.%1f").arg(formatDecimals(settings->AxisValuesFormat)));
            axis = values;
        }
        axis->setLabelsVisible(settings->LabelsVisible);
        axis->setGridLineVisible(settings->TicksVisible);
        qt.addAxis(axis, alignment);
        series.QtSeries()->attachAxis(axis);
    }
}

QImage TChart::Draw()
{
    Refresh();
    const QSize pixels = size().isEmpty() ? QSize(400, 200) : size();
    QChart& qt = *chart();
    // A view that was never shown has had no resize event to size its chart.
    qt.resize(pixels);
    scene()->setSceneRect(QRectF(QPointF(0, 0), pixels));
    if (qt.layout())
        qt.layout()->activate();
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene()->render(&painter, QRectF(QPointF(0, 0), pixels), QRectF(QPointF(0, 0), pixels));
    painter.end();
    return image;
}

QByteArray TChart::ExportJpeg(int quality) { return EncodeJpeg(Draw(), quality); }
