#include <windows.h>

#include "gui/system_look.h"

namespace gui {

namespace {

Color system_color(int index) {
    const COLORREF c = GetSysColor(index);
    return {GetRValue(c), GetGValue(c), GetBValue(c), 255};
}

// "Make text bigger" keeps its percentage here; absent until the user first changes it.
std::optional<std::uint32_t> text_scale_setting() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor",
                     RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

SystemLook read_system_look() {
    SystemLook look;
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof(contrast);
    look.high_contrast =
        SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
        (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
    if (look.high_contrast) {
        look.colors = {system_color(COLOR_WINDOW),    system_color(COLOR_WINDOWTEXT),
                       system_color(COLOR_HIGHLIGHT), system_color(COLOR_HIGHLIGHTTEXT),
                       system_color(COLOR_BTNFACE),   system_color(COLOR_BTNTEXT),
                       system_color(COLOR_GRAYTEXT)};
    }
    look.text_scale = text_scale_from_percent(text_scale_setting());
    return look;
}

}  // namespace gui
