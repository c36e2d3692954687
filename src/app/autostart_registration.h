#pragma once
// The engine's registration, over the start-with-Windows entries: switches them on or off
// without asking first; failures are ignored.

#include "desktop/autostart.h"
#include "engine/engine_parts.h"

class AutoStartRegistration final : public Registration {
  public:
    explicit AutoStartRegistration(AutoStart autostart) : autostart_(std::move(autostart)) {}
    void enable() override { (void)autostart_.enable(); }
    void disable() override { (void)autostart_.disable(); }

  private:
    AutoStart autostart_;
};
