#pragma once
// Looking for monitors away from the engine: an enumeration loads libraries and reads EDIDs
// over the monitors' buses, and a monitor that hangs must not hang anything else.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ddc/ddc_display.h"
#include "ddc/monitor_worker.h"

class DisplayScanner {
  public:
    enum class Mode : std::uint8_t { Thread, Stepped };

    // `done` is called on the scanner's thread after each scan, never after the scanner has
    // been destroyed.
    DisplayScanner(DisplayEnumerator enumerate, std::function<void()> done,
                   Mode mode = Mode::Thread);
    // Does not wait: a scan under way ends on its own and its list is released.
    ~DisplayScanner();
    DisplayScanner(const DisplayScanner&) = delete;
    DisplayScanner& operator=(const DisplayScanner&) = delete;

    // Scans as soon as it can; asked during a scan, scans once more after it.
    void scan_now();
    // Scans once `settle` has passed since the last such call: the system reports a change
    // of displays in several steps, and the monitors answer only once it is over.
    void scan_after(DdcTime now, DdcSpan settle);
    // The list of the latest scan, once; an older list not taken is released.
    [[nodiscard]] std::optional<std::vector<DdcDisplay>> take();

    // Stepped mode: scans if a scan is due at `now`, on the caller's thread.
    void step(DdcTime now);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
