/*
 * Holds the values of one statistic and pages through them, and copies a statistic's definition
 * member by member. The page indexes are 0-based and depend on ItemsPerPage and the chart type
 * together. Pie and donut charts and an ItemsPerPage of 0 make the whole list one page.
 */
#include "framework/StatisticsClasses.h"

#include <algorithm>

TStatisticsData::TStatisticsData() : TCollection(ItemClassOf<TStatisticsDataItem>()) {}

TStatisticsDataItem& TStatisticsData::AddValue(const Variant& label, double value)
{
    auto& item = static_cast<TStatisticsDataItem&>(Add());
    item.Label = label;
    item.Value = value;
    return item;
}

TStatisticsDataItem& TStatisticsData::Items(int index) const
{
    return static_cast<TStatisticsDataItem&>(GetItem(index));
}

void TStatisticsData::CalcMaxValue()
{
    // MaxValue is not reset first, so a higher starting value is kept. Example: starting at 0 with
    // values 40 and 100, it becomes 100 × 1.05 = 105.
    MinValue = 0;
    for (int i = 0; i < Count(); ++i)
        MaxValue = std::max(MaxValue, Items(i).Value);
    MaxValue *= 1.05;
}

bool TStatisticsData::paged() const { return ItemsPerPage != 0 && ChartType != ctPie && ChartType != ctDonut; }

std::int32_t TStatisticsData::PageCount() const
{
    if (Count() == 0)
        return 0;
    if (paged())
        return (Count() + ItemsPerPage - 1) / ItemsPerPage;
    return 1;
}

std::int32_t TStatisticsData::FirstPageIndex() const
{
    // Example: page 3 at 32 per page starts at index 64.
    if (Count() > 0 && paged())
        return (CurrentPage - 1) * ItemsPerPage;
    return 0;
}

std::int32_t TStatisticsData::LastPageIndex() const
{
    if (Count() == 0)
        return -1;
    if (!paged() || Count() < ItemsPerPage)
        return Count() - 1;
    // Example: page 3 of 70 values at 32 per page ends at min(64 + 31, 69) = 69.
    return std::min(FirstPageIndex() + ItemsPerPage - 1, Count() - 1);
}

TStatisticsDefinitionItem::TStatisticsDefinitionItem() : Criteria(std::make_unique<TSearchCriteria>()) {}

TStatisticsDefinitionItem::~TStatisticsDefinitionItem() = default;

void TStatisticsDefinitionItem::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TStatisticsDefinitionItem*>(&source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    AddMissingDates = other->AddMissingDates;
    ShowAxisLabels = other->ShowAxisLabels;
    PaletteIndex = other->PaletteIndex;
    ThemeName = other->ThemeName;
    ChartType = other->ChartType;
    DateGrouping = other->DateGrouping;
    Field = other->Field;
    LookupFlag = other->LookupFlag;
    // The criteria are copied through their own Assign, so the two definitions never share one
    // criteria object.
    Criteria->Assign(*other->Criteria);
    ShowMarks = other->ShowMarks;
    ShowLegend = other->ShowLegend;
    SpareText = other->SpareText;
    PointsPerPage = other->PointsPerPage;
    QuickFilterAll = other->QuickFilterAll;
    QuickFilterField = other->QuickFilterField;
    SpareFlag1 = other->SpareFlag1;
    SortOrder = other->SortOrder;
    SumField = other->SumField;
    SpareFlag2 = other->SpareFlag2;
    TopCount = other->TopCount;
    View3D = other->View3D;
}
