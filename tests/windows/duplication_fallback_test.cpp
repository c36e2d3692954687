// The duplication sampler of the program on this system. Wine does not implement the
// duplication of the screen, so every sample goes to the fall-back sampler.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/duplication_sampler.h"

namespace {

class RecordingSampler final : public ColorSampler {
  public:
    explicit RecordingSampler(std::vector<std::string>& calls) : calls_(calls) {}
    Rgb sample_color(int width, int height) override {
        calls_.push_back(std::to_string(width) + "x" + std::to_string(height));
        return {static_cast<std::uint8_t>(calls_.size()), 7, 9};
    }

  private:
    std::vector<std::string>& calls_;
};

}  // namespace

TEST(DuplicationFallback, RefusedDuplicationHandsEverySampleToTheFallbackUnchanged) {
    std::vector<std::string> calls;
    auto sampler = make_duplication_sampler(std::make_unique<RecordingSampler>(calls));
    auto* duplication = dynamic_cast<DuplicationSampler*>(sampler.get());
    ASSERT_NE(duplication, nullptr);

    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(sampler->sample_color(width, height), (Rgb{1, 7, 9}));
    if (duplication->path() == DuplicationSampler::Path::Duplication) {
        GTEST_SKIP() << "this system duplicates the screen";
    }
    // Refused for good: never asked again, so the many samples below stay cheap.
    EXPECT_EQ(duplication->path(), DuplicationSampler::Path::FallbackForGood);
    for (int i = 2; i <= 500; ++i) {
        EXPECT_EQ(sampler->sample_color(i % 2 ? width : 640, height),
                  (Rgb{static_cast<std::uint8_t>(i), 7, 9}));
    }
    ASSERT_EQ(calls.size(), 500u);
    EXPECT_EQ(calls[0], std::to_string(width) + "x" + std::to_string(height));
    EXPECT_EQ(calls[1], "640x" + std::to_string(height));
    EXPECT_EQ(calls[2], std::to_string(width) + "x" + std::to_string(height));
}
