#include "support/unit_test.h"

namespace test {
namespace {

using HostLink = UnitTest;

TEST_F(HostLink, TheHostsThresholdAppliesToTheVeryNextLine) {
  for (const int threshold : {-1, 50, 101}) {
    Host.LogThreshold = threshold;
    for (const LogLevel level : {LogProgress, LogWarning, LogSevere}) HostLog(level, "at %d", threshold);
  }
  EXPECT_THAT(LogOf(Host), ElementsAre("25 at -1", "50 at -1", "100 at -1", "50 at 50", "100 at 50"));
}

TEST_F(HostLink, LongLinesAreCutAndEmptyOnesAreNotSent) {
  for (const std::size_t length : {0U, 511U, 512U}) HostLog(LogError, "%s", std::string(length, 'x').c_str());
  EXPECT_THAT(Host.Texts(Channel::Log), ElementsAre(std::string(511, 'x'), std::string(511, 'x')));
}

TEST_F(HostLink, ARefusedDocumentIsLoggedAndARefusedReplyIsNot) {
  Host.ErrorCode = 3;
  SendReply("answer", 42);
  SendXmlDocument(std::string("<a/>"), HostTargetStatus);
  EXPECT_THAT(Host.Messages(),
              ElementsAre(FieldsAre(Channel::Reply, "answer", 0, 42), FieldsAre(Channel::Status, "<a/>", 0, 0),
                          FieldsAre(Channel::Log, "Failed to Send XML Document: ret 0 error 3", 75, 0)));
}

}  // namespace
}  // namespace test
