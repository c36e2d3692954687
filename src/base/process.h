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
