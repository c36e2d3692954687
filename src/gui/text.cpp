#include "gui/text.h"

namespace gui {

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
