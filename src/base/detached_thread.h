#pragma once
// A thread nobody waits for: it runs its body and ends; the process may end under it.

#include <functional>

// Starts `body` on a thread of its own. False when the system cannot start one: the body has
// not run then. Whatever escapes the body ends the program (guard.h).
[[nodiscard]] bool start_detached_thread(std::function<void()> body);
