#include "webhook/event_json.h"

#include "support/unit_test.h"

namespace test {
namespace {

TEST(WebhookJson, EachSourceTypeIsPackedItsOwnWay) {
  const SourceKey key{0xF1234567, 0x1289, 0x3405, 9};
  const std::string packed = Fill(R"(,"id":{}.000000)", 0x91238905);
  const std::vector<std::pair<std::vector<int>, std::string>> cases = {
      {{1, 2, 3, 6, 7, 9, 13, 15, 19, 21, 23, 30, 31, 32, 33, 34}, packed},
      {{8, 10, 11, 22, 25, 26, 27, 28, 29}, ""},
      {{4}, Fill(R"(,"id":{},"rule":{})", 0x000D8900, 0x3405)},
      {{5}, Fill(R"(,"id":{},"rule":{})", 0x01230089, 0x3405)},
      {{12}, Fill(R"(,"id":{})", 0x3405)},
      {{14}, Fill(R"(,"id":{}.000000)", 0x91231289)},
      {{16}, Fill(R"(,"id":{})", 0x01233405)},
      {{18}, Fill(R"(,"id":{},"rule":{})", 0x01238900, 0x0509)},
      {{20}, Fill(R"(,"id":{})", 0x01238985)},
      {{24}, Fill(R"(,"id":{})", 0x11233405)},
  };
  const auto json = [](int type, const SourceKey& source) {
    return BuildWebhookEventJson({.Source = source, .SourceType = static_cast<EventSourceType>(type), .EventId = 7});
  };
  for (const auto& [types, fields] : cases) {
    for (const int type : types) {
      EXPECT_EQ(json(type, key),
                Fill(R"({"id":7,"alarmed":false,"ts":"1970-01-01T00:00:00Z","source":{"type":{}{}}})", type, fields));
    }
  }
  EXPECT_THAT(json(5, {0, 1, 5, 0}), Optional(EndsWith(R"("id":1,"keyword":5}})")));
  EXPECT_THAT(json(5, {0, 1, 0, 1}), Optional(EndsWith(R"("id":1}})")));
  EXPECT_EQ(json(0, key), std::nullopt);
  EXPECT_EQ(json(35, key), std::nullopt);
}

TEST(WebhookJson, TimestampsHaveAFractionOnlyWhenItIsNotZero) {
  EXPECT_EQ(FormatWebhookTimestamp(1, 5), "1970-01-01T00:00:01.005000Z");
  EXPECT_EQ(FormatWebhookTimestamp(86399, 1500), "1970-01-02T00:00:00.500000Z");
  EXPECT_EQ(FormatWebhookTimestamp(INT32_MAX, 1000), "2038-01-19T03:14:08Z");
  EXPECT_EQ(FormatWebhookTimestamp(INT32_MIN, 250), "1901-12-13T20:45:52.250000Z");
}

}  // namespace
}  // namespace test
