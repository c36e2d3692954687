#include "gui/text.h"

namespace gui {

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) {  // cut short by the end
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

namespace {

void wrap_paragraph(std::string_view paragraph, float size, float max_width,
                    const TextMeasure& measure, std::vector<std::string>& lines) {
    std::string line;
    std::size_t pos = 0;
    bool any_word = false;
    while (pos <= paragraph.size()) {
        const std::size_t space = paragraph.find(' ', pos);
        const std::size_t end = space == std::string_view::npos ? paragraph.size() : space;
        const std::string_view word = paragraph.substr(pos, end - pos);
        if (!word.empty()) {
            if (line.empty()) {
                line = word;
            } else {
                std::string candidate = line + ' ' + std::string(word);
                if (measure.line_width(candidate, size) <= max_width) {
                    line = std::move(candidate);
                } else {
                    lines.push_back(std::move(line));
                    line = word;
                }
            }
            any_word = true;
        }
        if (space == std::string_view::npos) break;
        pos = space + 1;
    }
    if (!line.empty() || !any_word) lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> wrap_lines(std::string_view text, float size, float max_width,
                                    const TextMeasure& measure) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', pos);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        wrap_paragraph(text.substr(pos, end - pos), size, max_width, measure, lines);
        if (feed == std::string_view::npos) break;
        pos = feed + 1;
    }
    return lines;
}

}  // namespace gui
