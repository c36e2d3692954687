#pragma once
// What the engine tells the window after start-up. The engine calls its reporter on its own
// thread; the window receives each report as a message on its own, in the order they were
// sent. A new kind of news is one more type in the variant (and its message in the window).

#include <functional>
#include <variant>

// A rescan has ended: whether a DDC/CI monitor answered.
struct DdcAvailabilityFound {
    bool available = false;
    bool operator==(const DdcAvailabilityFound&) const = default;
};

using EngineReport = std::variant<DdcAvailabilityFound>;
using EngineReporter = std::function<void(const EngineReport&)>;
