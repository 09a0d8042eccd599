// The data of the catalogue's statistics: one counted value, the list of
// values with its paging, and the definition of one statistic.
//
// A statistic counts the records of a table per value of one field, or sums
// another field per value. Its values are shown a page at a time, except in
// pie and donut charts, which always show every value.
#pragma once

#include "framework/RuntimeClasses.h"
#include "framework/TomeSearch.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>

class TDBField;

// Chart types of a statistic.
enum : std::int32_t {
    ctBar = 1,
    ctHorizBar = 2,
    ctLine = 3,
    ctPie = 4,
    ctDonut = 5,
};

// Date groupings.
enum : std::uint8_t {
    dgDay = 0,
    dgMonth = 1,
    dgYear = 2,
};

// Sort orders of the values.
enum : std::uint8_t {
    ssValue = 0,
    ssValueDesc = 1,
    ssCalc = 2,
    ssCalcDesc = 3,
};

class TStatisticsDataItem : public TCollectionItem {
public:
    QString ClassName() const override { return "TStatisticsDataItem"; }

    double Value = 0;  // the count or sum
    Variant Label;     // the value as shown (a text)
};

class TStatisticsData : public TCollection {
public:
    TStatisticsData();
    QString ClassName() const override { return "TStatisticsData"; }

    std::int32_t ChartType = 0;  // pie and donut are never paged
    double MaxValue = 0;         // top of the value axis
    double MinValue = 0;         // bottom of the value axis
    std::int32_t CurrentPage = 1;
    std::int32_t ItemsPerPage = 0;  // 0: no paging
    double Total = 0;               // sum of every value the last query read

    TStatisticsDataItem& AddValue(const Variant& label, double value);
    TStatisticsDataItem& Items(int index) const;

    // MinValue 0; MaxValue raised to the largest value above it, then given
    // five per cent of headroom.
    void CalcMaxValue();
    std::int32_t PageCount() const;
    // 0-based indexes of the first and last value of the current page; the
    // last is -1 without values.
    std::int32_t FirstPageIndex() const;
    std::int32_t LastPageIndex() const;

private:
    bool paged() const;
};

class TStatisticsDefinitionItem : public TCollectionItem {
public:
    TStatisticsDefinitionItem();
    ~TStatisticsDefinitionItem() override;
    QString ClassName() const override { return "TStatisticsDefinitionItem"; }

    // From another definition every member, the criteria by their own
    // Assign; other sources go to the inherited Assign.
    void Assign(const TPersistent& source) override;

    bool AddMissingDates = false;  // zero values for missing days, months or years
    bool ShowAxisLabels = false;
    std::int32_t PaletteIndex = -1;  // -1 keeps the theme's palette
    QString ThemeName = "Opera";
    std::int32_t ChartType = ctBar;
    std::uint8_t DateGrouping = dgYear;
    TDBField* Field = nullptr;  // the field whose values are counted; not owned
    bool LookupFlag = false;    // a lookup field shows its looked-up value
    std::unique_ptr<TSearchCriteria> Criteria;
    bool ShowMarks = false;
    bool ShowLegend = true;
    QString SpareText;  // carried for the forms that keep definitions
    std::int32_t PointsPerPage = 32;
    bool QuickFilterAll = false;         // the quick filter takes no selected values
    TDBField* QuickFilterField = nullptr;  // not owned
    bool SpareFlag1 = true;
    std::uint8_t SortOrder = ssValue;
    TDBField* SumField = nullptr;  // summed per value; nullptr counts records; not owned
    bool SpareFlag2 = false;
    std::int32_t TopCount = 0;  // at most this many values; 0 no limit
    bool View3D = false;
};
