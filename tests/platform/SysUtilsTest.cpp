/*
 * Checks that Trim, TrimLeft and TrimRight remove only control characters and blanks from the
 * ends. NUL, U+001F, tab and line breaks are removed. The no-break space U+00A0 is kept.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(SysUtils, TrimRemovesControlCharactersAndBlanksOnly)
{
    struct Case {
        QString text, both, left, right;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {" \t a b \r\n", "a b", "a b \r\n", " \t a b"},
        {QString(QChar(0)) + "x" + QChar(0x1F), "x", "x" + QString(QChar(0x1F)), QString(QChar(0)) + "x"},
        {QString(QChar(0xA0)) + "x" + QChar(0xA0), QString(QChar(0xA0)) + "x" + QChar(0xA0),
         QString(QChar(0xA0)) + "x" + QChar(0xA0), QString(QChar(0xA0)) + "x" + QChar(0xA0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trim(c.text), c.both) << c.text.toStdString();
        EXPECT_EQ(TrimLeft(c.text), c.left) << c.text.toStdString();
        EXPECT_EQ(TrimRight(c.text), c.right) << c.text.toStdString();
    }
}
