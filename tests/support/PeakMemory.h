// How much more memory the process held at its most, over a stretch of a
// test, than when the stretch began.
#pragma once

#include <cstddef>

// Made, it resets the kernel's high-water mark of the process's resident
// memory to what is resident now; Bytes() is then how far the mark has risen.
// Under a test program that runs many tests, memory freed by earlier ones may
// be used again without being counted; ctest runs each test alone.
class TPeakGrowth {
public:
    TPeakGrowth();
    // False where the mark cannot be reset (no /proc): Bytes() then means nothing.
    bool Measures() const { return measures_; }
    size_t Bytes() const;

private:
    bool measures_ = false;
    size_t start_ = 0;
};
