#pragma once

#include <exception>

namespace vxr::test {

// Turns an exception that escaped a test function into a failed check that
// quotes its text, so that the binary goes on to its next function instead of
// ending there and leaving the rest unrun. Used as the function's try block:
//
//     void TestPostings::saleOnce()
//     try {
//         ...
//     }
//     VXR_FAIL_ON_ESCAPE
void failEscaped(const std::exception_ptr &escaped, const char *file, int line);

} // namespace vxr::test

#define VXR_FAIL_ON_ESCAPE                                                                         \
    catch (...)                                                                                    \
    {                                                                                              \
        ::vxr::test::failEscaped(std::current_exception(), __FILE__, __LINE__);                    \
    }
