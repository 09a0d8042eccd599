#include "importer/ProgramUnits.h"

#include <QStringList>

#include <gtest/gtest.h>

// Units start after the units they use: the database wrapper first, the image
// lists before the picture control and the clear button that fill them, and
// every unit with exit code also has start-up code.
TEST(ProgramUnits, StartInTheOrderTheyDependOnOneAnother)
{
    const std::vector<UnitStartupEntry> units = ImporterUnits();
    QStringList names;
    for (const UnitStartupEntry& unit : units) {
        names << unit.UnitName;
        EXPECT_TRUE(unit.Initialization) << unit.UnitName.toStdString();
    }
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("OpDAO3x"));
    EXPECT_LT(names.indexOf("LumImageList"), names.indexOf("LumImage"));
    EXPECT_LT(names.indexOf("LumImageList"), names.indexOf("LumClearButton"));
    EXPECT_EQ(names.removeDuplicates(), 0);
}
