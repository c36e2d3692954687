// Where the panel at the tray icon opens, for each side of the taskbar, with and without the
// icon's rectangle, at several scales.
#include <gtest/gtest.h>

#include "ui/panel_placement.h"

namespace {

// A 1920 x 1080 monitor whose taskbar (48 px) takes one edge.
ScreenRect work_with_taskbar(TaskbarEdge edge) {
    switch (edge) {
        case TaskbarEdge::Bottom:
            return {0, 0, 1920, 1032};
        case TaskbarEdge::Top:
            return {0, 48, 1920, 1080};
        case TaskbarEdge::Left:
            return {48, 0, 1920, 1080};
        case TaskbarEdge::Right:
            return {0, 0, 1872, 1080};
    }
    return {};
}

bool inside(const ScreenRect& r, const ScreenRect& work) {
    return r.left >= work.left && r.top >= work.top && r.right <= work.right &&
           r.bottom <= work.bottom;
}

}  // namespace

TEST(PanelPlacement, StandsOnTheTaskbarsSideCentredOnTheIconInsideTheWorkArea) {
    struct Case {
        const char* what;
        std::optional<TaskbarEdge> taskbar;
        ScreenRect work;
        std::optional<ScreenRect> icon;
        ScreenPoint pointer;
        float scale;
        ScreenRect expected;
    };
    const std::optional<ScreenRect> no_icon;
    const Case cases[] = {
        // A 300 x 200 panel, 12 px from the taskbar's edge of the work area.
        {"bottom, icon in the middle",
         TaskbarEdge::Bottom,
         work_with_taskbar(TaskbarEdge::Bottom),
         ScreenRect{1000, 1040, 1024, 1064},
         {5, 5},
         1.0f,
         {862, 820, 1162, 1020}},
        {"bottom, icon near the right end: pushed in",
         TaskbarEdge::Bottom,
         work_with_taskbar(TaskbarEdge::Bottom),
         ScreenRect{1880, 1040, 1904, 1064},
         {},
         1.0f,
         {1608, 820, 1908, 1020}},
        {"top",
         TaskbarEdge::Top,
         work_with_taskbar(TaskbarEdge::Top),
         ScreenRect{1800, 12, 1824, 36},
         {},
         1.0f,
         {1608, 60, 1908, 260}},
        {"left, icon low",
         TaskbarEdge::Left,
         work_with_taskbar(TaskbarEdge::Left),
         ScreenRect{12, 1000, 36, 1024},
         {},
         1.0f,
         {60, 868, 360, 1068}},
        {"right, icon in the middle",
         TaskbarEdge::Right,
         work_with_taskbar(TaskbarEdge::Right),
         ScreenRect{1884, 528, 1908, 552},
         {},
         1.0f,
         {1560, 440, 1860, 640}},
        {"icon unknown: centred on the pointer",
         TaskbarEdge::Bottom,
         work_with_taskbar(TaskbarEdge::Bottom),
         no_icon,
         {700, 1050},
         1.0f,
         {550, 820, 850, 1020}},
        {"empty icon rectangle counts as unknown",
         TaskbarEdge::Right,
         work_with_taskbar(TaskbarEdge::Right),
         ScreenRect{},
         {1890, 300},
         1.0f,
         {1560, 200, 1860, 400}},
        {"150 %: every length scaled",
         TaskbarEdge::Bottom,
         work_with_taskbar(TaskbarEdge::Bottom),
         ScreenRect{1000, 1040, 1024, 1064},
         {},
         1.5f,
         {787, 714, 1237, 1014}},
        {"200 % on a second monitor to the right",
         TaskbarEdge::Bottom,
         ScreenRect{1920, 0, 4480, 1380},
         ScreenRect{4400, 1390, 4440, 1430},
         {},
         2.0f,
         {3856, 956, 4456, 1356}},
        {"a monitor left of the primary (negative coordinates)",
         TaskbarEdge::Top,
         ScreenRect{-1280, 40, 0, 1024},
         ScreenRect{-40, 8, -16, 32},
         {},
         1.0f,
         {-312, 52, -12, 252}},
        // The shell cannot tell where the taskbar is: above the pointer, or below it when
        // there is no room above.
        {"no taskbar known: above the pointer",
         std::nullopt,
         ScreenRect{0, 0, 1024, 768},
         no_icon,
         {500, 700},
         1.0f,
         {350, 500, 650, 700}},
        {"no taskbar known, pointer at the top: below it",
         std::nullopt,
         ScreenRect{0, 0, 1024, 768},
         no_icon,
         {10, 5},
         1.0f,
         {12, 12, 312, 212}},
        {"a work area smaller than the panel: the panel shrinks to it",
         TaskbarEdge::Bottom,
         ScreenRect{0, 0, 250, 150},
         ScreenRect{100, 160, 124, 184},
         {},
         1.0f,
         {0, 0, 250, 150}},
    };
    for (const Case& c : cases) {
        PanelPlacementInput input;
        input.anchor = {c.pointer, c.icon};
        input.taskbar = c.taskbar;
        input.work_area = c.work;
        input.scale = c.scale;
        input.width = 300;
        input.height = 200;
        const ScreenRect r = place_panel(input);
        EXPECT_EQ(r, c.expected) << c.what << ": " << r.left << "," << r.top << " " << r.right
                                 << "," << r.bottom;
        EXPECT_TRUE(inside(r, c.work)) << c.what;
    }
}

TEST(PanelPlacement, AnyPointerOrIconStaysInsideTheWorkArea) {
    const ScreenRect work{100, 50, 1380, 1010};
    for (const auto edge :
         {TaskbarEdge::Bottom, TaskbarEdge::Top, TaskbarEdge::Left, TaskbarEdge::Right}) {
        for (int x = -500; x <= 2000; x += 250) {
            for (int y = -500; y <= 1600; y += 300) {
                PanelPlacementInput input;
                input.anchor.pointer = {x, y};
                if ((x + y) % 500 == 0) input.anchor.icon = ScreenRect{x, y, x + 24, y + 24};
                input.taskbar = edge;
                input.work_area = work;
                input.scale = 1.25f;
                input.width = 320;
                input.height = 260;
                const ScreenRect r = place_panel(input);
                EXPECT_TRUE(inside(r, work)) << x << "," << y;
                EXPECT_EQ(width_of(r), 400);
                EXPECT_EQ(height_of(r), 325);
            }
        }
    }
}
