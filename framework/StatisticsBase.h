// The statistics form: it runs a statistic over the catalogue - a count of
// records, or a sum of a field, per value of a field - and shows the values
// as a chart of five kinds.
//
// The form holds the chart with one series per chart type (chart type n
// shows series n), the quick-filter grid whose selected values narrow the
// statistic, the definition being shown and its values. A product derives
// its own form from this one for the layout and handlers around it.
#pragma once

#include "framework/ChartSize.h"
#include "framework/StatisticsClasses.h"
#include "platform/charts/Chart.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class QTableView;
class TDBField;
class TLumDAOTable;

// The zero values one statistics query adds at most for missing dates: a
// chart shows no more points than it has pixels across. When the gaps of a
// query hold more dates together, none is filled, so that two mistyped dates
// millennia apart cost the few values the catalogue holds, not millions, and
// the axis is filled everywhere or nowhere.
constexpr int MaxFilledDates = MaxChartSide;

class TfrmStatisticsBase : public QWidget {
public:
    explicit TfrmStatisticsBase(QWidget* parent = nullptr);
    ~TfrmStatisticsBase() override;

    TChart* teeChart;
    TChartSeries* Series1;  // bar
    TChartSeries* Series2;  // horizontal bar
    TChartSeries* Series3;  // line
    TChartSeries* Series4;  // pie
    TChartSeries* Series5;  // donut
    QTableView* grdQuickFilter;
    TLumDAOTable* tblQuickFilter;  // binds grdQuickFilter to its recordset (column "FieldValue"); the grid owns it

    std::unique_ptr<TStatisticsDefinitionItem> Definition;
    std::unique_ptr<TStatisticsData> Data;
    QList<const TChartTheme*> ThemeClasses;
    bool Zoomed = false;

    // Builds the statistic's query from Definition, runs it on the catalogue
    // and adds its values to Data (which it does not empty first). Engine and
    // list errors reach the caller; the values read before stay in Data.
    void RunStatisticsQuery();
    // The statistic's statement as RunStatisticsQuery runs it: the SQL
    // builder is reset and filled on the way.
    QString BuildStatisticsQuery();
    // Adds the definition's criteria and the quick filter's values to the
    // WHERE text of the catalogue's SQL builder.
    void FilterBySelectedValues();
    // Appends the "FieldValue" of the selected quick-filter rows, at most 32;
    // a 33rd selected row sounds the beep.
    void GetSelectedValues(QStringList& values);
    // Adds zero values for the days, months or years strictly between the
    // labels from and to (stored dates, yyyymm or yyyy). EConvertError for a
    // day that is not a date. A gap holding more than MaxFilledDates dates
    // gets none.
    void FillDateGaps(const QString& fromLabel, const QString& toLabel, std::uint8_t grouping, TStatisticsData& data);
    // "#,##0", with the decimals of a numeric sum field.
    QString GetValueFormat() const;
    const TChartTheme& GetThemeClass(int index) const;
    void ClearChart();
    void ResetAxes();
    void SetupChart();
    // The current page's values into the five series, the chart laid out
    // to show them.
    void FillSeries();

protected:
    // The aggregate that counts the records of a group. It counts the rows
    // of the statement's inner table (one per row of the table and value),
    // so it names no column of the catalogue's tables.
    virtual QString CountExpression();
    // The expression summed per value for the sum field: its value for the
    // row, the sum of its table's rows of the row's book when that table
    // holds rows per book; may add what it needs to the catalogue's SQL
    // builder.
    virtual QString SumExpression(TDBField& sumField);
    // Called after the values have been read.
    virtual void QueryDone();
};

// The clipboard format of designed chart objects, registered at start-up.
extern unsigned CF_GS_DesignedObjects;
// The designed objects; an empty list between start-up and shut-down.
extern std::unique_ptr<QList<TObject*>> DesignedObjects;

// The unit's start-up and shut-down (from the ordered start-up list).
void InitStatisticsBaseUnit();
void FinalizeStatisticsBaseUnit();
