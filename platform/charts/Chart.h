// The chart component: a Qt Charts view that carries the settings the
// system's charts set (legend, axes, three-dimensional view, paging, title,
// theme) and series of five kinds whose points live in Qt series.
//
// A series keeps its points as the component's users know them - a value,
// a position and a label each - and mirrors them into its Qt series while it
// is shown (Active): points added to a hidden series reach its Qt series when
// Refresh first finds it shown, so that a chart builds the drawing (and a
// pie's legend entries) of the series it shows only. The axes are laid out
// from the settings and the active series by Refresh, which Draw runs first.
// Qt Charts draws no depth: View3D and Chart3DPercent are kept as settings.
#pragma once

#include <QByteArray>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAbstractSeries;
class QGraphicsItemGroup;
class QLegend;

enum class TSeriesKind { Bar, HorizBar, Line, Pie, Donut };
enum class TAxisLabelStyle { Value, Text };

// One axis of the chart. With Automatic the range follows the data; with
// LabelStyle Text the axis shows the labels of the points.
struct TChartAxis {
    bool Automatic = true;
    double Minimum = 0;
    double Maximum = 0;
    double Increment = 0;  // the smallest step between two value labels; 0 any
    TAxisLabelStyle LabelStyle = TAxisLabelStyle::Value;
    bool LabelsVisible = true;
    QString AxisValuesFormat = "#,##0.###";  // the number format of value labels
    int MinimumOffset = 0;  // pixels left free before the first and after the last point
    int MaximumOffset = 0;
    bool TicksVisible = true;
    int MinorTickCount = 3;
};

// A look of the whole chart, chosen by name.
struct TChartTheme {
    QString Name;
    QChart::ChartTheme QtTheme;
};

// The component's default theme ("Opera").
const TChartTheme& OperaTheme();

// The item group in which Qt's legend keeps its entries, or nullptr. Clearing
// a pie and freeing a chart take the entries out of it first: Qt takes them
// out of the group one at a time, each at the cost of the rest.
QGraphicsItemGroup* LegendEntryGroup(const QLegend& legend);

// Points handed to a series together: a value with its label at the next
// position, or an x and a y with a label.
struct TChartValue {
    double Value;
    QString Label;
};
struct TChartXY {
    double X;
    double Y;
    QString Label;
};

// Made by TChart::AddSeries; its Qt series belongs to the chart's Qt chart.
class TChartSeries {
public:
    TChartSeries(TSeriesKind kind, QChart& chart);
    ~TChartSeries();
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    TSeriesKind Kind() const { return kind_; }

    bool Active = true;                        // drawn
    bool MarksVisible = false;                 // value labels beside the points
    QColor MarksArrowColor = QColor(Qt::black);  // the line from a label to its point
    QString ValueFormat = "#,##0.###";         // the number format of the value labels

    // A point with the value and the label, at the next position.
    void Add(double value, const QString& label);
    // A point with an x and a y: for a horizontal bar x is the value and y
    // the position (a higher position is drawn higher up). The points stay
    // ordered by position.
    void AddXY(double x, double y, const QString& label);
    // The same points as Add or AddXY one by one, handed to the Qt series in
    // one go: a Qt series lays all its points out again for every point it is
    // given, so points given one by one cost the square of their number.
    void Add(const std::vector<TChartValue>& values);
    void AddXY(const std::vector<TChartXY>& points);
    void Clear();

    int Count() const { return static_cast<int>(points_.size()); }
    // The point's value (x for a horizontal bar, y for the others), position and label.
    double Value(int index) const;
    double Position(int index) const;
    QString Label(int index) const;

    // The Qt series holding the points while the series is shown; the chart
    // owns it.
    QAbstractSeries* QtSeries() const { return qtSeries_; }

private:
    friend class TChart;
    struct Point {
        double value;
        double position;
        QString label;
    };
    // The points into their places by position, and the Qt series made anew
    // when the series is shown (else when it is next shown).
    void addPoints(std::vector<Point> added);
    // The Qt series made anew from the points when it waits for them.
    void showPoints();
    void fillQt();
    void fillQtLine();
    void clearQt();

    TSeriesKind kind_;
    std::vector<Point> points_;
    QAbstractSeries* qtSeries_ = nullptr;
    bool qtWaiting_ = false;  // the Qt series does not hold the points yet
};

class TChart : public QChartView {
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    // A new series of the kind at the end of the chart's series.
    TChartSeries& AddSeries(TSeriesKind kind);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries& Series(int index) const;

    TChartAxis BottomAxis;
    TChartAxis LeftAxis;
    bool View3D = true;
    int Chart3DPercent = 15;
    bool LegendVisible = true;
    // With a value above 0 the chart shows this many points per page.
    int MaxPointsPerPage = 0;
    bool TitleVisible = false;
    QStringList TitleText;

    // Undoes a zoom of the user.
    void UndoZoom();
    bool Zoomed() const;
    void ApplyTheme(const TChartTheme& theme);
    QString ThemeName() const { return themeName_; }
    // Colours the series from palette number (1 to PaletteCount()) instead of
    // the theme's own colours; any other number keeps the theme's.
    void ApplyPalette(int number);
    static int PaletteCount();
    // The colours in use: empty while the theme's own apply.
    const QList<QColor>& PaletteColors() const { return palette_; }

    // Lays the Qt chart out from the settings and the active series: its axes
    // with their ranges and labels, the legend, the title.
    void Refresh();
    // The chart drawn at the widget's size (without being shown).
    QImage Draw();
    // The drawing as a JPEG file.
    QByteArray ExportJpeg(int quality = 95);

private:
    void layoutAxes(const TChartSeries& series);

    void applyPaletteColors();

    std::vector<std::unique_ptr<TChartSeries>> series_;
    QString themeName_;
    QList<QColor> palette_;
};
