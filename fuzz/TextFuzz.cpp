// The text-file rule on any bytes: decoding the whole buffer and reading the
// same bytes as a file line by line give the same lines, well-formed UTF-8 is
// read as UTF-8 exactly, and neither road crashes.
#include "platform/rtl/TextFile.h"
#include "platform/rtl/TextFileRule.h"
#include "platform/rtl/Utf8.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<QTemporaryFile> file = [] {
        auto f = std::make_unique<QTemporaryFile>();
        if (!f->open())
            std::abort();
        f->close();
        return f;
    }();

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = decodeTextFileBytes(bytes);

    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!bom && isValidUtf8(bytes) && text != QString::fromUtf8(bytes))
        std::abort();

    QFile out(file->fileName());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        std::abort();
    out.close();
    if (readTextFileLines(file->fileName()) != textToLines(text))
        std::abort();
    return 0;
}
