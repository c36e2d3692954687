#include <windows.h>

#include "engine/cycle_wait.h"
#include "engine/dimmer_engine.h"
#include "engine/screen_parts.h"

namespace {

// Placeholders for the parts that are not built yet: they do nothing.
class NoDdcControl final : public DdcControl {
public:
    void rescan() override {}
    void manual_apply_now(float, float) override {}
    void manual_tick(float, float) override {}
    void auto_apply_now(float, float) override {}
    void auto_tick(float, float) override {}
};

class NoRegistration final : public Registration {
public:
    void enable() override {}
    void disable() override {}
};

}  // namespace

void run_engine(EngineStartup startup) {
    EngineParts parts;
    parts.ddc = std::make_unique<NoDdcControl>();

    build_screen_parts(parts);

    parts.registration = std::make_unique<NoRegistration>();
    parts.save_settings = [](const PersistedSettings& settings) { ConfigFile::save(settings); };

    DimmerEngine engine(std::move(parts), std::move(startup.settings_receiver),
                        startup.initial_ddc_brightness, startup.initial_ddc_contrast,
                        startup.start_with_windows, startup.minimize_to_tray);
    const auto pause = make_cycle_wait();
    for (;;) {
        engine.run_cycle();
        pause->wait();
    }
}
