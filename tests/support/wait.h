#pragma once
// Waiting in portable tests for what another thread does: the condition is checked until it
// holds or the deadline passes (generous, for a loaded machine), never for a fixed time.

#include <chrono>
#include <functional>
#include <thread>

[[nodiscard]] inline bool wait_for(const std::function<bool()>& condition,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}
