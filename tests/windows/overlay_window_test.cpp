#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/overlay_window.h"
#include "support/windows_probe.h"

namespace {

HWND hwnd(const OverlayWindow& w) {
    return static_cast<HWND>(w.handle());
}

BYTE alpha_of(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(window, &key, &alpha, &flags));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    return alpha;
}

}  // namespace

TEST(OverlayWindow, BothKindsCarryTheirClassStylesAndTheVirtualScreen) {
    for (OverlayKind kind : {OverlayKind::Dimming, OverlayKind::Warmth}) {
        auto window = OverlayWindow::create(kind);
        const HWND h = hwnd(*window);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(class_of(h), kind == OverlayKind::Dimming ? L"PureGdiOverlay" : L"WarmthOverlay");
        EXPECT_EQ(GetWindowLongPtrW(h, GWL_EXSTYLE) & 0x080800A8, 0x080800A8);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & WS_POPUP, WS_POPUP);
        EXPECT_EQ(GetClassLongPtrW(h, GCL_STYLE), CS_HREDRAW | CS_VREDRAW);
        EXPECT_EQ(class_brush_colour(h),
                  kind == OverlayKind::Dimming ? RGB(0, 0, 0) : RGB(100, 80, 45));
        RECT r{};
        GetWindowRect(h, &r);
        EXPECT_EQ(r.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
        EXPECT_EQ(r.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
        EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
        EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
        // Starts hidden (no surface until shown) with alpha 0, and never takes the focus.
        EXPECT_FALSE(IsWindowVisible(h));
        EXPECT_EQ(alpha_of(h), 0);
        EXPECT_NE(GetForegroundWindow(), h);
    }
}

TEST(OverlayWindow, GoesWithItsObject) {
    HWND h = nullptr;
    {
        auto window = OverlayWindow::create(OverlayKind::Dimming);
        h = hwnd(*window);
        window->show_with_alpha(76);
        ASSERT_TRUE(IsWindowVisible(h));
    }
    EXPECT_FALSE(IsWindow(h));
}

TEST(OverlayWindow, ASecondWindowOfAKindIsCreatedAlthoughItsClassIsTaken) {
    auto first = OverlayWindow::create(OverlayKind::Dimming);
    auto second = OverlayWindow::create(OverlayKind::Dimming);
    ASSERT_NE(hwnd(*first), nullptr);
    ASSERT_NE(hwnd(*second), nullptr);
    EXPECT_NE(hwnd(*first), hwnd(*second));
    EXPECT_EQ(class_of(hwnd(*second)), L"PureGdiOverlay");
}

TEST(OverlayWindow, ShowSetsAlphaAndTopmostHideKeepsAlpha) {
    auto window = OverlayWindow::create(OverlayKind::Dimming);
    const HWND h = hwnd(*window);
    window->show_with_alpha(76);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(alpha_of(h), 76);
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    window->hide();
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(alpha_of(h), 76);
    window->show_with_alpha(229);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(alpha_of(h), 229);
}

TEST(OverlayWindow, CaptureExclusionIsRecordedAsTheSystemAnswered) {
    auto dimming = OverlayWindow::create(OverlayKind::Dimming);
    auto warmth = OverlayWindow::create(OverlayKind::Warmth);
    DWORD affinity = 0;
    const BOOL known = GetWindowDisplayAffinity(hwnd(*dimming), &affinity);
    EXPECT_EQ(dimming->capture_excluded(), known && affinity == 0x11);
    EXPECT_FALSE(warmth->capture_excluded());
}
