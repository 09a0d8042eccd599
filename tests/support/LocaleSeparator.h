// Sets the decimal separator (and the other one as thousands separator) of the
// process-wide format settings for the life of the object.
#pragma once

#include "platform/rtl/FormatSettings.h"

class LocaleSeparator {
public:
    explicit LocaleSeparator(QChar separator) : saved_(formatSettings())
    {
        FormatSettings s = saved_;
        s.decimalSeparator = separator;
        s.thousandSeparator = separator == u',' ? u'.' : u',';
        setFormatSettings(s);
    }
    ~LocaleSeparator() { setFormatSettings(saved_); }
    LocaleSeparator(const LocaleSeparator&) = delete;
    LocaleSeparator& operator=(const LocaleSeparator&) = delete;

private:
    FormatSettings saved_;
};
