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

unsigned CF_GS_DesignedObjects = 0;
std::unique_ptr<QList<TObject*>> DesignedObjects;

namespace {

constexpr int MaxSelectedValues = 32;

int labelNumber(const QString& label) { return StrToIntDef(label, 0); }

// A date number yyyymmdd as a date; EConvertError when it is none.
QDate storedDay(int day)
{
    const QDate date(day / 10000, day / 100 % 100, day % 100);
    if (!date.isValid())
        throw EConvertError(QString("'%1' is not a valid date").arg(day));
    return date;
}

int dayNumber(const QDate& date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

// The month after a yyyymm number whose month may have run past December.
int normalMonth(int month) { return month % 100 > 12 ? (month / 100 + 1) * 100 + 1 : month; }

// The date label that FillDateGaps reaches from a after steps steps, at once:
// a day steps steps of a calendar day on from its date, a month steps of
// normalMonth(a + 1) (a month below 0 counts up by one to 0 first), a year
// steps of one. Each label is above the one before, so a gap from a to a
// label holds more than n dates when the label n steps on is still below it.
long long dateAfter(long long a, int steps, std::uint8_t grouping)
{
    switch (grouping) {
    case dgDay: {
        const QDate date = QDate(int(a / 10000), int(a / 100 % 100), int(a % 100)).addDays(steps);
        return date.year() * 10000LL + date.month() * 100 + date.day();
    }
    case dgMonth: {
        if (a < 0) {
            if (steps <= -a)
                return a + steps;
            steps -= int(-a);
            a = 0;
        }
        if (steps == 0)
            return a;
        // Months counted from month 0 of year 0: December and the next
        // January stand one apart, as month 0 and month 1 of a year do.
        const long long month = a / 100 * 12 + a % 100 + steps - 1;
        return month / 12 * 100 + month % 12 + 1;
    }
    default:
        return a + steps;
    }
}

QString monthLabel(const QString& yyyymm) { return MonthNameOf(yyyymm.mid(4, 2)) + " " + yyyymm.left(4); }

QString dayLabel(const QString& yyyymmdd) { return FormatStoredDate(yyyymmdd, true, true, true, true, true); }

TTomeApp& application()
{
    if (!TomeApplication || !TomeApplication->Config)
        throw Exception("The statistics need the application object and its settings.");
    return *TomeApplication;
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
    Series1 = &teeChart->AddSeries(TSeriesKind::Bar);
    Series2 = &teeChart->AddSeries(TSeriesKind::HorizBar);
    Series3 = &teeChart->AddSeries(TSeriesKind::Line);
    Series4 = &teeChart->AddSeries(TSeriesKind::Pie);
    Series5 = &teeChart->AddSeries(TSeriesKind::Donut);
    grdQuickFilter = new QTableView(this);
    grdQuickFilter->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdQuickFilter->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblQuickFilter = new TLumDAOTable(*grdQuickFilter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(teeChart, 1);
    layout->addWidget(grdQuickFilter);
}

TfrmStatisticsBase::~TfrmStatisticsBase() = default;

QString TfrmStatisticsBase::CountExpression() { return "COUNT(*)"; }

QString TfrmStatisticsBase::SumExpression(TDBField& sumField)
{
    TSqlBuilder& builder = *TomeDatabase().SqlBuilder;
    builder.AddField(sumField.FieldTable()->Name(), sumField.Name(), false);
    return builder.GetSelect().split(", ").last();
}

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
    const bool lookup = field->LookupKind() == 1 || field->LookupKind() == 2;
    builder.AddField(table.Name(), field->Name(), lookup && Definition->LookupFlag);
    QString e = builder.GetSelect();

    const std::int32_t type = field->FieldType();
    QString presence;
    if (type == dbBoolean || field->IsNumeric())
        presence = " (" + e + " IS NOT NULL)";
    else if (field->NativeValue)
        presence = " (" + e + " IS NOT NULL AND " + e + "> 0)";
    else
        presence = " (LEN(TRIM(" + e + ")) > 0)";

    const bool dateField = type == dbDate;
    const std::uint8_t grouping = Definition->DateGrouping;
    if (dateField) {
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

    FilterBySelectedValues();

    // The rows are read once each per value, and counted or summed per value
    // over those: a row whose search matches several linked values (its web
    // links, say) counts once, as it does in the count command.
    QString rows = "SELECT " + e + " AS FieldValue";
    QString aggregate;
    if (Definition->SumField) {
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
    filledDates_ = 0;
    TTomeDatabase& database = TomeDatabase();
    const TDBField* field = Definition->Field;
    const std::int32_t type = field->FieldType();
    const bool dateField = type == dbDate;
    const std::uint8_t grouping = Definition->DateGrouping;

    const std::unique_ptr<DAORecordset> records = database.Database->OpenRecordset(sql, Variant(4), MissingParam);

    double total = 0;
    while (!records->GetEOF()) {
        const Variant value = records->GetCollect(Variant("CalcValue"));
        total += value.isNullOrEmpty() ? 0 : value.toDouble();
        records->MoveNext();
    }
    Data->Total = total;
    database.SafeMoveFirst(*records);

    const bool fillGaps = dateField && Definition->AddMissingDates && isDateGapChart(Definition->ChartType);
    QString previous;
    bool first = true;
    while (!records->GetEOF()) {
        const Variant fieldValue = records->GetCollect(Variant("FieldValue"));
        const QString text = VariantToText(fieldValue);
        QString label = text.isEmpty() ? QString("[empty]") : text.trimmed();

        if (fillGaps) {
            if (first) {
                if (grouping == dgMonth)
                    FillDateGaps(label.left(4) + "00", label, grouping, *Data);
            } else {
                FillDateGaps(previous, label, grouping, *Data);
            }
        }
        previous = label;
        first = false;

        if (dateField) {
            if (grouping == dgDay)
                label = dayLabel(label);
            else if (grouping == dgMonth)
                label = monthLabel(label);
        } else if (type == dbBoolean) {
            const TTomeConfig& config = *application().Config;
            label = label == "True" ? config.TextBool_Checked() : config.TextBool_Unchecked();
        } else if (field->IsNumeric()) {
            double number = 0;
            if (!textToFloat(label, number, formatSettings().decimalSeparator))
                number = 0;
            const auto* numeric = dynamic_cast<const TDBFieldNumeric*>(field);
            label = application().FormatNumber(true, 0, number, numeric ? numeric->Decimals : 0);
        }

        const Variant calcValue = records->GetCollect(Variant("CalcValue"));
        Data->AddValue(Variant(label), calcValue.isNullOrEmpty() ? 0 : calcValue.toDouble());
        records->MoveNext();
    }

    if (fillGaps && grouping == dgMonth && !first)
        FillDateGaps(previous, previous.left(4) + "13", grouping, *Data);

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
    if (!Definition->QuickFilterField || Definition->QuickFilterAll || !GridHasData(*grdQuickFilter))
        return;
    int taken = 0;
    for (int row : GridSelectedRows(*grdQuickFilter)) {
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
    const int from = labelNumber(fromLabel);
    const int to = labelNumber(toLabel);
    int a = from + 1;
    if (grouping == dgDay) {
        // The day after a full date is the next calendar day, across a month's end too.
        const QDate fromDate(from / 10000, from / 100 % 100, from % 100);
        if (fromDate.isValid())
            a = dayNumber(fromDate.addDays(1));
    } else if (grouping == dgMonth) {
        a = normalMonth(a);
    }
    if (a >= to)
        return;
    if (grouping == dgDay)
        storedDay(a);  // a first day that is no date fails before any value is added
    if (dateAfter(a, MaxFilledDates - filledDates_, grouping) < to)
        return;
    while (a < to) {
        ++filledDates_;
        const QString number = QString::number(a);
        switch (grouping) {
        case dgDay: {
            const QDate day = storedDay(a);
            data.AddValue(Variant(dayLabel(number)), 0);
            a = dayNumber(day.addDays(1));
            break;
        }
        case dgMonth:
            data.AddValue(Variant(monthLabel(number)), 0);
            a = normalMonth(a + 1);
            break;
        default:
            data.AddValue(Variant(number), 0);
            ++a;
            break;
        }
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
    teeChart->MaxPointsPerPage = pages > 1 && pages == Data->CurrentPage ? Definition->PointsPerPage : 0;
}

void TfrmStatisticsBase::FillSeries()
{
    ClearChart();
    SetupChart();
    const int firstIndex = Data->FirstPageIndex();
    const int lastIndex = Data->LastPageIndex();
    // Each series is given the page's points at once: a series given one
    // point at a time lays all its points out again for each.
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
