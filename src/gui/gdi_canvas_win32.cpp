#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/handles_win32.h"
#include "base/utf.h"
#include "gui/gdi_canvas.h"

namespace gui {

namespace {

COLORREF colorref(Color c) {
    return RGB(c.r, c.g, c.b);
}

int px(float logical, float scale) {
    return static_cast<int>(std::lround(logical * scale));
}

RECT device_rect(const Rect& r, float scale) {
    return {px(r.x, scale), px(r.y, scale), px(r.right(), scale), px(r.bottom(), scale)};
}

bool face_installed(HDC dc, const wchar_t* face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(
        dc, &query,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found_flag) -> int {
            *reinterpret_cast<bool*>(found_flag) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The faces text is drawn with, in order of preference. The first is the window's face:
// "Segoe UI" where the system has it, else the face of the system's message font (the
// default sans-serif). The others are asked only for characters the first lacks (the emoji
// in some labels), and only those installed are kept.
std::vector<std::wstring> pick_faces(HDC dc) {
    std::vector<std::wstring> faces;
    if (face_installed(dc, L"Segoe UI")) {
        faces.emplace_back(L"Segoe UI");
    } else {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) &&
            metrics.lfMessageFont.lfFaceName[0] != L'\0') {
            faces.emplace_back(metrics.lfMessageFont.lfFaceName);
        } else {
            faces.emplace_back(L"MS Shell Dlg 2");
        }
    }
    for (const wchar_t* fallback :
         {L"Segoe UI Emoji", L"Segoe UI Symbol", L"Symbola", L"DejaVu Sans"}) {
        if (faces.front() != fallback && face_installed(dc, fallback)) faces.emplace_back(fallback);
    }
    return faces;
}

std::uint16_t be16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return at + 2 <= d.size() ? static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]) : 0;
}
std::uint32_t be32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return at + 4 <= d.size() ? (std::uint32_t{be16(d, at)} << 16) | be16(d, at + 2) : 0;
}

// Characters beyond the basic plane that a font maps: [first, last] to glyphs from `glyph`.
struct GlyphRange {
    char32_t first;
    char32_t last;
    std::uint32_t glyph;
};

// The selected font's ranges beyond the basic plane, from its 'cmap' table (format 12). GDI
// maps the basic plane itself, but neither finds nor draws characters beyond it from a plain
// string, so those are drawn by glyph index.
std::vector<GlyphRange> supplementary_ranges(HDC dc) {
    constexpr DWORD cmap_tag = 0x70616D63;  // 'cmap', bytes in file order
    std::vector<GlyphRange> ranges;
    const DWORD size = GetFontData(dc, cmap_tag, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return ranges;
    std::vector<std::uint8_t> d(size);
    if (GetFontData(dc, cmap_tag, 0, d.data(), size) != size) return ranges;
    const std::uint16_t tables = be16(d, 2);
    for (std::uint16_t i = 0; i < tables; ++i) {
        const std::size_t record = 4 + std::size_t{i} * 8;
        const std::uint16_t platform = be16(d, record);
        const std::uint16_t encoding = be16(d, record + 2);
        const std::size_t offset = be32(d, record + 4);
        const bool full_unicode = (platform == 3 && encoding == 10) ||
                                  (platform == 0 && (encoding == 4 || encoding == 6));
        if (!full_unicode || be16(d, offset) != 12) continue;
        const std::uint32_t groups = be32(d, offset + 12);
        for (std::uint32_t g = 0; g < groups && offset + 16 + (g + 1) * 12 <= d.size(); ++g) {
            const std::size_t at = offset + 16 + std::size_t{g} * 12;
            const char32_t first = be32(d, at);
            const char32_t last = be32(d, at + 4);
            const std::uint32_t glyph = be32(d, at + 8);
            if (last < 0x10000 || glyph == 0 || last < first) continue;
            const char32_t from = std::max<char32_t>(first, 0x10000);
            ranges.push_back({from, last, glyph + (from - first)});
        }
        break;
    }
    return ranges;
}

bool is_variation_selector(char32_t c) {
    return c == 0xFE0E || c == 0xFE0F;
}

// A stretch of text drawn with one face: characters, or glyph indices of that face.
struct Run {
    std::size_t face;
    bool glyph_indices;
    std::wstring text;
};

}  // namespace

struct GdiCanvas::Impl {
    // Declared in the order that lets each go: the selections first (the DC gets its own
    // objects back), then the fonts and the bitmap, then the DC.
    UniqueDc memory_dc;
    UniqueBitmap bitmap;
    HDC dc = nullptr;  // memory_dc's
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    float scale = 1.0f;
    struct Face {
        std::wstring name;
        std::map<int, UniqueFont> fonts;  // by pixel height
        std::vector<GlyphRange> supplementary;
        bool supplementary_read = false;
    };
    std::vector<Face> faces;
    std::map<char32_t, std::size_t> face_for;  // which face draws a character
    Selection bitmap_selection;
    Selection font_selection;  // of the first font; later fonts replace each other
    bool usable = false;       // the DC and a first bitmap were made

