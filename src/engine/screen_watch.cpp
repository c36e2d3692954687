#include "engine/screen_watch.h"

#include <algorithm>
#include <cmath>

#include "engine/pixel_average.h"

namespace {

constexpr ColorMean failed{255.0f, 255.0f, 255.0f};

int divide_up(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

StripPlan plan_strips(int width, int height, int looks_per_visit) {
    StripPlan plan;
    if (width <= 0 || height <= 0) return plan;
    plan.row_strips = std::min(4, height);
    plan.row_spacing = divide_up(height, plan.row_strips);
    plan.strip_rows =
        std::max(1, divide_up(height, plan.row_strips * std::max(1, looks_per_visit)));
    plan.positions = divide_up(plan.row_spacing, plan.strip_rows);

    plan.column_width = std::min(8, width);
    const int columns = std::clamp(width / plan.column_width, 1, 3);
    for (int j = 0; j < columns; ++j) {
        const int quarter_left = j * width / columns;
        const int quarter_width = (j + 1) * width / columns - quarter_left;
        const int left = quarter_left + (quarter_width - plan.column_width) / 2;
        plan.column_lefts.push_back(std::clamp(left, 0, width - plan.column_width));
    }
    return plan;
}

WatchedScreenReader::WatchedScreenReader(std::unique_ptr<ScreenCopier> copier,
                                         std::shared_ptr<const CaptureHoles> holes, int left,
                                         int top)
    : copier_(std::move(copier)), holes_(std::move(holes)), left_(left), top_(top) {}

Reading WatchedScreenReader::read(int capture_width, int capture_height) {
    if (capture_width <= 0 || capture_height <= 0) return {failed, false};
    const std::optional<ScreenRect> hole = hole_in(capture_width, capture_height);
    const bool have_references =
        capture_width == width_ && capture_height == height_ && hole == hole_;
    if (have_references && !detector_moved()) return {mean_, true};
    hole_ = hole;
    if (!copy_whole(capture_width, capture_height)) {
        width_ = height_ = 0;  // nothing to compare the next look with
        return {failed, false};
    }
    return {mean_, false};
}

void WatchedScreenReader::rest() {
    copier_->release();
    width_ = height_ = 0;
    row_sums_ = {};
    column_sums_ = {};
}

std::optional<ScreenRect> WatchedScreenReader::hole_in(int width, int height) const {
    if (!holes_) return std::nullopt;
    std::optional<ScreenRect> hole = holes_->hole();
    if (!hole) return std::nullopt;
    hole->left -= left_;
    hole->right -= left_;
    hole->top -= top_;
    hole->bottom -= top_;
    const std::optional<ScreenRect> inside = hole->clipped_to(width, height);
    if (inside && *inside == ScreenRect{0, 0, width, height}) return std::nullopt;
    return inside;
}

void WatchedScreenReader::add_span(ChannelSums& sums, const std::uint8_t* pixels, int left,
                                   int count, int y) const {
    const int right = left + count;
    if (!hole_ || y < hole_->top || y >= hole_->bottom || hole_->right <= left ||
        hole_->left >= right) {
        sums.add_bgrx(pixels, static_cast<std::size_t>(count));
        return;
    }
    const int cut_from = std::max(hole_->left, left) - left;
    const int cut_to = std::min(hole_->right, right) - left;
    sums.add_bgrx(pixels, static_cast<std::size_t>(cut_from));
    sums.add_bgrx(pixels + static_cast<std::size_t>(cut_to) * 4,
                  static_cast<std::size_t>(count - cut_to));
}

bool WatchedScreenReader::copy_whole(int width, int height) {
    ++whole_copies_;
    plan_ = plan_strips(width, height, looks_per_visit);
    row_sums_.assign(static_cast<std::size_t>(height), Sums{});
    column_sums_.assign(plan_.column_lefts.size(), Sums{});
    const int band_rows = std::clamp(band_bytes / (width * 4), 1, height);
    ChannelSums total;
    for (int top = 0; top < height; top += band_rows) {
        const int rows = std::min(band_rows, height - top);
        const std::uint8_t* band = copy(0, top, width, rows);
        if (!band) return false;
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = band + static_cast<std::size_t>(r) * width * 4;
            ChannelSums sums;
            add_span(sums, row, 0, width, top + r);
            row_sums_[static_cast<std::size_t>(top + r)] = {static_cast<std::int64_t>(sums.red),
                                                            static_cast<std::int64_t>(sums.green),
                                                            static_cast<std::int64_t>(sums.blue)};
            total.red += sums.red;
            total.green += sums.green;
            total.blue += sums.blue;
            total.pixels += sums.pixels;
            for (std::size_t j = 0; j < plan_.column_lefts.size(); ++j) {
                ChannelSums column;
                add_span(column, row + static_cast<std::size_t>(plan_.column_lefts[j]) * 4,
                         plan_.column_lefts[j], plan_.column_width, top + r);
                column_sums_[j].red += static_cast<std::int64_t>(column.red);
                column_sums_[j].green += static_cast<std::int64_t>(column.green);
                column_sums_[j].blue += static_cast<std::int64_t>(column.blue);
            }
        }
    }
    mean_ = total.mean();
    width_ = width;
    height_ = height;
    return true;
}

bool WatchedScreenReader::detector_moved() {
    ++looks_;
    const int look = look_++;
    // The change summed over the pixels looked at, against the last whole copy.
    struct Change {
        Sums sum;
        std::int64_t pixels = 0;
        void add(const ChannelSums& now, const Sums& then) {
            sum.red += static_cast<std::int64_t>(now.red) - then.red;
            sum.green += static_cast<std::int64_t>(now.green) - then.green;
            sum.blue += static_cast<std::int64_t>(now.blue) - then.blue;
            pixels += static_cast<std::int64_t>(now.pixels);
        }
        [[nodiscard]] bool beyond(float threshold) const {
            if (pixels == 0) return false;
            const double limit = threshold * static_cast<double>(pixels);
            return std::fabs(static_cast<double>(sum.red)) > limit ||
                   std::fabs(static_cast<double>(sum.green)) > limit ||
                   std::fabs(static_cast<double>(sum.blue)) > limit;
        }
    };

    Change rows;
    for (int strip = 0; strip < plan_.row_strips; ++strip) {
        const int top = plan_.strip_top(strip, look);
        if (top >= height_) continue;
        const int count = std::min(plan_.strip_rows, height_ - top);
        const std::uint8_t* pixels = copy(0, top, width_, count);
        if (!pixels) return true;
        for (int r = 0; r < count; ++r) {
            ChannelSums now;
            add_span(now, pixels + static_cast<std::size_t>(r) * width_ * 4, 0, width_, top + r);
            rows.add(now, row_sums_[static_cast<std::size_t>(top + r)]);
        }
    }
    if (rows.beyond(threshold)) return true;

    Change columns;
    for (std::size_t j = 0; j < plan_.column_lefts.size(); ++j) {
        const std::uint8_t* pixels = copy(plan_.column_lefts[j], 0, plan_.column_width, height_);
        if (!pixels) return true;
        const int left = plan_.column_lefts[j];
        ChannelSums now;
        if (hole_ && hole_->left < left + plan_.column_width && hole_->right > left) {
            for (int y = 0; y < height_; ++y) {
                add_span(now, pixels + static_cast<std::size_t>(y) * plan_.column_width * 4, left,
                         plan_.column_width, y);
            }
        } else {
            now.add_bgrx(pixels, static_cast<std::size_t>(plan_.column_width) * height_);
        }
        columns.add(now, column_sums_[j]);
    }
    return columns.beyond(threshold);
}
