// A program made as the executable is, with its own versions of the run-time library's errors
// (src/app/run_time_errors_win32.cpp), that makes the error its argument names. What the fatal
// path would tell the user goes to standard output, where the test reads it.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/process.h"

int wmain(int argc, wchar_t** argv) {
    set_fatal_reporter([](std::string_view message) {
        std::printf("reported %.*s\n", static_cast<int>(message.size()), message.data());
        std::fflush(stdout);
    });
    const std::wstring_view error = argc > 1 ? argv[1] : L"";
    if (error == L"index") {
        const std::vector<int> none;
        std::printf("%d\n", none.at(3));
    } else if (error == L"substring") {
        std::printf("%s\n", std::string("abc").substr(7).c_str());
    } else if (error == L"length") {
        std::string text;
        text.reserve(text.max_size() + 1);
    } else if (error == L"function") {
        const std::function<void()> empty;
        empty();
    } else if (error == L"memory") {
        // More than an allocator can give: of bytes, and of elements whose size overflows.
        int caught = 0;
        try {
            (void)std::allocator<char>().allocate(SIZE_MAX / 2 + 1);
        } catch (const std::bad_alloc&) {
            ++caught;
        }
        try {
            (void)std::allocator<std::uint64_t>().allocate(SIZE_MAX / 4);
        } catch (const std::bad_alloc&) {
            ++caught;
        }
        std::printf("caught %d\n", caught);
        return 0;
    }
    std::printf("the error went unnoticed\n");
    return 1;
}