    // A bitmap of the canvas's size, selected into the DC.
    bool make_bitmap() {
        BITMAPINFO info = top_down_bgrx_info(width, height);
        bitmap.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!bitmap) return false;
        bitmap_selection = Selection(dc, bitmap.get());
        return true;
    }

    HFONT font(std::size_t face, int height_px) {
        auto& fonts = faces[face].fonts;
        auto it = fonts.find(height_px);
        if (it != fonts.end()) return it->second.get();
        // A negative height asks for the character (em) height, which is what a text size is.
        UniqueFont made(CreateFontW(-height_px, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                    faces[face].name.c_str()));
        return fonts.emplace(height_px, std::move(made)).first->second.get();
    }

    void select_font(std::size_t face, int height_px) {
        const HFONT chosen = font(face, height_px);
        if (font_selection) {
            SelectObject(dc, chosen);
        } else {
            font_selection = Selection(dc, chosen);
        }
    }

    // The glyph of a character beyond the basic plane in a face, or 0.
    std::uint32_t supplementary_glyph(std::size_t face, char32_t c) {
        Face& f = faces[face];
        if (!f.supplementary_read) {
            select_font(face, 32);
            f.supplementary = supplementary_ranges(dc);
            f.supplementary_read = true;
        }
        for (const GlyphRange& r : f.supplementary) {
            if (c >= r.first && c <= r.last) return r.glyph + (c - r.first);
        }
        return 0;
    }

    bool face_has(std::size_t face, char32_t c) {
        if (c >= 0x10000) return supplementary_glyph(face, c) != 0;
        select_font(face, 32);
        const wchar_t ch = static_cast<wchar_t>(c);
        WORD glyph = 0xFFFF;
        return GetGlyphIndicesW(dc, &ch, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
               glyph != 0xFFFF;
    }

    std::size_t face_of(char32_t c) {
        if (c < 0x80 || faces.size() < 2) return 0;
        auto it = face_for.find(c);
        if (it != face_for.end()) return it->second;
        std::size_t chosen = 0;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (face_has(i, c)) {
                chosen = i;
                break;
            }
        }
        face_for.emplace(c, chosen);
        return chosen;
    }

    // The text cut into runs of one face each; variation selectors are left out (the faces
    // here draw no colour glyphs for them to select).
    std::vector<Run> runs(std::string_view utf8) {
        std::vector<Run> out;
        for (char32_t c : decode_utf8(utf8)) {
            if (is_variation_selector(c)) continue;
            const std::size_t face = face_of(c);
            const std::uint32_t glyph = c >= 0x10000 ? supplementary_glyph(face, c) : 0;
            const bool by_index = glyph != 0 && glyph <= 0xFFFF;
            if (out.empty() || out.back().face != face || out.back().glyph_indices != by_index) {
                out.push_back({face, by_index, {}});
            }
            if (by_index) {
                out.back().text.push_back(static_cast<wchar_t>(glyph));
            } else {
                std::u16string units;
                append_utf16(units, c);
                out.back().text.append(units.begin(), units.end());
            }
        }
        return out;
    }

    int run_width(const Run& run, int height_px) {
        select_font(run.face, height_px);
        SIZE extent{};
        const int n = static_cast<int>(run.text.size());
        const BOOL ok =
            run.glyph_indices
                ? GetTextExtentPointI(
                      dc, reinterpret_cast<LPWORD>(const_cast<wchar_t*>(run.text.data())), n,
                      &extent)
                : GetTextExtentPoint32W(dc, run.text.c_str(), n, &extent);
        return ok ? extent.cx : 0;
    }

    void fill(const FillRect& op) {
        SetDCBrushColor(dc, colorref(op.color));
        const RECT r = device_rect(op.rect, scale);
        const int radius = px(op.radius, scale);
        if (radius < 1) {
            ::FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
            return;
        }
        SelectObject(dc, GetStockObject(DC_BRUSH));
        SelectObject(dc, GetStockObject(NULL_PEN));
        // Without a pen GDI leaves out the right and bottom edges: draw one pixel further.
        RoundRect(dc, r.left, r.top, r.right + 1, r.bottom + 1, 2 * radius, 2 * radius);
    }

    void stroke(const StrokeRect& op) {
        const int w = std::max(1, px(op.width, scale));
        LOGBRUSH brush{BS_SOLID, colorref(op.color), 0};
        const UniquePen pen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_INSIDEFRAME,
                                         static_cast<DWORD>(w), &brush, 0, nullptr));
        const Selection selected(dc, pen.get());
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        const RECT r = device_rect(op.rect, scale);
        const int radius = px(op.radius, scale);
        RoundRect(dc, r.left, r.top, r.right, r.bottom, 2 * radius, 2 * radius);
    }

    void circle(const FillCircle& op) {
        SetDCBrushColor(dc, colorref(op.color));
        SelectObject(dc, GetStockObject(DC_BRUSH));
        SelectObject(dc, GetStockObject(NULL_PEN));
        const float r = op.radius;
        Ellipse(dc, px(op.center.x - r, scale), px(op.center.y - r, scale),
                px(op.center.x + r, scale) + 1, px(op.center.y + r, scale) + 1);
    }

    void polyline(const Polyline& op) {
        if (op.points.size() < 2) return;
        LOGBRUSH brush{BS_SOLID, colorref(op.color), 0};
        const UniquePen pen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                         static_cast<DWORD>(std::max(1, px(op.width, scale))),
                                         &brush, 0, nullptr));
        const Selection selected(dc, pen.get());
        std::vector<POINT> points;
        points.reserve(op.points.size());
        for (const Point& p : op.points) points.push_back({px(p.x, scale), px(p.y, scale)});
        ::Polyline(dc, points.data(), static_cast<int>(points.size()));
    }

    void text(const TextLine& op) {
        const int height_px = std::max(1, px(op.size, scale));
        const std::vector<Run> parts = runs(op.text);
        int total = 0;
        std::vector<int> widths;
        for (const Run& run : parts) total += widths.emplace_back(run_width(run, height_px));
        // Every run sits on the baseline of the window's face, centred in the line's height.
        select_font(0, height_px);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const RECT r = device_rect(op.rect, scale);
        const int baseline = r.top + (r.bottom - r.top - metrics.tmHeight) / 2 + metrics.tmAscent;
        int x = op.align == TextAlign::Center ? r.left + (r.right - r.left - total) / 2 : r.left;
        SetTextColor(dc, colorref(op.color));
        SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            select_font(parts[i].face, height_px);
            ExtTextOutW(dc, x, baseline, parts[i].glyph_indices ? ETO_GLYPH_INDEX : 0, nullptr,
                        parts[i].text.c_str(), static_cast<UINT>(parts[i].text.size()), nullptr);
            x += widths[i];
        }
    }

    int measure(std::string_view utf8, int height_px) {
        int total = 0;
        for (const Run& run : runs(utf8)) total += run_width(run, height_px);
        return total;
    }
};

