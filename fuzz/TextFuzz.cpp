// The text-file rule on any bytes: decoding the whole buffer and reading the
// same bytes as a file line by line give the same lines, well-formed UTF-8 is
// read as UTF-8 exactly, and neither road crashes.
#include "fuzz/InputFile.h"
#include "platform/rtl/TextFile.h"
#include "platform/rtl/TextFileRule.h"
#include "platform/rtl/Utf8.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = decodeTextFileBytes(bytes);

    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!bom && isValidUtf8(bytes) && text != QString::fromUtf8(bytes))
        std::abort();

    if (readTextFileLines(WriteInputFile(data, size)) != textToLines(text))
        std::abort();
    return 0;
}
