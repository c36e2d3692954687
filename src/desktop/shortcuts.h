#pragma once
// The keyboard shortcuts held for the whole system while the program runs.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/shortcut.h"

class GlobalShortcuts {
public:
    // Creates the hidden window that hears the shortcuts, on the calling thread (whose message
    // loop then serves it). `pressed` runs on that thread for each press. Null when the window
    // cannot be made.
    static std::unique_ptr<GlobalShortcuts> create(std::function<void(ShortcutAction)> pressed);
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // Lets go of what is held and holds these instead; says what became of each.
    ShortcutStates hold(const ShortcutBindings& bindings);
    // Lets go of every shortcut (while the user records a new one, its keys must reach the
    // window, not us).
    void release_all();

    [[nodiscard]] void* window() const;  // the HWND

    struct Impl;

private:
    explicit GlobalShortcuts(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
