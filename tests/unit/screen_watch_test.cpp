// The screen reader that watches the screen through thin strips and copies it whole only when
// they show a change, against an in-memory screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/screen_watch.h"

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

// A screen of 32-bit pixels that the reader copies rectangles of.
class FakeScreen final : public ScreenCopier {
  public:
    FakeScreen(int width, int height, std::uint8_t grey) : width_(width), height_(height) {
        fill(0, 0, width, height, grey);
    }

    void fill(int left, int top, int width, int height, std::uint8_t grey) {
        const std::uint32_t pixel = grey * 0x010101u;
        for (int y = std::max(0, top); y < std::min(height_, top + height); ++y) {
            for (int x = std::max(0, left); x < std::min(width_, left + width); ++x) {
                pixels_[static_cast<std::size_t>(y) * width_ + x] = pixel;
            }
        }
    }
    void set(int x, int y, std::uint8_t grey) { fill(x, y, 1, 1, grey); }
    [[nodiscard]] double mean() const {
        double sum = 0;
        for (std::uint32_t p : pixels_) sum += p & 0xFF;
        return sum / static_cast<double>(pixels_.size());
    }
    // The mean of the pixels outside a rectangle.
    [[nodiscard]] double mean_outside(const ScreenRect& r) const {
        double sum = 0;
        long count = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) continue;
                sum += pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFF;
                ++count;
            }
        }
        return sum / static_cast<double>(count);
    }

    const std::uint8_t* copy(int left, int top, int width, int height) override {
        ++copies;
        pixels_copied += static_cast<long>(width) * height;
        if (failing) return nullptr;
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + width, width_);
        EXPECT_LE(top + height, height_);
        EXPECT_LE(
            static_cast<long>(width) * height * 4,
            std::max<long>(WatchedScreenReader::band_bytes, static_cast<long>(width) * 4 * 22))
            << "a copy larger than a band";
        buffer_.resize(static_cast<std::size_t>(width) * height);
        for (int r = 0; r < height; ++r) {
            std::memcpy(&buffer_[static_cast<std::size_t>(r) * width],
                        &pixels_[static_cast<std::size_t>(top + r) * width_ + left],
                        static_cast<std::size_t>(width) * 4);
        }
        return reinterpret_cast<const std::uint8_t*>(buffer_.data());
    }
    void release() override { ++releases; }

    bool failing = false;
    long copies = 0;
    long pixels_copied = 0;
    int releases = 0;

  private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_ =
        std::vector<std::uint32_t>(static_cast<std::size_t>(width_) * height_);
    std::vector<std::uint32_t> buffer_;
};

struct Watched {
    FakeScreen* screen = nullptr;
    std::shared_ptr<CaptureHoles> holes = std::make_shared<CaptureHoles>();
    std::unique_ptr<WatchedScreenReader> reader;

    explicit Watched(std::uint8_t grey = 128, int width = W, int height = H) {
        auto s = std::make_unique<FakeScreen>(width, height, grey);
        screen = s.get();
        reader = std::make_unique<WatchedScreenReader>(std::move(s), holes);
    }
    Reading read(int width = W, int height = H) { return reader->read(width, height); }
    // Looks until the whole screen is copied; how many looks that took, or 0 if not within
    // `limit` looks.
    int looks_until_copied(int limit) {
        const long before = reader->whole_copies();
        for (int look = 1; look <= limit; ++look) {
            read();
            if (reader->whole_copies() > before) return look;
        }
        return 0;
    }
};

}  // namespace

