// The executable's own versions of the run-time library's errors: an error of the library ends
// the program on the fatal path, where it happens, with the library's message and the status
// of an internal error; running out of memory stays an exception the code can catch. Run in a
// program made as the executable is (support/run_time_errors_exe.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/process.h"
#include "base/utf.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome run_helper(const std::wstring& error) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\') + 1);
    const std::wstring command = L"\"" + folder + L"run_time_errors_helper.exe\" " + error;
    Outcome outcome;
    FILE* pipe = _wpopen(command.c_str(), L"r");
    if (!pipe) return outcome;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    outcome.status = _pclose(pipe);
    return outcome;
}

}  // namespace

TEST(RunTimeErrors, TheLibrarysErrorsEndTheProgramWithItsMessage) {
    const struct {
        const wchar_t* error;
        const char* message;
    } cases[] = {
        {L"index", "vector::_M_range_check: __n (which is 3) >= this->size() (which is 0)"},
        {L"substring", "basic_string::substr: __pos (which is 7) > this->size() (which is 3)"},
        {L"length", "basic_string::_M_create"},
        {L"function", "bad_function_call"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.error));
        const Outcome outcome = run_helper(c.error);
        EXPECT_EQ(outcome.status, internal_error_status) << outcome.output;
        EXPECT_EQ(
            outcome.output.rfind(
                std::string("reported Tenebryx stopped because of an internal error: ") + c.message,
                0),
            0u)
            << outcome.output;
    }
}

TEST(RunTimeErrors, RunningOutOfMemoryStaysAnExceptionTheCodeCanCatch) {
    const Outcome outcome = run_helper(L"memory");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output, "caught 2\n");
}
