#include <windows.h>

#include <gtest/gtest.h>

#include "engine/cycle_wait.h"
#include "engine/screen_parts.h"
#include "support/engine_fakes.h"
#include "support/screen_cover.h"

namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};

int alpha_of(void* window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!GetLayeredWindowAttributes(static_cast<HWND>(window), &key, &alpha, &flags)) return -1;
    return alpha;
}

bool visible(void* window) {
    return IsWindowVisible(static_cast<HWND>(window)) != FALSE;
}

// The engine with its real windows and screen sampler, driven through the settings channel
// and run cycle by cycle on this thread, with the engine's own pause between cycles.
struct RealEngine {
    CallLog log;
    SettingsSender sender;
    ScreenWindows windows;
    std::unique_ptr<DimmerEngine> engine;
    std::unique_ptr<CycleWait> pause = make_cycle_wait();

    RealEngine() {
        auto [tx, rx] = make_channel<SharedSettings>();
        sender = tx;
        EngineParts parts;
        parts.ddc = std::make_unique<FakeDdcControl>(log);
        windows = build_screen_parts(parts);
        parts.registration = std::make_unique<FakeRegistration>(log);
        engine = std::make_unique<DimmerEngine>(std::move(parts), std::move(rx), Settings{});
    }
    ~RealEngine() {
        engine.reset();  // and its windows with it
        pump_messages();
    }

    // One cycle and the rest the engine then takes: in an automatic mode until the sampler
    // must look again; otherwise only a moment, as nothing here wakes it.
    void cycle() {
        engine->run_cycle();
        pause->wait(engine->rest_limit().value_or(std::chrono::milliseconds(10)));
    }
    // Runs cycles until `condition` holds; returns how many it took, or -1 after `limit`.
    int cycles_until(const std::function<bool()>& condition, int limit) {
        for (int n = 1; n <= limit; ++n) {
            cycle();
            if (condition()) return n;
        }
        return -1;
    }
};

SharedSettings automatic_overlay() {
    SharedSettings s;  // start-up levels: dark 0, bright 40
    s.dim_mode = DimMode::Overlay;
    s.auto_overlay = true;
    return s;
}

}  // namespace

TEST(EngineOnScreen, AutomaticOverlaySettlesOverWhiteAndHidesOverBlack) {
    const int w = primary_width();
    const int h = primary_height();
    ScreenCover cover(0, 0, w, h, white);
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, white); }));

    RealEngine e;  // its windows go above the cover
    ASSERT_NE(e.windows.dimming, nullptr);
    // The primary monitor's dimming window, which lies over the cover.
    void* const dimming = e.windows.dimming->handle(0);
    ASSERT_NE(dimming, nullptr);
    e.sender.send(automatic_overlay());
    const int settled_after =
        e.cycles_until([&] { return visible(dimming) && alpha_of(dimming) == 102; }, 20);
    ASSERT_NE(settled_after, -1) << "alpha " << alpha_of(dimming);

    // Where the dimming windows show in captures the sample sees the overlay too: it must not
    // feed back on itself.
    if (!e.windows.dimming_excluded) {
        ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, {153, 153, 153}); }));
    }
    // Over more than one visit of the detector's strips.
    for (int cycle = 0; cycle < 30; ++cycle) {
        e.cycle();
        ASSERT_TRUE(visible(dimming)) << "cycle " << cycle;
        ASSERT_EQ(alpha_of(dimming), 102) << "cycle " << cycle;
    }

    cover.set_colour(black);
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, black); }));
    const int hidden_after = e.cycles_until([&] { return !visible(dimming); }, 5);
    EXPECT_NE(hidden_after, -1);
    for (int cycle = 0; cycle < 10; ++cycle) {
        e.cycle();
        ASSERT_FALSE(visible(dimming)) << "cycle " << cycle;
    }
}

TEST(EngineOnScreen, BlueLightFilterFollowsTheChannel) {
    RealEngine e;
    ASSERT_NE(e.windows.warmth, nullptr);
    SharedSettings s;
    s.blue_light_enabled = true;
    s.warmth_intensity = 50;
    e.sender.send(s);
    e.cycle();
    EXPECT_TRUE(visible(e.windows.warmth));
    EXPECT_EQ(alpha_of(e.windows.warmth), 3);
    s.warmth_intensity = 100;
    e.sender.send(s);
    e.cycle();
    EXPECT_EQ(alpha_of(e.windows.warmth), 7);
    s.blue_light_enabled = false;
    e.sender.send(s);
    e.cycle();
    EXPECT_FALSE(visible(e.windows.warmth));
}