TEST(StripPlan, FourThinRowStripsVisitEveryRowAndThreeColumnsStand) {
    const StripPlan hd = plan_strips(1920, 1080, 25);
    EXPECT_EQ(hd.row_strips, 4);
    EXPECT_EQ(hd.strip_rows, 11);
    EXPECT_EQ(hd.row_spacing, 270);
    EXPECT_EQ(hd.positions, 25);
    EXPECT_EQ(hd.column_width, 8);
    EXPECT_EQ(hd.column_lefts, (std::vector<int>{316, 956, 1596}));  // mid-thirds

    const StripPlan uhd = plan_strips(3840, 2160, 25);
    EXPECT_EQ(uhd.strip_rows, 22);
    EXPECT_EQ(uhd.positions, 25);

    // Every size gets strips of both kinds, and over one visit every row is looked at.
    for (auto [width, height] : {std::pair{1920, 1080},
                                 {3840, 2160},
                                 {1366, 768},
                                 {2560, 1440},
                                 {1080, 1920},
                                 {800, 600},
                                 {7, 3},
                                 {1, 1},
                                 {33, 17}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const StripPlan p = plan_strips(width, height, 25);
        ASSERT_GE(p.row_strips, 1);
        ASSERT_FALSE(p.column_lefts.empty());
        EXPECT_LE(p.positions, 25);
        for (int left : p.column_lefts) {
            EXPECT_GE(left, 0);
            EXPECT_LE(left + p.column_width, width);
        }
        std::vector<bool> seen(static_cast<std::size_t>(height), false);
        for (int look = 0; look < p.positions; ++look) {
            for (int strip = 0; strip < p.row_strips; ++strip) {
                const int top = p.strip_top(strip, look);
                for (int y = top; y < std::min(height, top + p.strip_rows); ++y) seen[y] = true;
            }
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
    }
}

TEST(WatchedScreenReader, AStillScreenIsCopiedWholeOnceThenOnlyThroughTheStrips) {
    Watched w;
    w.screen->fill(0, 0, W / 2, H, 20);
    const Reading first = w.read();
    EXPECT_FALSE(first.unchanged);
    EXPECT_FLOAT_EQ(first.colour.red, 74.0f);  // half at 20, half at 128
    EXPECT_EQ(w.reader->whole_copies(), 1);

    const long before = w.screen->pixels_copied;
    const long copies_before = w.screen->copies;
    for (int look = 0; look < 100; ++look) {
        const Reading r = w.read();
        ASSERT_TRUE(r.unchanged);
        ASSERT_FLOAT_EQ(r.colour.red, 74.0f);
    }
    EXPECT_EQ(w.reader->whole_copies(), 1);
    EXPECT_EQ(w.reader->looks(), 100);
    // Seven copies a look: at most four strips of 11 rows and three columns of 8 pixels, about
    // 5 % of the screen.
    EXPECT_EQ(w.screen->copies - copies_before, 100 * 7);
    EXPECT_LE(w.screen->pixels_copied - before, 100L * (4 * 11 * W + 3 * 8 * H));
    EXPECT_LT(static_cast<double>(w.screen->pixels_copied - before) / 100, 0.06 * W * H);
}

TEST(WatchedScreenReader, ChangesThatMatterAreCopiedAtTheNextLook) {
    struct Change {
        const char* name;
        int left, top, width, height;
    };
    std::vector<Change> changes = {{"whole screen", 0, 0, W, H}};
    for (int i = 0; i < 6; ++i) {
        // Spread over the screen, between and across the strips.
        const int x = (i * 701) % (W - 300);
        const int y = (i * 389) % (H - 300);
        changes.push_back({"300 x 300 window", x, y, 300, 300});
        changes.push_back({"tenth of the screen", x / 2, y / 2, 608, 342});
        changes.push_back({"tenth, wide and low", x / 2, y, 800, 260});
        changes.push_back({"band of 20 rows across", 0, (i * 91) % (H - 20), W, 20});
        changes.push_back({"band of 20 columns down", (i * 157) % (W - 20), 0, 20, H});
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        const std::uint8_t colour = i % 2 ? 0 : 255;  // brighter or darker than the grey
        SCOPED_TRACE(testing::Message()
                     << c.name << " at " << c.left << "," << c.top << " to " << int(colour));
        Watched w;
        w.read();
        for (int look = 0; look < (c.left + c.top) % 25; ++look) w.read();  // any phase
        w.screen->fill(c.left, c.top, c.width, c.height, colour);
        const Reading r = w.read();
        EXPECT_FALSE(r.unchanged);
        EXPECT_NEAR(r.colour.red, w.screen->mean(), 1e-3);
    }
}

TEST(WatchedScreenReader, AnyChangeOfHalfAStepIsFoundWithinOneVisit) {
    // Changes that no column crosses, put just behind where the row strips look next, where
    // they come last: a square, and thin lines (as a pattern that falls between the strips).
    const StripPlan plan = plan_strips(W, H, WatchedScreenReader::looks_per_visit);
    constexpr int next_look = 7;
    auto beside_columns = [&](int x) {
        return std::none_of(plan.column_lefts.begin(), plan.column_lefts.end(),
                            [&](int left) { return x >= left && x < left + plan.column_width; });
    };
    struct Change {
        const char* name;
        std::function<void(FakeScreen&)> apply;
    };
    const std::vector<Change> changes = {
        {"a 100 x 100 square",
         [&](FakeScreen& s) { s.fill(1000, plan.strip_top(1, next_look) - 101, 100, 100, 255); }},
        {"thin lines between the columns",
         [&](FakeScreen& s) {
             for (int strip = 0; strip < plan.row_strips; ++strip) {
                 for (int line = 1; line <= 10; ++line) {
                     const int y = plan.strip_top(strip, next_look) - 3 * line;
                     for (int x = 0; x < W; ++x) {
                         if (beside_columns(x)) s.set(x, y, 255);
                     }
                 }
             }
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Watched w;
        w.read();
        for (int look = 0; look < next_look; ++look) w.read();
        const double before = w.screen->mean();
        c.apply(*w.screen);
        ASSERT_GT(std::abs(w.screen->mean() - before), 0.5) << "a change that matters";
        EXPECT_TRUE(w.read().unchanged) << "the next look does not see it";
        EXPECT_GE(w.looks_until_copied(WatchedScreenReader::looks_per_visit - 1), 1);
        EXPECT_NEAR(w.read().colour.red, w.screen->mean(), 1e-3);
    }
}

TEST(WatchedScreenReader, AChangeSpreadEvenlyIsCopiedOnlyBeyondHalfAStep) {
    // Every fifth pixel brighter by one, then two of every five, then three: the picture's mean
    // moves by 0.2, 0.4, then 0.6 of a step.
    Watched w;
    w.read();
    for (int brighter = 1; brighter <= 3; ++brighter) {
        SCOPED_TRACE(testing::Message() << brighter << " of every 5 pixels");
        for (int y = 0; y < H; ++y) {
            for (int x = brighter - 1; x < W; x += 5) w.screen->set(x, y, 129);
        }
        const Reading r = w.read();
        EXPECT_EQ(r.unchanged, brighter < 3);
        EXPECT_NEAR(r.colour.red, brighter < 3 ? 128.0 : 128.6, 1e-3);
    }
}

TEST(WatchedScreenReader, AFailedCopyReadsAsWhiteAndTheNextReadingCopiesWhole) {
    Watched w(40);
    w.read();
    w.screen->failing = true;
    Reading r = w.read();
    EXPECT_EQ(to_rgb(r.colour), (Rgb{255, 255, 255}));
    EXPECT_FALSE(r.unchanged);
    w.screen->failing = false;
    const long before = w.reader->whole_copies();
    r = w.read();
    EXPECT_EQ(w.reader->whole_copies(), before + 1);
    EXPECT_EQ(to_rgb(r.colour), (Rgb{40, 40, 40}));

    EXPECT_EQ(to_rgb(w.read(0, 0).colour), (Rgb{255, 255, 255}));
    EXPECT_EQ(to_rgb(w.read(-5, 10).colour), (Rgb{255, 255, 255}));
}

TEST(WatchedScreenReader, AnotherAreaOrARestStartsOverWithAWholeCopy) {
    Watched w;
    w.screen->fill(0, 0, 100, 100, 0);
    w.read();
    // Only the rectangle from the top-left corner counts.
    const Reading corner = w.read(100, 100);
    EXPECT_FALSE(corner.unchanged);
    EXPECT_EQ(corner.colour.red, 0.0f);
    EXPECT_EQ(w.reader->whole_copies(), 2);
    EXPECT_TRUE(w.read(100, 100).unchanged);

    w.reader->rest();
    EXPECT_EQ(w.screen->releases, 1);
    EXPECT_FALSE(w.read(100, 100).unchanged);
    EXPECT_EQ(w.reader->whole_copies(), 3);
    EXPECT_EQ(w.reader->look_again_within(), WatchedScreenReader::look_interval);
}

namespace {

// Where the level window shows on a 1920 x 1080 screen: low in the middle, across the middle
// column strip and, within a visit, the lowest row strip.
constexpr ScreenRect level_window{850, 900, 1070, 1000};

void fill(FakeScreen& screen, const ScreenRect& r, std::uint8_t grey) {
    screen.fill(r.left, r.top, r.right - r.left, r.bottom - r.top, grey);
}

}  // namespace

TEST(WatchedScreenReader, TheHolesPixelsAreLeftOutOfTheMean) {
    Watched w(100);
    w.screen->fill(0, 0, W, H / 2, 20);  // the top half darker, so the hole's place matters
    fill(*w.screen, level_window, 255);
    w.holes->set(level_window);
    const Reading r = w.read();
    EXPECT_NEAR(r.colour.red, w.screen->mean_outside(level_window), 1e-3);
    // Half at 20, the other half at 100 but for the hole.
    EXPECT_NEAR(r.colour.red, 60.0 - 40.0 * (220 * 100) / (W * H - 220 * 100), 1e-3);
    EXPECT_NEAR(r.colour.blue, r.colour.red, 1e-6);
}

TEST(WatchedScreenReader, AWindowComingAndGoingInTheHoleIsNoChangeOfThePicture) {
    // The window's thread sets the hole before the window shows and clears it after it is
    // hidden; the reader may look at any moment in between.
    Watched w(128);
    ASSERT_FLOAT_EQ(w.read().colour.red, 128.0f);

    w.holes->set(level_window);
    Reading r = w.read();  // the hole appeared: one whole copy, the same mean
    EXPECT_FLOAT_EQ(r.colour.red, 128.0f);
    EXPECT_EQ(w.reader->whole_copies(), 2);

    fill(*w.screen, level_window, 255);
    const long copies_before = w.screen->copies;
    for (int look = 0; look < 2 * WatchedScreenReader::looks_per_visit; ++look) {
        r = w.read();
        ASSERT_TRUE(r.unchanged) << "look " << look;
        ASSERT_FLOAT_EQ(r.colour.red, 128.0f);
    }
    EXPECT_EQ(w.reader->whole_copies(), 2) << "the strips crossing the window see no change";
    EXPECT_EQ(w.screen->copies - copies_before, 2 * WatchedScreenReader::looks_per_visit * 7)
        << "a look costs what it cost without a hole";

    fill(*w.screen, level_window, 128);  // hidden, the hole not yet cleared
    EXPECT_TRUE(w.read().unchanged);
    w.holes->set(std::nullopt);
    r = w.read();
    EXPECT_FLOAT_EQ(r.colour.red, 128.0f);
    EXPECT_EQ(w.reader->whole_copies(), 3);
    for (int look = 0; look < WatchedScreenReader::looks_per_visit; ++look) {
        ASSERT_TRUE(w.read().unchanged) << "look " << look;
    }

    // A window still on the screen when its hole goes is measured from then on.
    w.holes->set(level_window);
    w.read();
    fill(*w.screen, level_window, 255);
    w.holes->set(std::nullopt);
    EXPECT_NEAR(w.read().colour.red, w.screen->mean(), 1e-3);
}

TEST(WatchedScreenReader, AHoleThatMovesIsMeasuredAfreshWhereItWas) {
    // The window moves to where the pointer is: its old place shows the picture again.
    Watched w(128);
    constexpr ScreenRect moved{100, 300, 320, 400};
    fill(*w.screen, level_window, 255);
    w.holes->set(level_window);
    w.read();
    fill(*w.screen, level_window, 128);
    fill(*w.screen, moved, 255);
    w.holes->set(moved);
    const Reading r = w.read();
    EXPECT_FALSE(r.unchanged);
    EXPECT_FLOAT_EQ(r.colour.red, 128.0f);
    EXPECT_TRUE(w.read().unchanged);
}

TEST(WatchedScreenReader, ChangesOutsideTheHoleAreStillSeen) {
    struct Change {
        const char* name;
        ScreenRect rect;
    };
    const Change changes[] = {
        {"300 x 300 window beside it", {1200, 600, 1500, 900}},
        {"tenth of the screen above it", {700, 300, 1308, 642}},
        {"band of 20 rows across it", {0, 940, W, 960}},
        {"band of 20 columns down through it", {900, 0, 920, H}},
        {"the whole screen", {0, 0, W, H}},
    };
    for (const Change& c : changes) {
        for (std::uint8_t colour : {0, 255}) {
            SCOPED_TRACE(testing::Message() << c.name << " to " << int(colour));
            Watched w;
            w.holes->set(level_window);
            w.read();
            for (int look = 0; look < 9; ++look) w.read();
            fill(*w.screen, c.rect, colour);
            const Reading r = w.read();
            EXPECT_FALSE(r.unchanged);
            EXPECT_NEAR(r.colour.red, w.screen->mean_outside(level_window), 1e-3);
        }
    }
}

TEST(WatchedScreenReader, TheHoleIsClippedToTheArea) {
    struct Case {
        const char* name;
        ScreenRect hole;
        ScreenRect counted_out;  // what the mean leaves out
    };
    const Case cases[] = {
        {"over the top-left corner", {-50, -40, 100, 60}, {0, 0, 100, 60}},
        {"over the bottom-right corner", {1800, 1000, 2100, 1200}, {1800, 1000, W, H}},
        {"on a monitor beside the primary", {-1000, 200, -10, 400}, {0, 0, 0, 0}},
        {"below it", {500, H, 800, H + 90}, {0, 0, 0, 0}},
        {"empty", {700, 700, 700, 800}, {0, 0, 0, 0}},
        // Nothing would be left to measure: the whole area is.
        {"over all of it", {-5, -5, W + 5, H + 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w(40);
        // A picture with something different under every corner and edge.
        w.screen->fill(0, 0, 200, 100, 250);
        w.screen->fill(W - 200, H - 150, 200, 150, 200);
        w.holes->set(c.hole);
        const Reading r = w.read();  // the fake fails the test on a copy outside the area
        EXPECT_NEAR(r.colour.red, w.screen->mean_outside(c.counted_out), 1e-3);
        for (int look = 0; look < WatchedScreenReader::looks_per_visit; ++look) {
            ASSERT_TRUE(w.read().unchanged);
        }
        EXPECT_EQ(w.reader->whole_copies(), 1);
    }
}

namespace {

// One monitor's view of a screen that several monitors' readers share: every copy it makes is
// checked to lie within that monitor.
class MonitorCopier final : public ScreenCopier {
  public:
    MonitorCopier(FakeScreen& screen, const ScreenRect& monitor)
        : screen_(screen), monitor_(monitor) {}
    const std::uint8_t* copy(int left, int top, int width, int height) override {
        ++copies;
        EXPECT_GE(left, monitor_.left);
        EXPECT_GE(top, monitor_.top);
        EXPECT_LE(left + width, monitor_.right);
        EXPECT_LE(top + height, monitor_.bottom);
        return screen_.copy(left, top, width, height);
    }
    void release() override { screen_.release(); }
    long copies = 0;

  private:
    FakeScreen& screen_;
    ScreenRect monitor_;
};

// Two monitors of W x H side by side on one screen, each watched by a reader of its own.
struct TwoMonitors {
    static constexpr ScreenRect left{0, 0, W, H};
    static constexpr ScreenRect right{W, 0, 2 * W, H};
    FakeScreen screen{2 * W, H, 128};
    std::shared_ptr<CaptureHoles> holes = std::make_shared<CaptureHoles>();
    MonitorCopier* copier[2] = {};
    std::unique_ptr<WatchedScreenReader> reader[2];

    TwoMonitors() {
        const ScreenRect monitors[2] = {left, right};
        for (int i = 0; i < 2; ++i) {
            auto c = std::make_unique<MonitorCopier>(screen, monitors[i]);
            copier[i] = c.get();
            reader[i] = std::make_unique<WatchedScreenReader>(std::move(c), holes, monitors[i].left,
                                                              monitors[i].top);
        }
    }
    Reading read(int i) { return reader[i]->read(W, H); }
};

}  // namespace

TEST(WatchedScreenReader, EachMonitorIsWatchedThroughItsOwnStripsAndOnlyTheOneThatChangedIsCopied) {
    TwoMonitors two;
    two.screen.fill(W, 0, W, H, 40);  // the right monitor darker
    EXPECT_NEAR(two.read(0).colour.red, 128.0f, 0.01f);
    EXPECT_NEAR(two.read(1).colour.red, 40.0f, 0.01f);

    // A still picture: each monitor costs its own strips, no whole copy.
    const StripPlan plan = plan_strips(W, H, WatchedScreenReader::looks_per_visit);
    const long strips_per_look = plan.row_strips + static_cast<long>(plan.column_lefts.size());
    for (int look = 0; look < 5; ++look) {
        const long before[2] = {two.copier[0]->copies, two.copier[1]->copies};
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(two.read(i).unchanged);
            EXPECT_EQ(two.copier[i]->copies - before[i], strips_per_look);
        }
    }

    // A window opens on the right monitor: the right one alone is copied whole again.
    two.screen.fill(W + 100, 100, 800, 600, 240);
    const Reading left = two.read(0);
    const Reading right = two.read(1);
    EXPECT_TRUE(left.unchanged);
    EXPECT_FALSE(right.unchanged);
    EXPECT_EQ(two.reader[0]->whole_copies(), 1);
    EXPECT_EQ(two.reader[1]->whole_copies(), 2);
    const double expected = (40.0 * (W * H - 800 * 600) + 240.0 * 800 * 600) / (W * H);
    EXPECT_NEAR(right.colour.red, expected, 0.01);
}

TEST(WatchedScreenReader, AHoleInTheScreensCoordinatesIsLeftOutOfTheMonitorItFallsOn) {
    TwoMonitors two;
    two.screen.fill(W + 200, 200, 400, 300, 0);  // a black window on the right monitor
    two.holes->set(ScreenRect{W + 200, 200, W + 600, 500});
    EXPECT_NEAR(two.read(0).colour.red, 128.0f, 0.01f);
    EXPECT_NEAR(two.read(1).colour.red, 128.0f, 0.01f);  // the black window is left out
    // Moved to the left monitor, where the window now is too.
    two.screen.fill(W + 200, 200, 400, 300, 128);
    two.screen.fill(200, 200, 400, 300, 0);
    two.holes->set(ScreenRect{200, 200, 600, 500});
    EXPECT_NEAR(two.read(0).colour.red, 128.0f, 0.01f);
    EXPECT_NEAR(two.read(1).colour.red, 128.0f, 0.01f);
}
