#include "db/queue/msgqueue.h"

#include <future>

#include "support/unit_test.h"

namespace test {
namespace {

struct CollectingQueue : pt::msgqueue {
  CollectingQueue() : msgqueue(2) {}
  void msghandler(pt::message& received) override { Handled.push_back(received.id); }
  void Post(int id) { post(std::make_unique<pt::message>(id)); }

  std::vector<int> Handled;
};

TEST(MessageQueue, UrgentMessagesGoFirstAndAFullQueueLosesNothing) {
  CollectingQueue queue;
  queue.Post(1);
  queue.posturgent(std::make_unique<pt::message>(2));
  const std::jthread poster([&] {
    for (int id = 3; id <= 6; ++id) queue.Post(id);
  });
  for (int count = 0; count < 6; ++count) queue.processone();
  EXPECT_THAT(queue.Handled, ElementsAre(2, 1, 3, 4, 5, 6));
  EXPECT_FALSE(queue.process_pending());
}

TEST(MessageQueue, APosterWaitsForRoomUntilTheQueueIsClosed) {
  CollectingQueue queue;
  queue.Post(1);
  queue.Post(2);
  const auto third = std::async(std::launch::async, [&] { queue.Post(3); });
  EXPECT_EQ(third.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  queue.close();
  third.wait();
  EXPECT_FALSE(queue.process_pending());
}

}  // namespace
}  // namespace test
