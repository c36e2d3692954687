// The duplication reader of the program on this system. Wine does not implement the
// duplication of the screen, so every sample goes to the fall-back reader.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/duplication_sampler.h"

namespace {

class RecordingReader final : public PictureReader {
  public:
    explicit RecordingReader(std::vector<std::string>& calls) : calls_(calls) {}
    ColorMean read_mean(int width, int height) override {
        calls_.push_back(std::to_string(width) + "x" + std::to_string(height));
        return {static_cast<float>(calls_.size() % 256), 7.0f, 9.0f};
    }

  private:
    std::vector<std::string>& calls_;
};

}  // namespace

TEST(DuplicationFallback, RefusedDuplicationHandsEverySampleToTheFallbackUnchanged) {
    std::vector<std::string> calls;
    auto sampler = make_duplication_reader(std::make_unique<RecordingReader>(calls));
    auto* duplication = dynamic_cast<DuplicationSampler*>(sampler.get());
    ASSERT_NE(duplication, nullptr);

    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(to_rgb(sampler->read_mean(width, height)), (Rgb{1, 7, 9}));
    if (duplication->path() == DuplicationSampler::Path::Duplication) {
        GTEST_SKIP() << "this system duplicates the screen";
    }
    // Refused for good: never asked again, so the many samples below stay cheap.
    EXPECT_EQ(duplication->path(), DuplicationSampler::Path::FallbackForGood);
    for (int i = 2; i <= 500; ++i) {
        EXPECT_EQ(to_rgb(sampler->read_mean(i % 2 ? width : 640, height)),
                  (Rgb{static_cast<std::uint8_t>(i), 7, 9}));
    }
    ASSERT_EQ(calls.size(), 500u);
    EXPECT_EQ(calls[0], std::to_string(width) + "x" + std::to_string(height));
    EXPECT_EQ(calls[1], "640x" + std::to_string(height));
    EXPECT_EQ(calls[2], std::to_string(width) + "x" + std::to_string(height));
}
