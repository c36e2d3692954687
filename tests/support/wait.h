#pragma once
// Waiting in tests for what another thread or process does: the condition is looked at until it
// holds or the deadline passes (generous, for a loaded machine), never for a fixed time.

#include <chrono>
#include <functional>
#include <thread>

// What a wait does between two looks at its condition. In the Windows tests it handles this
// thread's messages (the test's own windows keep answering) and waits a few milliseconds at most
// for the next one (support/wait_win32.cpp); in the portable tests it sleeps a millisecond.
#ifdef _WIN32
void between_looks();
#else
inline void between_looks() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
#endif

// Looks at the condition until it holds or the deadline passes; returns its last answer.
// `meanwhile` runs between two looks.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds deadline = std::chrono::seconds(20),
                       const std::function<void()>& meanwhile = between_looks) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return condition();
        meanwhile();
    }
}
