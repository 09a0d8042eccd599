// Setup that cannot be done ends the test. A helper that makes a test's files
// or state calls Require; the exception it throws stops the test, which gtest
// reports as failed with the reason, where an ASSERT inside the helper would
// only leave the helper and let the test run on without its setup.
#pragma once

#include <stdexcept>
#include <string>

inline void Require(bool done, const std::string& what)
{
    if (!done)
        throw std::runtime_error("setup failed: " + what);
}
