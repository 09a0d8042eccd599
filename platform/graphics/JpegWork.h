// The work of a JPEG decode, counted as libjpeg's entropy decoder makes each
// block's coefficients, against what the data of the file's scans pay for.
//
// libjpeg offers no view of the coefficients a sequential decode makes: the
// count takes the place of the entropy decoder's function for one MCU, which
// only libjpeg's private header (jpegint.h) declares. This unit alone
// includes it, and is built only against the libjpeg-turbo versions whose
// decoder it was written for: every block those decode passes through that
// function. They refuse lossless and hierarchical files, which are decoded
// another way, at the frame header.
#pragma once

#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

// The count of one decode. The decode's client_data must point at it, and its
// progress monitor call InstallCountingHook.
class TJpegWorkCount {
public:
    // Ends the decode with the message; never returns.
    using Refusal = void (*)(j_common_ptr cinfo, const char* message);

    TJpegWorkCount(std::int64_t scanBytes, Refusal refuse);

    // Before libjpeg decodes each row of blocks, and before it reads each scan:
    // puts the count in place of the entropy decoder's function for one MCU
    // wherever the decode may come to more work than it gets for free.
    void InstallCountingHook(j_decompress_ptr cinfo);

    // Bytes that were counted among the scans' data but that the decoder
    // skipped as no data: they pay for nothing.
    void TakeBack(std::int64_t bytes);

private:
    static boolean CountMcu(j_decompress_ptr cinfo, JBLOCKROW* blocks);
    std::int64_t Paid() const;

    std::int64_t scanBytes_;
    Refusal refuse_;
    boolean (*decodeMcu_)(j_decompress_ptr, JBLOCKROW*) = nullptr;  // libjpeg's, for the current scan
    std::int64_t work_ = 0;
};
