#include <gtest/gtest.h>

#include <thread>

#include "model/channel.h"

TEST(Channel, ManyProducersLoseNothingAndKeepEachProducersOrder) {
    auto [tx, rx] = make_channel<std::pair<int, int>>();
    constexpr int producers = 4, per_producer = 10000;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([tx = tx, p] {
            for (int i = 0; i < per_producer; ++i) tx.send({p, i});
        });
    }
    for (auto& t : threads) t.join();
    std::vector<int> next(producers, 0);
    int total = 0;
    while (auto item = rx.try_receive()) {
        EXPECT_EQ(item->second, next[item->first]++);
        ++total;
    }
    EXPECT_EQ(total, producers * per_producer);
}

TEST(Channel, SendAfterReceiverIsGoneFailsQuietlyAndEmptyReceiveDoesNotBlock) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_FALSE(rx.try_receive().has_value());
    int woken = 0;
    rx.set_on_send([&] { ++woken; });
    EXPECT_TRUE(tx.send(1));
    EXPECT_EQ(woken, 1);
    { auto gone = std::move(rx); }
    EXPECT_FALSE(tx.send(2));
    ChannelSender<int> unconnected;
    EXPECT_FALSE(unconnected.send(3));
}

TEST(Channel, AWaitingReceiveTakesWhatAnotherThreadSends) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_FALSE(rx.receive_for(std::chrono::milliseconds(0)).has_value());
    tx.send(1);
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(0)), 1);
    // The limit is only a bound: the value ends the wait as soon as it comes.
    std::thread sender([tx = tx] { tx.send(2); });
    EXPECT_EQ(rx.receive_for(std::chrono::minutes(10)), 2);
    sender.join();
}
