// The duplication reader of the program on this system. Wine does not implement the
// duplication of the screen: the watch is refused for good, its thread ends, and every reading
// goes to the fall-back reader.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/duplication_sampler.h"
#include "support/windows_probe.h"

namespace {

class RecordingReader final : public PictureReader {
  public:
    explicit RecordingReader(std::vector<std::string>& calls) : calls_(calls) {}
    Reading read(int width, int height) override {
        calls_.push_back(std::to_string(width) + "x" + std::to_string(height));
        return {{static_cast<float>(calls_.size() % 256), 7.0f, 9.0f}};
    }
    [[nodiscard]] std::optional<std::chrono::milliseconds> look_again_within() const override {
        return std::chrono::milliseconds(100);
    }

  private:
    std::vector<std::string>& calls_;
};

}  // namespace

TEST(DuplicationFallback, RefusedDuplicationHandsEveryReadingToTheFallbackUnchanged) {
    std::vector<std::string> calls;
    auto sampler =
        make_duplication_reader(std::make_unique<RecordingReader>(calls), NewsWhen::LevelChanges);
    auto* duplication = dynamic_cast<DuplicationReader*>(sampler.get());
    ASSERT_NE(duplication, nullptr);

    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(to_rgb(sampler->read(width, height).colour), (Rgb{1, 7, 9}));
    // The watch answers on its own thread: its refusal is taken with a later reading.
    ASSERT_TRUE(wait_until([&] {
        (void)sampler->read(width, height);
        return duplication->path() != DuplicationReader::Path::FallbackForNow;
    }));
    if (duplication->path() == DuplicationReader::Path::Duplication) {
        GTEST_SKIP() << "this system duplicates the screen";
    }
    // Refused for good: never asked again, and the engine keeps the fall-back's pace.
    EXPECT_EQ(duplication->path(), DuplicationReader::Path::FallbackForGood);
    EXPECT_EQ(sampler->look_again_within(), std::chrono::milliseconds(100));
    calls.clear();
    for (int i = 1; i <= 500; ++i) {
        EXPECT_EQ(to_rgb(sampler->read(i % 2 ? width : 640, height).colour),
                  (Rgb{static_cast<std::uint8_t>(i), 7, 9}));
    }
    ASSERT_EQ(calls.size(), 500u);
    EXPECT_EQ(calls[0], std::to_string(width) + "x" + std::to_string(height));
    EXPECT_EQ(calls[1], "640x" + std::to_string(height));
}
