// A Readerware export of any bytes, read as the import reads it: the file is
// refused with one of the import's own errors or read, and every book line's
// authors and publication date come out well formed. Every person has a name
// exactly when it has a sort key, both trimmed and without a control
// character; a date is a year, a year and month, or a whole date that exists.
#include "fuzz/InputFile.h"
#include "importer/ReaderwareExport.h"
#include "importer/ReaderwarePersons.h"
#include "importer/TextExport.h"

#include <QDate>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool Trimmed(const QString& text)
{
    return text.isEmpty() || (text.front().unicode() > u' ' && text.back().unicode() > u' ');
}

bool HoldsControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < u' '; });
}

bool WellFormedDate(const QString& date)
{
    for (QChar c : date)
        if (c < u'0' || c > u'9')
            return false;
    if (date.size() == 4)
        return true;
    const int month = date.mid(4, 2).toInt();
    if (date.size() == 6)
        return month >= 1 && month <= 12;
    return date.size() == 8 && QDate(date.left(4).toInt(), month, date.mid(6, 2).toInt()).isValid();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TReaderwareExport source;
    try {
        source = ReadReaderwareExport(WriteInputFile(data, size));
    } catch (const ENotAnExport&) {
        return 0;
    } catch (const EUnreadLayout&) {
        return 0;
    }
    for (qsizetype i = 1; i < source.Lines.size(); ++i) {
        const TReaderwareLine line(source.Lines[i], source.Delimiter);
        const TReaderwareAuthors authors = ReaderwareAuthors(line.Field(2), source.Delimiter);
        if (authors.Persons.isEmpty())
            std::abort();
        for (const TReaderwareAuthor& person : authors.Persons)
            if (person.Name.isEmpty() != person.SortKey.isEmpty() || !Trimmed(person.Name) || !Trimmed(person.SortKey)
                || HoldsControlCharacter(person.Name) || HoldsControlCharacter(person.SortKey))
                std::abort();
        if (const auto date = ReaderwarePublishDate(line.Field(8)); date && !WellFormedDate(*date))
            std::abort();
    }
    return 0;
}
