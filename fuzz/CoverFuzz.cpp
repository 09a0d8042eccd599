// libFuzzer harness of the cover road: each input is a cover of a kind an
// import stores (see CoverRoad.h), loaded and made a thumbnail of by one
// picture control that serves every input, as one control serves every cover
// of an import. Built with ASan and UBSan and run with a memory limit, it
// finds crashes, leaks, and covers that cost more memory or time than their
// bytes can justify.
#include "fuzz/CoverRoad.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCoverApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto control = std::make_unique<TLumImage>();
    RunCover(*control, CoverInput(data, size));
    return 0;
}
