#pragma once
// The running process: where its executable is, and how it ends.

#include <string>
#include <string_view>

// Full path of the running executable (UTF-8), empty when it cannot be determined.
[[nodiscard]] std::string executable_path();

// The identifier of the running process.
[[nodiscard]] unsigned long current_process_id();

// The first top-level window (an HWND) of a window class (UTF-8) that belongs to a process;
// null when there is none. A title can be shared by any window (a folder of the same name open
// in Explorer): a class and a process cannot.
[[nodiscard]] void* find_process_window(std::string_view class_name, unsigned long process_id);

// Something to do on every way out of the process, before it ends (at most one; the tray uses
// it to take its icon away). Set once at start-up, before any other thread runs.
void set_exit_hook(void (*hook)());

// Ends the whole process at once with exit status 0, from any thread: no destructors run and
// no window is closed.
[[noreturn]] void exit_process();
// The same with a status of the caller's choice.
[[noreturn]] void end_process(int status);

// Ends the process after a start-up failure: the message and the failing condition go to
// standard error, the status is non-zero.
[[noreturn]] void fatal_startup_error(const std::string& message, const std::string& condition);

// The exit status after an internal error (70: an internal software error, as sysexits.h has
// it; distinct from the 3 of an abort).
inline constexpr int internal_error_status = 70;

// What the user is told when an internal error ends the program.
[[nodiscard]] std::string internal_error_message(std::string_view what);

// Ends the process after an internal error: an exception that reached the edge of a thread or
// of a window procedure (see guard.h). The message goes to standard error and to the fatal
// reporter, then the process ends with internal_error_status. From any thread; when several
// fail at once, the first is reported and the others wait for the end.
[[noreturn]] void fatal_internal_error(std::string_view what) noexcept;

// Who tells the user about an internal error: a message box, unless a test puts a function of
// its own here (null puts the message box back). The reporter runs on a thread of its own
// while the failing thread waits, so that the code that failed is not called again meanwhile.
using FatalReporter = void (*)(std::string_view message);
void set_fatal_reporter(FatalReporter reporter);
