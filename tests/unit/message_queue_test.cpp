// The queue that carries messages between threads (to the window, to the engine): nothing
// posted is lost, whether the consumer is connected yet or not, and the order of each
// thread's posts holds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/message_queue.h"

TEST(MessageQueue, WaitsForTheWindowAndWakesItOncePerPost) {
    MessageQueue<int> box;
    box.post(1);  // before the window exists
    box.post(2);
    int wakes = 0;
    box.connect([&wakes] { ++wakes; });
    EXPECT_EQ(wakes, 1);  // what waits is announced at once
    box.post(3);
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(box.take_all(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(box.take_all().empty());

    box.connect({});  // the window is gone: posts wait again, and nothing calls it
    box.post(4);
    EXPECT_EQ(wakes, 2);
    int later = 0;
    box.connect([&later] { ++later; });
    EXPECT_EQ(later, 1);
    EXPECT_EQ(box.take_all(), std::vector<int>{4});

    MessageQueue<int> empty;
    empty.connect([&later] { ++later; });
    EXPECT_EQ(later, 1);  // nothing waits: no wake
}

TEST(MessageQueue, PostsFromSeveralThreadsAllArriveInEachThreadsOrder) {
    MessageQueue<std::pair<int, int>> box;
    std::atomic<int> wakes = 0;
    box.connect([&wakes] { ++wakes; });
    constexpr int per_thread = 2000;
    std::vector<std::pair<int, int>> taken;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        // The window takes what has arrived while the others still post.
        while (!done) {
            for (auto& m : box.take_all()) taken.push_back(m);
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&box, t] {
            for (int i = 0; i < per_thread; ++i) box.post({t, i});
        });
    }
    for (auto& p : posters) p.join();
    done = true;
    reader.join();
    for (auto& m : box.take_all()) taken.push_back(m);
    ASSERT_EQ(taken.size(), 3u * per_thread);
    EXPECT_EQ(wakes, 3 * per_thread);
    int next[3] = {0, 0, 0};
    for (const auto& [thread, i] : taken) {
        ASSERT_EQ(i, next[thread]) << "thread " << thread;
        ++next[thread];
    }
}

TEST(MessageQueue, AClosedQueueRefusesPostsDropsWhatWaitedAndWakesNobody) {
    MessageQueue<int> queue;
    int wakes = 0;
    queue.connect([&wakes] { ++wakes; });
    EXPECT_TRUE(queue.post(1));
    queue.close();
    EXPECT_FALSE(queue.post(2));
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(queue.try_take().has_value());
    EXPECT_TRUE(queue.take_all().empty());
}