GdiCanvas::GdiCanvas(int width, int height, float scale) : impl_(std::make_unique<Impl>()) {
    impl_->width = std::max(1, width);
    impl_->height = std::max(1, height);
    impl_->scale = scale > 0.0f ? scale : 1.0f;
    impl_->memory_dc.reset(CreateCompatibleDC(nullptr));
    impl_->dc = impl_->memory_dc.get();
    if (!impl_->dc || !impl_->make_bitmap()) return;
    impl_->usable = true;
    SetBkMode(impl_->dc, TRANSPARENT);
    for (auto& name : pick_faces(impl_->dc))
        impl_->faces.push_back({std::move(name), {}, {}, false});
}

GdiCanvas::~GdiCanvas() = default;

bool GdiCanvas::valid() const {
    return impl_->usable;
}

bool GdiCanvas::has_pixels() const {
    return impl_->bitmap.get() != nullptr;
}

void GdiCanvas::release_pixels() {
    impl_->bitmap_selection = Selection();
    impl_->bitmap.reset();
    impl_->bits = nullptr;
}
int GdiCanvas::width() const {
    return impl_->width;
}
int GdiCanvas::height() const {
    return impl_->height;
}
float GdiCanvas::scale() const {
    return impl_->scale;
}

void GdiCanvas::draw(const DrawList& list) {
    if (!valid() || (!has_pixels() && !impl_->make_bitmap())) return;
    for (const DrawOp& op : list) {
        std::visit(
            [this](const auto& o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, FillRect>)
                    impl_->fill(o);
                else if constexpr (std::is_same_v<T, StrokeRect>)
                    impl_->stroke(o);
                else if constexpr (std::is_same_v<T, FillCircle>)
                    impl_->circle(o);
                else if constexpr (std::is_same_v<T, Polyline>)
                    impl_->polyline(o);
                else if constexpr (std::is_same_v<T, TextLine>)
                    impl_->text(o);
            },
            op);
    }
    GdiFlush();
}

void GdiCanvas::blit_to(void* target_dc) const {
    if (!has_pixels()) return;
    BitBlt(static_cast<HDC>(target_dc), 0, 0, impl_->width, impl_->height, impl_->dc, 0, 0,
           SRCCOPY);
}

std::uint32_t GdiCanvas::pixel(int x, int y) const {
    if (!has_pixels() || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return 0;
    GdiFlush();
    const auto* row = static_cast<const std::uint32_t*>(impl_->bits) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(impl_->width);
    return row[x] & 0x00FFFFFFu;  // the bitmap stores blue in the low byte: 0x00RRGGBB
}

float GdiCanvas::line_width(std::string_view text, float size) const {
    if (!valid() || text.empty()) return 0.0f;
    return static_cast<float>(impl_->measure(text, std::max(1, px(size, impl_->scale)))) /
           impl_->scale;
}

}  // namespace gui
