#include "platform/rtl/FormatSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(FormatSettings, DateSeparatorsOfRealLocales)
{
    const std::pair<const char*, char> cases[] = {
        {"ar_EG", '/'},  // right-to-left marks stand before the separators
        {"ko_KR", '.'},  // a blank follows each one
        {"hu_HU", '.'},
        {"ja_JP", '/'},
        {"en_US", '/'},
        {"bg_BG", '.'},  // the layout ends in a quoted letter
    };
    for (const auto& [name, separator] : cases) {
        const QLocale locale(name);
        const FormatSettings settings = FormatSettings::fromLocale(locale);
        EXPECT_EQ(settings.dateSeparator, QChar(separator)) << name;
        // The layout stays as the locale writes it.
        EXPECT_EQ(settings.shortDateFormat, locale.dateFormat(QLocale::ShortFormat)) << name;
    }
}
