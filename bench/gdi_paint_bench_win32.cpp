// The full frame under Wine (or Windows): view, layout measured with GDI fonts, draw list,
// GDI drawing into the off-screen bitmap, and the blit to a window. Prints the median and
// mean time of one frame.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/gdi_canvas.h"
#include "gui/input.h"
#include "gui/paint.h"
#include "ui/style.h"
#include "ui/view.h"

namespace {

double now_us() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

template <typename Work>
void report(const char* name, int iterations, Work work) {
    for (int i = 0; i < 20; ++i) work();  // warm the font caches
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(iterations));
    for (int i = 0; i < iterations; ++i) {
        const double start = now_us();
        work();
        times.push_back(now_us() - start);
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times) total += t;
    std::printf("%-34s median %8.1f us   mean %8.1f us   (%d frames)\n", name,
                times[times.size() / 2], total / static_cast<double>(times.size()), iterations);
}

}  // namespace

int wmain() {
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 620,
                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HDC target = GetDC(window);
    gui::GdiCanvas canvas(360, 560, 1.0f);
    const gui::Theme theme = style::dark_theme();
    AppState state;
    state.ddc_available = false;
    state.settings.overlay_opacity = 30;
    gui::Interaction interaction;
    interaction.pointer = gui::Point{316, 475};

    const gui::Element root = view(state).root;
    const gui::LayoutNode layout = gui::layout(root, {360, 560}, canvas, theme.default_text_size);
    const gui::DrawList list = gui::paint(root, layout, interaction, theme, {360, 560}, canvas);

    report("GDI draw of the draw list", 500, [&] { canvas.draw(list); });
    report("full frame (view..blit)", 500, [&] {
        const gui::Element r = view(state).root;
        const gui::LayoutNode l = gui::layout(r, {360, 560}, canvas, theme.default_text_size);
        const gui::DrawList d = gui::paint(r, l, interaction, theme, {360, 560}, canvas);
        canvas.draw(d);
        canvas.blit_to(target);
    });
    ReleaseDC(window, target);
    DestroyWindow(window);
    return 0;
}
