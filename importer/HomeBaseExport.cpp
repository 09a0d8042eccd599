#include "importer/HomeBaseExport.h"

#include "foundation/LumCommonBase.h"
#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

QStringList ReadHomeBaseExport(const QString& path)
{
    return readTextFileLines(path);
}

QString HomeBaseTag(const QString& line)
{
    return LeftText(line, 4);
}

QString HomeBaseValue(const QString& line)
{
    return TextFrom(line, 6);
}

double HomeBasePrice(const QString& value)
{
    double price = 0;
    return textToFloat(value, price, u'.') ? price : 0;
}

QStringList HomeBaseAuthors(const QString& value)
{
    QString separator = QStringLiteral(";");
    if (value.contains(QStringLiteral("  ")))
        separator = QStringLiteral("  ");
    else if (value.contains(QStringLiteral(" & ")))
        separator = QStringLiteral(" & ");
    QStringList names = value.split(separator);
    for (QString& name : names)
        name = Trim(name);
    return names;
}

QStringList HomeBaseKeywords(const QString& value)
{
    return value.split(u',');
}
