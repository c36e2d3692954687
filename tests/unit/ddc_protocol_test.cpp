#include <gtest/gtest.h>

#include <cmath>

#include "ddc/ddc_ci.h"
#include "ddc/ddc_ci_channel.h"
#include "ddc/edid.h"
#include "support/ddc_fakes.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

template <std::size_t N>
Bytes bytes(const std::array<std::uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// A Get VCP reply from ten bytes; the checksum is worked out here, seeded with 0x50.
Bytes reply(Bytes ten) {
    std::uint8_t sum = 0x50;
    for (auto b : ten) sum ^= b;
    ten.push_back(sum);
    return ten;
}

}  // namespace

TEST(DdcRequest, GetAndSetBytesForBrightnessAndContrast) {
    // Checksums worked out by hand: 0x6E ^ 0x51 ^ every following byte.
    EXPECT_EQ(bytes(get_vcp_request(VcpCode::Brightness)), (Bytes{0x51, 0x82, 0x01, 0x10, 0xAC}));
    EXPECT_EQ(bytes(get_vcp_request(VcpCode::Contrast)), (Bytes{0x51, 0x82, 0x01, 0x12, 0xAE}));
    EXPECT_EQ(bytes(set_vcp_request(VcpCode::Brightness, 70)),
              (Bytes{0x51, 0x84, 0x03, 0x10, 0x00, 0x46, 0xEE}));
    EXPECT_EQ(bytes(set_vcp_request(VcpCode::Contrast, 306)),
              (Bytes{0x51, 0x84, 0x03, 0x12, 0x01, 0x32, 0x99}));
}

TEST(DdcReply, ValuesAreHighTimes256PlusLowAndNeverScaled) {
    auto r = parse_get_vcp_reply(
        reply({0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x03, 0xE8, 0x01, 0x32}), VcpCode::Brightness);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value(), (VcpReading{306, 1000, 0}));

    r = parse_get_vcp_reply(reply({0x6E, 0x88, 0x02, 0x00, 0x12, 0x01, 0x00, 0xFF, 0x00, 0x80}),
                            VcpCode::Contrast);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value(), (VcpReading{128, 255, 1}));
}

TEST(DdcReply, BrokenRepliesAreErrors) {
    const Bytes good = reply({0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32});
    ASSERT_TRUE(parse_get_vcp_reply(good, VcpCode::Brightness).ok());

    Bytes bad_checksum = good;
    bad_checksum[10] ^= 0x01;
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"bad checksum", bad_checksum, "Reply checksum mismatch"},
        {"wrong opcode", reply({0x6E, 0x88, 0x03, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32}),
         "Reply opcode is not 0x02"},
        {"unsupported code", reply({0x6E, 0x88, 0x02, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}),
         "Unsupported VCP code"},
        {"other result", reply({0x6E, 0x88, 0x02, 0x07, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32}),
         "DDC/CI result code 7"},
        {"length without high bit",
         reply({0x6E, 0x08, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32}),
         "Reply length byte lacks its high bit"},
        {"answer for another code",
         reply({0x6E, 0x88, 0x02, 0x00, 0x12, 0x00, 0x00, 0x64, 0x00, 0x32}),
         "Reply answers another VCP code"},
        // The null message a busy monitor sends: its checksum is right, its opcode is not.
        {"null message", Bytes{0x6E, 0x80, 0xBE, 0, 0, 0, 0, 0, 0, 0, 0},
         "Reply opcode is not 0x02"},
        {"short", Bytes(good.begin(), good.end() - 1), "Reply of unexpected size"},
    };
    for (const auto& c : cases) {
        const auto r = parse_get_vcp_reply(c.bytes, VcpCode::Brightness);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().source, DdcError::Source::Protocol) << c.what;
        EXPECT_EQ(r.error().message, c.message) << c.what;
    }
}

TEST(ToVcpValue, RoundsHalfAwayFromZeroAndSaturates) {
    const std::vector<std::pair<float, int>> cases = {
        {49.5f, 50}, {0.4f, 0},         {-3.0f, 0},     {70000.0f, 65535}, {NAN, 0},
        {55.5f, 56}, {55.4f, 55},       {-0.5f, 0},     {65535.4f, 65535}, {65534.6f, 65535},
        {70, 70},    {INFINITY, 65535}, {-INFINITY, 0},
    };
    for (auto [level, value] : cases) EXPECT_EQ(to_vcp_value(level), value) << level;
}

// The NVAPI path's protocol over a simulated monitor and a clock that never sleeps.
class DdcCiChannelTest : public ::testing::Test {
  protected:
    DdcCiChannelTest() {
        monitor.brightness = 306;
        monitor.brightness_max = 1000;
        monitor.contrast = 55;
        auto owned = std::make_unique<FakeI2cBus>(monitor, clock, records);
        bus = owned.get();
        channel = std::make_unique<DdcCiChannel>(std::move(owned), clock);
        start = clock.ms();
    }
    // The bus calls as "<ms since start> <call>".
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(std::to_string(r.at_ms - start) + " " + r.call);
        return out;
    }

    StandinMonitor monitor;
    FakeClock clock;
    std::vector<I2cRecord> records;
    FakeI2cBus* bus = nullptr;
    std::unique_ptr<DdcCiChannel> channel;
    std::int64_t start = 0;
};

