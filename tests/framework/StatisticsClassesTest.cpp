// The statistics data: paging of the values, the value axis's top, and the
// definition's defaults and copy.
#include "framework/StatisticsClasses.h"

#include "framework/TomeDB.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds count values labelled "0", "1", … each with its own index as value, then applies the
// paging settings.
std::unique_ptr<TStatisticsData> dataOf(int count, std::int32_t chartType, std::int32_t perPage, std::int32_t page)
{
    auto data = std::make_unique<TStatisticsData>();
    for (int i = 0; i < count; ++i)
        data->AddValue(Variant(QString::number(i)), i);
    data->ChartType = chartType;
    data->ItemsPerPage = perPage;
    data->CurrentPage = page;
    return data;
}

}  // namespace

TEST(StatisticsData, Paging)
{
    struct Case {
        int count;
        std::int32_t chartType;
        std::int32_t perPage;
        std::int32_t page;
        int pages;
        int first;
        int last;
    };
    // Paged types have ceil(count / perPage) pages: 63 values at 32 per page give 2 pages, and
    // page 2 covers items 32 to 62. Pie, donut and a perPage of 0 show every value on one page,
    // whatever the current page. With no values there are 0 pages and the last index is -1, one
    // below the first index.
    const Case cases[] = {
        {63, ctBar, 32, 2, 2, 32, 62},
        {64, ctBar, 32, 2, 2, 32, 63},
        {33, ctBar, 32, 2, 2, 32, 32},
        {33, ctBar, 32, 1, 2, 0, 31},
        {32, ctBar, 32, 1, 1, 0, 31},
        {10, ctLine, 32, 1, 1, 0, 9},       // fewer values than a page
        {100, ctPie, 32, 1, 1, 0, 99},      // pie and donut are never paged
        {100, ctDonut, 32, 3, 1, 0, 99},
        {100, ctHorizBar, 0, 1, 1, 0, 99},  // no paging
        {0, ctBar, 32, 1, 0, 0, -1},
        {0, ctPie, 0, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const auto data = dataOf(c.count, c.chartType, c.perPage, c.page);
        SCOPED_TRACE(testing::Message() << c.count << " values, type " << c.chartType << ", " << c.perPage
                                        << " per page, page " << c.page);
        EXPECT_EQ(data->PageCount(), c.pages);
        EXPECT_EQ(data->FirstPageIndex(), c.first);
        EXPECT_EQ(data->LastPageIndex(), c.last);
    }
}

TEST(StatisticsData, AddValueKeepsLabelAndValue)
{
    TStatisticsData data;
    TStatisticsDataItem& item = data.AddValue(Variant("Penguin"), 3);
    EXPECT_EQ(data.Count(), 1);
    // AddValue returns a reference to the stored item itself, not to a copy.
    EXPECT_EQ(&data.Items(0), &item);
    EXPECT_EQ(item.Label.toString(), "Penguin");
    EXPECT_EQ(item.Value, 3);
}

TEST(StatisticsData, CalcMaxValueGivesHeadroomAndNeverLowers)
{
    TStatisticsData data;
    EXPECT_EQ(data.MaxValue, 0);
    data.MinValue = -7;
    for (double value : {10.0, 40.0, 20.0})
        data.AddValue(Variant("x"), value);
    data.CalcMaxValue();
    // The largest value 40 gets 5 percent headroom, 40 × 1.05 = 42, and the negative MinValue is
    // raised to 0.
    EXPECT_DOUBLE_EQ(data.MaxValue, 42);
    EXPECT_EQ(data.MinValue, 0);

    // MaxValue is not reset: a second run grows from the last top.
    data.CalcMaxValue();
    // The second run multiplies the previous top, giving 44.1, instead of starting again from the
    // largest value, 40.
    EXPECT_DOUBLE_EQ(data.MaxValue, 42 * 1.05);
}

TEST(StatisticsDefinition, Defaults)
{
    // These defaults are what a newly created definition starts with before any copy or load.
    const TStatisticsDefinitionItem definition;
    EXPECT_FALSE(definition.AddMissingDates);
    EXPECT_FALSE(definition.ShowAxisLabels);
    EXPECT_EQ(definition.PaletteIndex, -1);
    EXPECT_EQ(definition.ThemeName, "Opera");
    EXPECT_EQ(definition.ChartType, ctBar);
    EXPECT_EQ(definition.DateGrouping, dgYear);
    EXPECT_EQ(definition.Field, nullptr);
    EXPECT_FALSE(definition.LookupFlag);
    ASSERT_NE(definition.Criteria, nullptr);
    EXPECT_EQ(definition.Criteria->Count(), 0);
    EXPECT_FALSE(definition.ShowMarks);
    EXPECT_TRUE(definition.ShowLegend);
    EXPECT_EQ(definition.PointsPerPage, 32);
    EXPECT_FALSE(definition.QuickFilterAll);
    EXPECT_EQ(definition.QuickFilterField, nullptr);
    EXPECT_TRUE(definition.SpareFlag1);
    EXPECT_EQ(definition.SortOrder, ssValue);
    EXPECT_EQ(definition.SumField, nullptr);
    EXPECT_FALSE(definition.SpareFlag2);
    EXPECT_EQ(definition.TopCount, 0);
    EXPECT_FALSE(definition.View3D);
}

TEST(StatisticsDefinition, AssignCopiesEveryMemberAndTheCriteriaByValue)
{
    TDBField field;
    TDBField sum;
    TDBField quick;
    TStatisticsDefinitionItem source;
    source.AddMissingDates = true;
    source.ShowAxisLabels = true;
    source.PaletteIndex = 4;
    source.ThemeName = "Night";
    source.ChartType = ctDonut;
    source.DateGrouping = dgDay;
    source.Field = &field;
    source.LookupFlag = true;
    TSearchItem& condition = source.Criteria->Add();
    condition.SetTableName("Book");
    condition.SetFieldName("Title");
    condition.SetValue1(Variant("Hobbit"));
    source.ShowMarks = true;
    source.ShowLegend = false;
    source.SpareText = "kept";
    source.PointsPerPage = 12;
    source.QuickFilterAll = true;
    source.QuickFilterField = &quick;
    source.SpareFlag1 = false;
    source.SortOrder = ssCalcDesc;
    source.SumField = &sum;
    source.SpareFlag2 = true;
    source.TopCount = 9;
    source.View3D = true;

    TStatisticsDefinitionItem target;
    // Assign copies every setting; the fields Field, QuickFilterField and SumField point to the
    // same TDBField objects as the source.
    target.Assign(source);
    EXPECT_TRUE(target.AddMissingDates);
    EXPECT_TRUE(target.ShowAxisLabels);
    EXPECT_EQ(target.PaletteIndex, 4);
    EXPECT_EQ(target.ThemeName, "Night");
    EXPECT_EQ(target.ChartType, ctDonut);
    EXPECT_EQ(target.DateGrouping, dgDay);
    EXPECT_EQ(target.Field, &field);
    EXPECT_TRUE(target.LookupFlag);
    EXPECT_TRUE(target.ShowMarks);
    EXPECT_FALSE(target.ShowLegend);
    EXPECT_EQ(target.SpareText, "kept");
    EXPECT_EQ(target.PointsPerPage, 12);
    EXPECT_TRUE(target.QuickFilterAll);
    EXPECT_EQ(target.QuickFilterField, &quick);
    EXPECT_FALSE(target.SpareFlag1);
    EXPECT_EQ(target.SortOrder, ssCalcDesc);
    EXPECT_EQ(target.SumField, &sum);
    EXPECT_TRUE(target.SpareFlag2);
    EXPECT_EQ(target.TopCount, 9);
    EXPECT_TRUE(target.View3D);

    ASSERT_EQ(target.Criteria->Count(), 1);
    // The criteria are copied item by item: the target has its own item holding the same values,
    // so a later change to the source leaves the copy unchanged.
    EXPECT_NE(&target.Criteria->Items(0), &source.Criteria->Items(0));
    EXPECT_EQ(target.Criteria->Items(0).Value1().toString(), "Hobbit");
    source.Criteria->Items(0).SetValue1(Variant("changed"));
    EXPECT_EQ(target.Criteria->Items(0).Value1().toString(), "Hobbit");
}

TEST(StatisticsDefinition, AssignFromAnotherClassRaises)
{
    TStatisticsDefinitionItem definition;
    const TStatisticsDataItem item;
    // Assigning from a TStatisticsDataItem, which is not a definition, throws EConvertError
    // instead of copying anything.
    EXPECT_THROW(definition.Assign(item), EConvertError);
}
