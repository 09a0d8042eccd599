// libFuzzer harness that finds decoders showing memory they never wrote: each
// cover (see CoverRoad.h) is taken twice, each time by a new picture control,
// with glibc's malloc filling fresh memory with a different byte each time
// (M_PERTURB). A cover must come out the same both times: refused with the
// same message, or the same thumbnail bytes from the same pixels. A
// difference aborts with both results described.
//
// ASan's allocator ignores M_PERTURB, so this harness is built without it
// (UBSan only); and glibc hands small blocks back from its per-thread cache
// without filling them, so the harness runs with that cache off.
#include "fuzz/CoverRoad.h"

#include <QCryptographicHash>

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#error "M_PERTURB has no effect under ASan: build this harness without -fsanitize=address"
#endif
#endif

namespace {

constexpr int FirstPerturb = 0x55;
constexpr int SecondPerturb = 0xAA;
constexpr const char* NoCache = "glibc.malloc.tcache_count=0";

// The first byte of a fresh block of size bytes under the perturb byte given.
unsigned char FreshByte(int perturb, std::size_t size)
{
    mallopt(M_PERTURB, perturb);
    auto* block = static_cast<volatile unsigned char*>(std::malloc(size));
    const unsigned char first = block[0];
    std::free(const_cast<unsigned char*>(block));
    mallopt(M_PERTURB, 0);
    return first;
}

// Restarts the process with glibc's per-thread cache off unless it already is;
// then checks that fresh blocks, small and large, really differ between the
// two fills, so a harness that could not see unread memory never runs.
void RequireFreshMemoryFill(char** argv)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || std::strstr(tunables, NoCache) == nullptr) {
        const std::string value = tunables == nullptr ? NoCache : std::string(tunables) + ":" + NoCache;
        setenv("GLIBC_TUNABLES", value.c_str(), 1);
        execv("/proc/self/exe", argv);
        std::perror("perturb_fuzz: cannot restart itself with glibc's malloc cache off");
        std::exit(1);
    }
    for (const std::size_t size : {std::size_t(24), std::size_t(4000), std::size_t(8) << 20})
        if (FreshByte(FirstPerturb, size) == FreshByte(SecondPerturb, size)) {
            std::fprintf(stderr, "perturb_fuzz: malloc does not fill fresh blocks of %zu bytes\n", size);
            std::exit(1);
        }
}

struct TTake {
    TCoverResult Result;
    QImage Pixels;
};

TTake Take(const TCoverInput& cover, int perturb)
{
    mallopt(M_PERTURB, perturb);
    TTake take;
    {
        TLumImage control;
        take.Result = RunCover(control, cover);
        if (!take.Result.Refused)
            take.Pixels = ThumbnailSource(control, cover);
    }
    mallopt(M_PERTURB, 0);
    return take;
}

QByteArray Sha1(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12);
}

QString Described(const TTake& take)
{
    if (take.Result.Refused)
        return QStringLiteral("refused: %1").arg(take.Result.Message);
    const QImage& pixels = take.Pixels;
    const QByteArray bits(reinterpret_cast<const char*>(pixels.constBits()), qsizetype(pixels.sizeInBytes()));
    return QStringLiteral("%1 x %2 pixels %3, thumbnail %4")
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(QString::fromLatin1(Sha1(bits)))
        .arg(QString::fromLatin1(Sha1(take.Result.Thumbnail)));
}

// The first pixel that differs, for the report.
QString FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return QStringLiteral("the pictures differ in size or format");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first different pixel at %1,%2: %3 / %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
    return QStringLiteral("same pixels");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    RequireFreshMemoryFill(*argv);
    StartCoverApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TCoverInput cover = CoverInput(data, size);
    const TTake first = Take(cover, FirstPerturb);
    const TTake second = Take(cover, SecondPerturb);
    const bool same = first.Result.Refused == second.Result.Refused && first.Result.Message == second.Result.Message
                      && first.Result.Thumbnail == second.Result.Thumbnail && first.Pixels == second.Pixels;
    if (!same) {
        std::fprintf(stderr, "perturb_fuzz: the cover (kind %d, %lld bytes) differs with the fill of fresh memory\n"
                             "  first:  %s\n  second: %s\n  %s\n",
                     int(cover.Kind), static_cast<long long>(cover.Bytes.size()), qPrintable(Described(first)),
                     qPrintable(Described(second)), qPrintable(FirstDifference(first.Pixels, second.Pixels)));
        std::abort();
    }
    return 0;
}
