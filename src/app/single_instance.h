#pragma once
// One copy of the program per user session. A second start hands over to the first copy: it
// shows the first copy's window (unless it was started hidden, as at log-on) and ends.

// Names of the session-wide objects (in the session's namespace, "Local\").
inline constexpr const wchar_t* single_instance_mutex_name = L"Local\\Tenebryx.SingleInstance";
inline constexpr const wchar_t* first_copy_record_name = L"Local\\Tenebryx.FirstCopy";

// Claims the session's mutex. True for the first copy, which keeps it (and tells later copies
// its process) until it ends; false when another copy runs.
[[nodiscard]] bool claim_first_copy();

// For a second copy: shows the first copy's main window, found by its window class and its
// process (never by its title), and brings it to the foreground. A first copy that is still
// starting is given a few seconds to make its window.
void show_first_copy();

// Whether a copy of the program runs in this session (it holds the session's mutex).
[[nodiscard]] bool first_copy_runs();

// The running copy's process id as it published it; 0 when none is known.
[[nodiscard]] unsigned long first_copy_process_id();
