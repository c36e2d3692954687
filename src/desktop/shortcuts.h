#pragma once
// The keyboard shortcuts held for the whole system while the program runs.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/shortcut.h"

class GlobalShortcuts {
  public:
    // Creates the hidden window that hears the shortcuts, on the calling thread (whose message
    // loop then serves it). `pressed` runs on that thread for each press; `changed` runs there
    // with the new states when a shortcut another program held is held at last (see `retry`).
    // Null when the window cannot be made.
    static std::unique_ptr<GlobalShortcuts> create(
        std::function<void(ShortcutAction)> pressed,
        std::function<void(const ShortcutStates&)> changed = {},
        std::chrono::milliseconds retry_every = std::chrono::minutes(1));
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // Lets go of what is held and holds these instead; says what became of each. Keys that
    // belong to Windows, or that an earlier action has already, are not asked for. While keys
    // another program holds are missing, they are asked for again every `retry_every`; while
    // every shortcut is held (or cannot be), no timer runs.
    ShortcutStates hold(const ShortcutBindings& bindings);
    // Asks again for the shortcuts another program held; `changed` hears of any now held.
    // Nothing happens while none is missing (the window or the tray menu opening calls it).
    void retry();
    // Lets go of every shortcut (while the user records a new one, its keys must reach the
    // window, not us) and stops asking again.
    void release_all();

    // Whether keys are missing and will be asked for again.
    [[nodiscard]] bool retrying() const;

    [[nodiscard]] void* window() const;  // the HWND

    struct Impl;

  private:
    explicit GlobalShortcuts(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
