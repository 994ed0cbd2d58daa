#include "webhook/webhook_manager.h"

#include "http_receiver.h"
#include "support/unit_test.h"
#include "webhook/webhook_request.h"

namespace test {
namespace {

using standin::HttpReceiver;
using standin::HttpRequest;

class Webhooks : public UnitTest {
 protected:
  void Configure(const std::string& targets, bool trace = false) {
    XMLDocument document;
    Config.FromXml(*XmlParseRoot(
        document, Root(Fill("<Webhooks SendIntervalSec='0' TraceLog='{}'>{}</Webhooks>", trace, targets))));
  }

  static std::string Target(const std::string& id, const std::string& host, const std::string& attributes = "") {
    return Fill("<Target ID='{}' Host='{}' {}><Route ID='r' Path='/r'/><Route ID='s' Path='/s'/></Target>", id, host,
                attributes);
  }

  static WebhookEvent EventFor(const std::string& target, const std::string& route, std::uint32_t id,
                               EventSourceType type = SourceTypeStorage) {
    return {target, route, {}, true, type, 1, 250, id};
  }

  // Everything queued before goes out in the first cycle.
  void Start() {
    Manager.SetServerMac("00:11");
    Manager.Start();
  }

  HttpReceiver Receiver;
  WebhookConfig Config;
  hx::CWebhookManager Manager{Config};
};

TEST_F(Webhooks, TheBodyIsExactAndSigned) {
  Configure(Target("t", Receiver.Server.Url(), "Digest='sha256' Secret='key'"));
  Manager.QueueEvents({EventFor("t", "r", 2), EventFor("t", "r", 9, SourceTypeNone), EventFor("t", "r", 1)});
  Start();
  const HttpRequest request = Receiver.WaitFor(1).at(0);
  EXPECT_THAT(request.Head, StartsWith("POST /r HTTP/1.1\r\n"));
  EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(request.Body, R"({"server":{"mac":"00:11"},"events":[)"
                          R"({"id":2,"alarmed":true,"ts":"1970-01-01T00:00:01.250000Z","source":{"type":8}},)"
                          R"({"id":1,"alarmed":true,"ts":"1970-01-01T00:00:01.250000Z","source":{"type":8}}]})");
  // From: openssl dgst -sha256 -hmac key
  EXPECT_EQ(request.Header("X-NVR-Signature"),
            "SHA256=29c5b74ab1acadc2c0351b1d37cd3edde6012b2586b4908bbcc6d63ee9f8a035");
  EXPECT_THAT(LogOf(Host), ElementsAre("50 failed to generate webhook payload for source type 0"));
}

TEST_F(Webhooks, RequestsGoOutByTargetAndRouteAndEveryOutcomeIsLogged) {
  HttpReceiver noContent(204);
  const std::string good = Receiver.Server.Url();
  const std::string odd = noContent.Server.Url();
  Configure(Target("a", good) + Target("ab", odd) + Target("b", "file://"), /*trace=*/true);
  Manager.QueueEvents({EventFor("b", "r", 1)});
  Manager.QueueEvents({EventFor("ab", "r", 2), EventFor("a", "s", 3), EventFor("a", "r", 4), EventFor("a", "gone", 5),
                       EventFor("gone", "r", 6)});
  Start();
  ASSERT_TRUE(Host.WaitFor("was successful", 2) && Host.WaitFor("Response code") && Host.WaitFor("failed:"));

  Texts sender = LogOf(Host);
  EXPECT_THAT(sender, IsSupersetOf({"25 HTTP request to " + good + "/s was successful",
                                    "50 HTTP Response code from " + odd + "/r: 204\n",
                                    std::string("75 Call to file:///r failed: unsupported protocol (2)\n")}));
  std::erase_if(sender, [](const std::string& line) { return line.ends_with('\n') || line.ends_with("successful"); });
  const std::string making = "25 making HTTP request to ";
  EXPECT_THAT(sender, ElementsAre("25 queueing webhook event for source type 8", "25 queueing 5 webhook events",
                                  "25 processing 6 webhook events", making + good + "/r", making + good + "/s",
                                  making + odd + "/r", making + "file:///r"));
}

TEST_F(Webhooks, ARedirectCarriesTheBatchAlongOrIsNoSuccessUnlessItIsA303) {
  // The path lists the statuses with which to answer on the way to the receiver.
  const standin::LoopbackServer redirecting([&](int descriptor) {
    standin::HttpConnection connection(descriptor);
    while (const auto request = connection.ReadRequest()) {
      const std::size_t start = request->Head.find('/');
      const std::string path = request->Head.substr(start, request->Head.find(' ', start) - start);
      const std::string next = path.substr(4) == "/r" ? Receiver.Server.Url() : path.substr(4);
      connection.Respond(std::stoi(path.substr(1)), "Location: " + next + "\r\n");
    }
  });
  const std::vector<std::tuple<std::string, bool, bool>> cases = {
      {"/301", true, true},     {"/302", false, false},         {"/303", false, true},
      {"/307/308", true, true}, {"/301/302/303", false, false}, {"/303/302", false, true}};
  Start();
  std::size_t sent = 0;
  for (const auto& [statuses, carried, succeeds] : cases) {
    SCOPED_TRACE(statuses);
    Host.Clear();
    const std::string host = redirecting.Url() + statuses;
    Configure(Target("t", host), /*trace=*/true);
    Manager.QueueEvents({EventFor("t", "r", 1)});
    EXPECT_EQ(Receiver.WaitFor(++sent).back().Body.starts_with("{\"server\""), carried);
    ASSERT_TRUE(Host.WaitFor(host, 2));
    EXPECT_EQ(LogOf(Host).back(), succeeds ? "25 HTTP request to " + host + "/r was successful"
                                           : "50 HTTP Response code from " + host + "/r: 302\n");
  }
}

TEST_F(Webhooks, APasswordReachesTheReceiverButNotTheLog) {
  Configure(
      Target("a", Receiver.Server.Url().insert(7, "user:secret@")) + Target("b", "http://user:secret@127.0.0.1:1"),
      /*trace=*/true);
  Manager.QueueEvents({EventFor("a", "r", 1), EventFor("b", "r", 2)});
  Start();
  EXPECT_EQ(Receiver.WaitFor(1).at(0).Header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
  ASSERT_TRUE(Host.WaitFor("was successful") && Host.WaitFor("failed:"));
  EXPECT_EQ(Host.Count("secret"), 0);

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://user:a@b:c/d#e@host:8", "https://user:***@host:8"},
      {"user:a://b@host", "user:***@host"},
      {"http://user@host:8", "http://user@host:8"},
      {"http://[::1]:8", "http://[::1]:8"},
      {"host", "host"}};
  for (const auto& [host, logged] : cases) EXPECT_EQ(UrlForLog({.Host = host}, {.Path = "/a@b"}), logged + "/a@b");
}

TEST_F(Webhooks, OnlyWithoutAMacAreTheOldestEventsDroppedForRoom) {
  Configure(Target("t", Receiver.Server.Url()), /*trace=*/true);
  std::vector<WebhookEvent> events(hx::CWebhookManager::MaxEventsWithoutMac + 2, EventFor("gone", "r", 0));
  events[1] = EventFor("t", "r", 1);
  events[2] = EventFor("t", "r", 2);
  Manager.QueueEvents(events);
  Manager.Start();
  ASSERT_TRUE(Host.WaitFor("Dropped 2 webhook events"));
  Manager.SetServerMac("00:11");
  EXPECT_THAT(Receiver.WaitFor(1).at(0).Body, HasSubstr(R"("events":[{"id":2,)"));

  Manager.QueueEvents(events);
  EXPECT_TRUE(Host.WaitFor("processing 100002 webhook events"));
  EXPECT_THAT(LogOf(Host, 75), SizeIs(1));
}

TEST_F(Webhooks, AManagerStartsOnce) {
  EXPECT_TRUE(Manager.Start());
  EXPECT_FALSE(Manager.Start());
  Manager.Stop();
  EXPECT_FALSE(Manager.Start());
}

TEST_F(Webhooks, RouteHeadersJoinTheDefaultsButCannotBreakTheirLine) {
  WebhookTarget target{.Host = "http://h", .TrustCert = true, .Digest = "MD5"};
  WebhookRoute route{
      .ID = "r",
      .Path = "/p",
      .Headers = {
          {"Content-Type", "text/plain"}, {"X-NVR-Signature", "own"}, {"A", "secret\r\nEvil: 1"}, {"B\nsecret", "1"}}};
  hx::http::Request request = BuildRequest(target, route, "");
  // The HMAC-MD5 of nothing under an empty key.
  EXPECT_EQ(request.Headers,
            (hx::http::HeaderMap{{"Content-Type", {"text/plain"}},
                                 {"X-NVR-Signature", Texts{"own", "MD5=74e6f7298a9c2d168935f58c001bad88"}}}));
  EXPECT_THAT(LogOf(Host), AllOf(SizeIs(2), Each(AllOf(StartsWith("50 "), Not(HasSubstr("secret"))))));
  EXPECT_FALSE(request.VerifyPeer);
  EXPECT_EQ(request.ConnectTimeout.count(), 5000);

  target.Digest = "UNKNOWN";
  target.TrustCert = false;
  request = BuildRequest(target, {.TimeoutMs = 70}, "{}");
  EXPECT_FALSE(request.Headers.contains("X-NVR-Signature"));
  EXPECT_EQ(request.ConnectTimeout.count(), 70);
  EXPECT_TRUE(request.VerifyPeer);
  EXPECT_FALSE(request.KeepResponse);
}

}  // namespace
}  // namespace test
