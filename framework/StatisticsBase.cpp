/*
 * Implements the statistics form: a chart with one series per chart type, above a quick-filter
 * grid. BuildStatisticsQuery turns the definition into an aggregate SQL query after
 * FilterBySelectedValues has put the criteria and the grid's selected values into the shared SQL
 * builder. RunStatisticsQuery reads the result into Data, turning labels into dates, checked texts
 * or formatted numbers, and inserts zero values for missing dates on bar and line charts.
 * FillSeries then clears, sets up and fills every series from Data's current page.
 */
#include "framework/StatisticsBase.h"

#include "foundation/LumCommonBase.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeUtils.h"
#include "framework/LumDAOTable.h"
#include "framework/LumDateFunc.h"
#include "framework/TomeDB.h"
#include "framework/TomeSql.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageBeep.h"

#include <QDate>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

// Zero until InitStatisticsBaseUnit registers the format; the list exists only between the unit's
// init and finalize calls.
unsigned CF_GS_DesignedObjects = 0;
std::unique_ptr<QList<TObject*>> DesignedObjects;

namespace {

// Past this many selected grid rows, GetSelectedValues beeps and takes no more.
constexpr int MaxSelectedValues = 32;

// A label that is no integer, such as "[empty]", counts as 0.
int labelNumber(const QString& label) { return StrToIntDef(label, 0); }

// A date number yyyymmdd as a date; EConvertError when it is none.
QDate storedDay(int day)
{
    // The number is split into yyyy, mm and dd; a month part of 13 or a day past the month's end
    // makes no valid date.
    const QDate date(day / 10000, day / 100 % 100, day % 100);
    if (!date.isValid())
        throw EConvertError(QString("'%1' is not a valid date").arg(day));
    return date;
}

int dayNumber(const QDate& date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

bool isDay(int day) { return QDate(day / 10000, day / 100 % 100, day % 100).isValid(); }

// The month after a yyyymm number whose month may have run past December.
int normalMonth(int month) { return month % 100 > 12 ? (month / 100 + 1) * 100 + 1 : month; }

// The first date of the gap after the label: the next calendar day (across a
// month's end too), month or year.
int firstGapDate(const QString& fromLabel, std::uint8_t grouping)
{
    // With day grouping, a label that is a date steps through QDate, so a month's last day is
    // followed by the next month's first; a label that is no date, such as "[empty]" read as 0,
    // gives 1, which gapDates reports as failing. With month grouping, Y12 + 1 becomes (Y+1)01,
    // and the Y00 from dateGaps becomes Y01.
    const int from = labelNumber(fromLabel);
    if (grouping == dgDay && isDay(from))
        return dayNumber(storedDay(from).addDays(1));
    if (grouping == dgMonth)
        return normalMonth(from + 1);
    return from + 1;
}

// The date after a in a gap; EConvertError for a day that is no date.
int nextGapDate(int a, std::uint8_t grouping)
{
    switch (grouping) {
    case dgDay:
        // Only day grouping can fail here: storedDay raises EConvertError for a number that is no
        // date.
        return dayNumber(storedDay(a).addDays(1));
    case dgMonth:
        return normalMonth(a + 1);
    default:
        return a + 1;
    }
}

// The dates of the gap from a up to to, counted up to limit + 1; -1 when the
// gap starts at a day that is no date (filling it fails).
int gapDates(int a, int to, std::uint8_t grouping, int limit)
{
    // Only the first day can be invalid, since every later one comes from addDays. Counting stops
    // at limit + 1, so a caller learns that a gap is too big without walking all of it.
    if (a < to && grouping == dgDay && !isDay(a))
        return -1;
    int dates = 0;
    for (; a < to && dates <= limit; a = nextGapDate(a, grouping))
        ++dates;
    return dates;
}

// The gaps of a query's labels, as from and to labels: gaps[i] comes before
// the value of labels[i], and gaps[n] after the last value. With month
// grouping a year is filled from its January to its December; an empty gap
// fills nothing.
std::vector<std::pair<QString, QString>> dateGaps(const QStringList& labels, std::uint8_t grouping)
{
    // Without month grouping, gaps[0] and gaps[n] stay empty, so nothing is filled before the
    // first value or after the last. With it, the first gap runs from Y00 to the first label and
    // the last from the last label to Y13, which fills Y01 up to the first month and every month
    // after the last one through Y12.
    std::vector<std::pair<QString, QString>> gaps(labels.size() + 1);
    for (qsizetype i = 0; i < labels.size(); ++i)
        if (i > 0)
            gaps[i] = {labels[i - 1], labels[i]};
        else if (grouping == dgMonth)
            gaps[i] = {labels[i].left(4) + "00", labels[i]};
    if (grouping == dgMonth && !labels.isEmpty())
        gaps.back() = {labels.back(), labels.back().left(4) + "13"};
    return gaps;
}

// Whether every gap of a query fits MaxFilledDates together. Either all are
// filled or none, so that the axis is filled everywhere or nowhere. A gap
// whose filling fails ends the query there, so the gaps after it do not count.
bool gapsFit(const std::vector<std::pair<QString, QString>>& gaps, std::uint8_t grouping)
{
    int left = MaxFilledDates;
    for (const auto& [from, to] : gaps) {
        if (from.isEmpty() && to.isEmpty())
            continue;
        // Each gap is counted against what is left, so it is the sum over all gaps that must stay
        // within MaxFilledDates.
        const int dates = gapDates(firstGapDate(from, grouping), labelNumber(to), grouping, left);
        if (dates < 0)
            break;
        if (dates > left)
            return false;
        left -= dates;
    }
    return true;
}

QString monthLabel(const QString& yyyymm) { return MonthNameOf(yyyymm.mid(4, 2)) + " " + yyyymm.left(4); }

QString dayLabel(const QString& yyyymmdd) { return FormatStoredDate(yyyymmdd, true, true, true, true, true); }

TTomeApp& application()
{
    if (!TomeApplication || !TomeApplication->Config)
        throw Exception("The statistics need the application object and its settings.");
    return *TomeApplication;
}

// A label as read: "[empty]" for a value that is Null or empty, else its text trimmed.
QString labelOf(const Variant& fieldValue)
{
    const QString text = VariantToText(fieldValue);
    return text.isEmpty() ? QString("[empty]") : text.trimmed();
}

bool isDateGapChart(std::int32_t chartType) { return chartType == ctBar || chartType == ctHorizBar || chartType == ctLine; }

}  // namespace

TfrmStatisticsBase::TfrmStatisticsBase(QWidget* parent)
    : QWidget(parent),
      Definition(std::make_unique<TStatisticsDefinitionItem>()),
      Data(std::make_unique<TStatisticsData>())
{
    setWindowTitle("Statistics");
    teeChart = new TChart(this);
    // SetupChart activates series i when ChartType equals i + 1, so this order ties each chart
    // type to its series.
    Series1 = &teeChart->AddSeries(TSeriesKind::Bar);
    Series2 = &teeChart->AddSeries(TSeriesKind::HorizBar);
    Series3 = &teeChart->AddSeries(TSeriesKind::Line);
    Series4 = &teeChart->AddSeries(TSeriesKind::Pie);
    Series5 = &teeChart->AddSeries(TSeriesKind::Donut);
    grdQuickFilter = new QTableView(this);
    grdQuickFilter->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdQuickFilter->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // GetSelectedValues moves this table to each selected grid row to read its FieldValue.
    tblQuickFilter = new TLumDAOTable(*grdQuickFilter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(teeChart, 1);
    layout->addWidget(grdQuickFilter);
}

TfrmStatisticsBase::~TfrmStatisticsBase() = default;

QString TfrmStatisticsBase::CountExpression() { return "COUNT(*)"; }

QString TfrmStatisticsBase::SumExpression(TDBField& sumField)
{
    return TomeDatabase().SqlBuilder->AddSummedField(sumField.FieldTable()->Name(), sumField.Name());
}

// Empty here; RunStatisticsQuery calls it after all rows are read and before Data's maximum is
// computed.
void TfrmStatisticsBase::QueryDone() {}

QString TfrmStatisticsBase::BuildStatisticsQuery()
{
    TDBField* field = Definition->Field;
    if (!field || !field->FieldTable())
        throw Exception("The statistics have no field to count.");
    TTomeDatabase& database = TomeDatabase();
    TSqlBuilder& builder = *database.SqlBuilder;

    const TDBTable& table = database.TableByKey(Variant(field->FieldTable()->Name()));
    builder.Reset(table.Name());
    builder.SetSelectFlag(false);
    // Lookup kinds 1 and 2 pass the definition's LookupFlag to AddField; other kinds always pass
    // false.
    const bool lookup = field->LookupKind() == 1 || field->LookupKind() == 2;
    builder.AddField(table.Name(), field->Name(), lookup && Definition->LookupFlag);
    QString e = builder.GetSelect();

    const std::int32_t type = field->FieldType();
    QString presence;
    // A value is present as follows: a boolean or number needs only to be non-null, another
    // native-value field needs a value above 0, and a text field needs a trimmed length above 0.
    if (type == dbBoolean || field->IsNumeric())
        presence = " (" + e + " IS NOT NULL)";
    else if (field->NativeValue)
        presence = " (" + e + " IS NOT NULL AND " + e + "> 0)";
    else
        presence = " (LEN(TRIM(" + e + ")) > 0)";

    const bool dateField = type == dbDate;
    const std::uint8_t grouping = Definition->DateGrouping;
    if (dateField) {
        // Date values become yyyymmdd, yyyymm or yyyy text. Native dates go through FORMAT and
        // LEFT. In text dates, a 4-character year standing alone is padded with "0101" for day
        // grouping or "01" for month grouping, so it lands on its first day or month.
        if (field->NativeValue) {
            const QString day = "FORMAT(" + e + ", \"yyyymmdd\")";
            e = grouping == dgDay ? day : grouping == dgMonth ? "LEFT(" + day + ", 6)" : "LEFT(" + day + ", 4)";
        } else if (grouping == dgDay) {
            e = "IIF(LEN(" + e + ") = 4, " + e + " + \"0101\", " + e + ")";
        } else if (grouping == dgMonth) {
            e = "LEFT(IIF(LEN(" + e + ") = 4, " + e + " + \"01\", " + e + "), 6)";
        } else {
            e = "LEFT(" + e + ", 4)";
        }
    }

    // This builds the criteria into the shared builder, whose WHERE clause is read below.
    FilterBySelectedValues();

    // The rows are read once each per value, and counted or summed per value
    // over those: a row whose search matches several linked values (its web
    // links, say) counts once, as it does in the count command.
    QString rows = "SELECT " + e + " AS FieldValue";
    QString aggregate;
    if (Definition->SumField) {
        // Each inner row is one value of one record, so MIN picks that record's single sum, and
        // the outer SUM adds one sum per record.
        rows += ", MIN(" + SumExpression(*Definition->SumField) + ") AS SumValue";
        aggregate = "SUM(SumValue)";
    } else {
        aggregate = CountExpression();
    }
    rows += " FROM " + builder.GetFrom() + builder.GetJoins();
    const QString where = builder.GetWhere();
    rows += where.isEmpty() ? QString(" WHERE") : " WHERE " + where + " AND";
    rows += presence;
    rows += " GROUP BY " + e + ", " + builder.GetRowKey();

    QString sql = "SELECT DISTINCT ";
    // TOP applies to the outer query, so it limits the number of values, not of records.
    if (Definition->TopCount > 0)
        sql += "TOP " + QString::number(Definition->TopCount) + " ";
    sql += "FieldValue, " + aggregate + " AS CalcValue FROM (" + rows + ") AS TableRows GROUP BY FieldValue";
    switch (Definition->SortOrder) {
    case ssValue:
        sql += " ORDER BY FieldValue";
        break;
    case ssValueDesc:
        sql += " ORDER BY FieldValue DESC";
        break;
    case ssCalc:
        sql += " ORDER BY " + aggregate;
        break;
    case ssCalcDesc:
        sql += " ORDER BY " + aggregate + " DESC";
        break;
    default:
        break;
    }
    return sql;
}

void TfrmStatisticsBase::RunStatisticsQuery()
{
    const QString sql = BuildStatisticsQuery();
    TTomeDatabase& database = TomeDatabase();
    const TDBField* field = Definition->Field;
    const std::int32_t type = field->FieldType();
    const bool dateField = type == dbDate;
    const std::uint8_t grouping = Definition->DateGrouping;
    const bool addMissingDates = dateField && Definition->AddMissingDates && isDateGapChart(Definition->ChartType);

    const std::unique_ptr<DAORecordset> records = database.Database->OpenRecordset(sql, Variant(4), MissingParam);

    double total = 0;
    QStringList dates;  // the labels as read, for the gaps between them
    // The first pass adds up the total and, only when gaps may be filled, collects the labels.
    // SafeMoveFirst then rewinds for the second pass, which reads the same rows in the same order,
    // so that row i meets gaps[i].
    while (!records->GetEOF()) {
        const Variant value = records->GetCollect(Variant("CalcValue"));
        total += value.isNullOrEmpty() ? 0 : value.toDouble();
        if (addMissingDates)
            dates << labelOf(records->GetCollect(Variant("FieldValue")));
        records->MoveNext();
    }
    Data->Total = total;
    database.SafeMoveFirst(*records);

    const std::vector<std::pair<QString, QString>> gaps = dateGaps(dates, grouping);
    // Either every gap is filled or none: gapsFit must pass for all of them first.
    const bool fillGaps = addMissingDates && gapsFit(gaps, grouping);
    auto fillGap = [&](std::size_t index) {
        const auto& [from, to] = gaps[index];
        if (fillGaps && !(from.isEmpty() && to.isEmpty()))
            FillDateGaps(from, to, grouping, *Data);
    };
    std::size_t index = 0;
    while (!records->GetEOF()) {
        QString label = labelOf(records->GetCollect(Variant("FieldValue")));
        // The gap before this row's value is added first, so its zero values land in date order
        // ahead of it.
        fillGap(index++);

        if (dateField) {
            if (grouping == dgDay)
                label = dayLabel(label);
            else if (grouping == dgMonth)
                label = monthLabel(label);
        } else if (type == dbBoolean) {
            const TTomeConfig& config = *application().Config;
            // Only the text "True" shows as checked; anything else, "[empty]" included, shows as
            // unchecked.
            label = label == "True" ? config.TextBool_Checked() : config.TextBool_Unchecked();
        } else if (field->IsNumeric()) {
            double number = 0;
            // A label that does not parse with the locale's decimal separator shows as 0; the
            // decimals come from the field when it is a TDBFieldNumeric, else 0.
            if (!textToFloat(label, number, formatSettings().decimalSeparator))
                number = 0;
            const auto* numeric = dynamic_cast<const TDBFieldNumeric*>(field);
            label = application().FormatNumber(true, 0, number, numeric ? numeric->Decimals : 0);
        }

        const Variant calcValue = records->GetCollect(Variant("CalcValue"));
        Data->AddValue(Variant(label), calcValue.isNullOrEmpty() ? 0 : calcValue.toDouble());
        records->MoveNext();
    }
    // The gap after the last value is filled only when there was at least one row.
    if (index > 0)
        fillGap(index);

    QueryDone();
    Data->CalcMaxValue();
}

void TfrmStatisticsBase::FilterBySelectedValues()
{
    TSearchCriteria criteria;
    criteria.Assign(*Definition->Criteria);
    QStringList values;
    GetSelectedValues(values);
    if (!values.isEmpty()) {
        // When the definition already has criteria, the selected values are wrapped in a group:
        // criteria C with values v1 and v2 become C, open group, field = v1, OR, field = v2, close
        // group. The definition's own criteria are left as they were, since only the copy grows.
        const bool grouped = Definition->Criteria->Count() > 0;
        if (grouped)
            criteria.Add().SetKind(skOpenGroup);
        for (int i = 0; i < values.size(); ++i) {
            if (i > 0)
                criteria.Add().SetKind(skOr);
            TSearchItem& item = criteria.Add();
            item.SetTableName(Definition->QuickFilterField->FieldTable()->Name());
            item.SetFieldName(Definition->QuickFilterField->Name());
            item.SetValue1(Variant(values.at(i)));
            item.SetOperator(soEqual);
            item.SetSelectedValue(true);
        }
        if (grouped)
            criteria.Add().SetKind(skCloseGroup);
    }
    TomeDatabase().SqlBuilder->BuildSqlWhere(&criteria, true);
}

void TfrmStatisticsBase::GetSelectedValues(QStringList& values)
{
    // No values are taken without a quick-filter field, with the all-values option set, or from an
    // empty grid.
    if (!Definition->QuickFilterField || Definition->QuickFilterAll || !GridHasData(*grdQuickFilter))
        return;
    int taken = 0;
    for (int row : GridSelectedRows(*grdQuickFilter)) {
        // The check comes before a row is taken, so exactly 32 selected rows are all taken without
        // a beep, while a 33rd beeps and stops the loop.
        if (taken == MaxSelectedValues) {
            MessageBeep(MB_BEEP_DEFAULT);
            break;
        }
        GotoRow(*tblQuickFilter, row);
        values << VariantToText(tblQuickFilter->Recordset()->GetCollect(Variant("FieldValue")));
        ++taken;
    }
}

void TfrmStatisticsBase::FillDateGaps(const QString& fromLabel, const QString& toLabel, std::uint8_t grouping,
                                      TStatisticsData& data)
{
    const int to = labelNumber(toLabel);
    int a = firstGapDate(fromLabel, grouping);
    // Labels of consecutive dates leave no gap: the first gap date is then the next label itself,
    // and nothing is added.
    if (a >= to)
        return;
    if (grouping == dgDay)
        storedDay(a);  // a first day that is no date fails before any value is added
    // The size check also holds here for calls made outside RunStatisticsQuery: a gap of more than
    // MaxFilledDates dates is skipped whole.
    if (gapDates(a, to, grouping, MaxFilledDates) > MaxFilledDates)
        return;
    for (; a < to; a = nextGapDate(a, grouping)) {
        const QString number = QString::number(a);
        const QString label = grouping == dgDay ? dayLabel(number) : grouping == dgMonth ? monthLabel(number) : number;
        data.AddValue(Variant(label), 0);
    }
}

QString TfrmStatisticsBase::GetValueFormat() const
{
    const auto* numeric = dynamic_cast<const TDBFieldNumeric*>(Definition->SumField);
    if (numeric && numeric->Decimals > 0)
        return "#,##0." + QString(numeric->Decimals, '0');
    return "#,##0";
}

const TChartTheme& TfrmStatisticsBase::GetThemeClass(int index) const
{
    if (index >= 0 && index < ThemeClasses.size())
        return *ThemeClasses.at(index);
    return OperaTheme();
}

void TfrmStatisticsBase::ClearChart()
{
    ResetAxes();
    for (int i = 0; i < teeChart->SeriesCount(); ++i)
        teeChart->Series(i).Clear();
}

void TfrmStatisticsBase::ResetAxes()
{
    teeChart->UndoZoom();
    teeChart->BottomAxis.Automatic = true;
    teeChart->LeftAxis.Automatic = true;
    Zoomed = false;
}

void TfrmStatisticsBase::SetupChart()
{
    teeChart->View3D = Definition->View3D;
    // The 3D depth shrinks as the points grow: fewer than 16 give 15 percent, fewer than 32 give
    // 10, and more give 5.
    teeChart->Chart3DPercent = Data->Count() < 16 ? 15 : Data->Count() < 32 ? 10 : 5;
    teeChart->LegendVisible = Definition->ShowLegend;

    const QString format = GetValueFormat();
    for (int i = 0; i < teeChart->SeriesCount(); ++i) {
        TChartSeries& series = teeChart->Series(i);
        series.Active = Definition->ChartType == i + 1;
        series.MarksVisible = Definition->ShowMarks;
        series.MarksArrowColor = QColor(128, 128, 128);
        series.ValueFormat = format;
    }

    TChartAxis& bottom = teeChart->BottomAxis;
    TChartAxis& left = teeChart->LeftAxis;
    auto valueAxis = [&](TChartAxis& axis) {
        axis.LabelStyle = TAxisLabelStyle::Value;
        axis.AxisValuesFormat = format;
        axis.Increment = 1;
        axis.Automatic = false;
        axis.Minimum = Data->MinValue;
        axis.Maximum = Data->MaxValue;
    };
    // A horizontal bar chart swaps the axes' roles: values on the bottom axis, labels on the left.
    if (Definition->ChartType == ctHorizBar) {
        valueAxis(bottom);
        left.LabelStyle = TAxisLabelStyle::Text;
        left.LabelsVisible = Definition->ShowAxisLabels;
        left.Automatic = true;
    } else {
        bottom.LabelStyle = TAxisLabelStyle::Text;
        bottom.LabelsVisible = Definition->ShowAxisLabels;
        valueAxis(left);
    }
    for (TChartAxis* axis : {&bottom, &left}) {
        axis->MinimumOffset = 0;
        axis->MaximumOffset = 0;
        axis->TicksVisible = false;
        axis->MinorTickCount = 0;
    }

    const int pages = Data->PageCount();
    // Only when there are several pages and the current page is the last does PointsPerPage become
    // the chart's points per page; otherwise it is 0.
    teeChart->MaxPointsPerPage = pages > 1 && pages == Data->CurrentPage ? Definition->PointsPerPage : 0;
}

void TfrmStatisticsBase::FillSeries()
{
    // Clearing first resets the zoom and removes the points of every series, so that points from
    // earlier pages do not pile up.
    ClearChart();
    SetupChart();
    const int firstIndex = Data->FirstPageIndex();
    const int lastIndex = Data->LastPageIndex();
    // Each series is given the page's points at once: a series given one
    // point at a time lays all its points out again for each. The series the
    // chart type hides keep them undrawn until a later type shows them.
    std::vector<TChartValue> values;
    std::vector<TChartXY> horizontal;
    for (int i = firstIndex; i <= lastIndex; ++i) {
        const TStatisticsDataItem& item = Data->Items(i);
        const QString label = VariantToText(item.Label);
        values.push_back({item.Value, label});
        horizontal.push_back({item.Value, double(lastIndex - firstIndex - i), label});
    }
    Series1->Add(values);
    Series2->AddXY(horizontal);
    Series3->Add(values);
    Series4->Add(values);
    Series5->Add(values);
    // The chart on screen shows the new definition, not what was laid out before.
    teeChart->Refresh();
}

void InitStatisticsBaseUnit()
{
    DesignedObjects = std::make_unique<QList<TObject*>>();
    CF_GS_DesignedObjects = RegisterClipboardFormat("CF_GS_DesignedObjects");
}

void FinalizeStatisticsBaseUnit() { DesignedObjects.reset(); }
