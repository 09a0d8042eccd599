/*
 * Tests Variant. A Null variant refuses conversion to text with the runtime's message. Text forms
 * follow the global FormatSettings in both directions. OLE dates convert both ways before the base
 * day. A dispatch variant shares its object, compares by it and converts to nothing else.
 */
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

TEST(Variant, NullRefusesTextConversionWithTheRuntimeMessage)
{
    try {
        (void)Variant::null().toString();
        FAIL() << "no exception";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.message(), "Could not convert variant of type (Null) into type (OleStr)");
    }
}

TEST(Variant, TextFormsFollowTheFormatSettings)
{
    FormatSettings s;
    s.decimalSeparator = ',';
    s.shortDateFormat = "dd.MM.yyyy";
    s.longTimeFormat = "HH:mm:ss";
    setFormatSettings(s);
    EXPECT_EQ(Variant(1.5).toString(), "1,5");
    EXPECT_EQ(Variant::fromSingle(0.1f).toString(), "0,1");
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant::fromCurrency(12.95).toString(), "12,95");
    // At midnight only the short date is shown.
    EXPECT_EQ(Variant::fromDateTime(QDateTime(QDate(1850, 3, 4), QTime(0, 0), Qt::UTC)).toString(), "04.03.1850");
    // A time other than midnight is appended in the long time format.
    EXPECT_EQ(Variant::fromDateTime(QDateTime(QDate(9999, 12, 31), QTime(13, 5, 9), Qt::UTC)).toString(),
              "31.12.9999 13:05:09");
    // Parsing text uses the comma decimal separator too.
    EXPECT_DOUBLE_EQ(Variant("2,25").toDouble(), 2.25);
    setFormatSettings(FormatSettings());
}

TEST(Variant, OleDatesRoundTripBeforeTheBaseDay)
{
    const QDateTime t(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
    // OLE dates count days from 30 December 1899. Below zero the fraction still adds time of day,
    // so 29 December at 06:00 is day -1 plus 0.25, written -1.25.
    EXPECT_DOUBLE_EQ(dateTimeToOleDate(t), -1.25);
    EXPECT_EQ(oleDateToDateTime(-1.25), t);
}

TEST(Variant, ADispatchVariantSharesItsObjectAndConvertsToNothingElse)
{
    const auto object = std::make_shared<DispatchObject>();
    const Variant held = Variant::fromDispatch(object);
    EXPECT_EQ(held.type(), varDispatch);
    EXPECT_EQ(held.dispatch(), object);
    // A use count of 2 shows the variant holds the same shared object, not a copy.
    EXPECT_EQ(object.use_count(), 2);
    // Equality is decided by which object is held, so two variants of the same object are equal.
    EXPECT_EQ(held, Variant::fromDispatch(object));
    EXPECT_FALSE(held == Variant::fromDispatch(std::make_shared<DispatchObject>()));
    EXPECT_THROW((void)held.toString(), EVariantTypeCastError);
    EXPECT_THROW((void)held.toInt(), EVariantTypeCastError);
    EXPECT_THROW((void)held.toDouble(), EVariantTypeCastError);
    EXPECT_THROW((void)held.toBool(), EVariantTypeCastError);
    // Asking a non-dispatch variant for its object throws as well.
    EXPECT_THROW((void)Variant(1).dispatch(), EVariantTypeCastError);
}