TEST_F(DdcCiChannelTest, ReadSendsTheRequestWaits40msThenReadsElevenBytes) {
    const auto r = channel->read(VcpCode::Brightness);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value(), (VcpReading{306, 1000, 0}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"0 write 37 51 82 01 10 ac", "40 read 37 (11)"}));
}

TEST_F(DdcCiChannelTest, WriteSendsTheSetRequestAndReadsNothing) {
    ASSERT_TRUE(channel->write(VcpCode::Contrast, 306).ok());
    EXPECT_EQ(monitor.contrast, 306);
    EXPECT_EQ(calls(), (std::vector<std::string>{"0 write 37 51 84 03 12 01 32 99"}));
}

TEST_F(DdcCiChannelTest, TransactionsKeep50msAfterSuccessAnd40msAfterFailure) {
    ASSERT_TRUE(channel->read(VcpCode::Brightness).ok());       // ends at 40
    ASSERT_TRUE(channel->write(VcpCode::Brightness, 70).ok());  // 90
    monitor.failing = true;
    ASSERT_FALSE(channel->write(VcpCode::Brightness, 71).ok());  // 140, fails
    ASSERT_FALSE(channel->read(VcpCode::Contrast).ok());         // 180, fails at once
    monitor.failing = false;
    ASSERT_TRUE(channel->read(VcpCode::Contrast).ok());       // 220, reply at 260
    ASSERT_TRUE(channel->write(VcpCode::Contrast, 40).ok());  // 310
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "0 write 37 51 82 01 10 ac",
                           "40 read 37 (11)",
                           "90 write 37 51 84 03 10 00 46 ee",
                           "140 write 37 51 84 03 10 00 47 ef",
                           "180 write 37 51 82 01 12 ae",
                           "220 write 37 51 82 01 12 ae",
                           "260 read 37 (11)",
                           "310 write 37 51 84 03 12 00 28 82",
                       }));
}

TEST_F(DdcCiChannelTest, NoWaitWhenTheGapHasAlreadyPassed) {
    ASSERT_TRUE(channel->write(VcpCode::Brightness, 1).ok());
    clock.advance(std::chrono::milliseconds(30));
    clock.sleeps.clear();
    ASSERT_TRUE(channel->write(VcpCode::Brightness, 2).ok());
    EXPECT_EQ(clock.sleeps, (std::vector<DdcClock::duration>{std::chrono::milliseconds(20)}));
    clock.advance(std::chrono::milliseconds(500));
    clock.sleeps.clear();
    ASSERT_TRUE(channel->write(VcpCode::Brightness, 3).ok());
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(DdcCiChannelTest, RefusedFeatureAndCorruptReplyFailAndCountAsFailures) {
    monitor.refused = {0x10};
    auto r = channel->read(VcpCode::Brightness);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "Unsupported VCP code");
    EXPECT_TRUE(channel->read(VcpCode::Contrast).ok());  // 40 ms after the failure

    bus->corrupt_reply_byte = std::make_pair(std::size_t{9}, std::uint8_t{0x99});
    r = channel->read(VcpCode::Contrast);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "Reply checksum mismatch");
    ASSERT_TRUE(channel->write(VcpCode::Contrast, 60).ok());
    const auto c = calls();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[2], "80 write 37 51 82 01 12 ae");         // 40 after the refused read ended
    EXPECT_EQ(c[4], "170 write 37 51 82 01 12 ae");        // 50 after the good read
    EXPECT_EQ(c[6], "250 write 37 51 84 03 12 00 3c 96");  // 40 after the corrupt reply
}

TEST(Edid, NamesTheMonitorFromItsBaseBlock) {
    StandinMonitor m;
    m.name = "Beta";
    auto edid = standin_edid(m);
    EXPECT_EQ(describe_edid(edid), "TNB Beta");

    m.name = "ThirteenChars";
    EXPECT_EQ(describe_edid(standin_edid(m)), "TNB ThirteenChars");

    auto nameless = edid;
    nameless[54 + 3] = 0xFF;  // serial number descriptor instead of a name
    nameless[127] = static_cast<std::uint8_t>(nameless[127] - (0xFF - 0xFC));
    EXPECT_EQ(describe_edid(nameless), "TNB 0x1234");

    auto corrupt = edid;
    corrupt[20] ^= 1;
    EXPECT_EQ(describe_edid(corrupt), "");
    EXPECT_EQ(describe_edid(std::span(edid).first(64)), "");
}
