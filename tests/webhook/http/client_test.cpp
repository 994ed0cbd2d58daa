#include "webhook/http/client.h"

#include <boost/asio/io_context.hpp>

#include "support/name_service.h"
#include "support/unit_test.h"
#include "webhook/http/tls_server.h"

namespace test {
namespace {

using namespace hx::http;
using standin::HttpConnection;
using standin::HttpReceiver;
using standin::LoopbackServer;

LoopbackServer Answering(const std::function<void(HttpConnection&)>& answer) {
  return LoopbackServer([answer](int descriptor) {
    HttpConnection connection(descriptor);
    while (connection.ReadRequest()) answer(connection);
  });
}

// The test's own thread is the I/O thread.
class HttpClient : public Test {
 protected:
  struct Result {
    std::string Url;
    Response Received;
    Error Failure;
  };

  static Request Post(const std::string& url) {
    return {HttpMethod::Post, url, {}, std::make_shared<std::string>("{}")};
  }

  void Send(Request request) {
    Subject->Send(std::move(request), [this](const Request& sent, const Response& response, Error error) {
      Results.push_back({sent.Url, response, error});
    });
  }

  template <typename Condition>
  void RunUntil(const Condition& condition) {
    ASSERT_TRUE(Eventually([&] {
      IoService.restart();
      IoService.run_for(std::chrono::milliseconds(5));
      return condition();
    }));
  }

  Result Fetch(Request request) {
    Results.clear();
    Send(std::move(request));
    RunUntil([&] { return !Results.empty(); });
    return Results.at(0);
  }

  boost::asio::io_context IoService;
  std::optional<Client> Subject{std::in_place, IoService};
  std::vector<Result> Results;
};

TEST_F(HttpClient, SendsEachMethodOverOneConnection) {
  HttpReceiver receiver;
  Request large = Post(receiver.Server.Url());
  large.Body = std::make_shared<std::string>(8 << 20, 'x');
  large.Headers["X-Two"] = {"a", "b"};
  EXPECT_EQ(Fetch(large).Received.Status, 200);
  for (const HttpMethod method : {HttpMethod::Get, HttpMethod::Del, HttpMethod::Head})
    Fetch({method, receiver.Server.Url()});

  const auto requests = receiver.WaitFor(4);
  EXPECT_TRUE(requests.at(0).Body == *large.Body);
  EXPECT_EQ(requests.at(0).Header("X-Two"), "a,b");
  EXPECT_THAT(requests, ElementsAre(FieldsAre(StartsWith("POST "), _), FieldsAre(StartsWith("GET "), ""),
                                    FieldsAre(StartsWith("DELETE "), ""), FieldsAre(StartsWith("HEAD "), "")));
  EXPECT_EQ(receiver.Server.ConnectionCount(), 1);
}

TEST_F(HttpClient, CollectsTheResponseEvenWhenItBreaksOff) {
  const LoopbackServer server([](int descriptor) {
    HttpConnection connection(descriptor);
    connection.ReadRequest();
    connection.Write("HTTP/1.1 201 -\r\nA:  one \r\nA:two\r\nContent-Length: 99\r\n\r\nbody");
  });
  const Result result = Fetch(Post(server.Url()));
  EXPECT_EQ(result.Failure, Error::PartialFile);
  EXPECT_EQ(result.Received.Status, 201);
  EXPECT_THAT(result.Received.Headers.at("A"), ElementsAre("one", "two"));
  EXPECT_EQ(result.Received.Body, "body");

  Request unread = Post(server.Url());
  unread.KeepResponse = false;
  const Response counted = Fetch(unread).Received;
  EXPECT_EQ(counted.Status, 201);
  EXPECT_TRUE(counted.Headers.empty() && counted.Body.empty());
}

TEST_F(HttpClient, ResolvesHostNamesOnLibcurlsOwnThread) {
  HttpReceiver receiver;
  EXPECT_EQ(Fetch(Post(Fill("http://receiver.test:{}", receiver.Server.Port()))).Received.Status, 200);
  EXPECT_EQ(Fetch(Post("http://unknown.test")).Failure, Error::HostNotResolved);
}

TEST_F(HttpClient, AnUnknownCertificateIsRefusedUnlessTrustedAndMustStillNameTheHost) {
  const TlsServer server;
  Request request = Post(server.Url("localhost"));
  EXPECT_EQ(Fetch(request).Failure, Error::CertificateNotVerified);
  request.VerifyPeer = false;
  EXPECT_EQ(Fetch(request).Received.Status, 200);
  request.Url = server.Url("127.0.0.1");
  EXPECT_EQ(Fetch(request).Failure, Error::CertificateNotVerified);
}

// The parameter says whether the client's first request verifies.
class HttpClientTrust : public HttpClient, public WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(EitherOrder, HttpClientTrust, Bool());

TEST_P(HttpClientTrust, NeverPassesFromOneRequestToAnother) {
  const TlsServer server;
  Request request = Post(server.Url("localhost"));
  for (const bool verifies : {GetParam(), !GetParam(), GetParam()}) {
    request.VerifyPeer = verifies;
    EXPECT_EQ(Fetch(request).Failure, verifies ? Error::CertificateNotVerified : Error::None);
  }
}

TEST_F(HttpClient, AsksForHttp11Alone) {
  const TlsServer server;
  Request request = Post(server.Url("localhost"));
  request.VerifyPeer = false;
  EXPECT_EQ(Fetch(request).Received.Status, 200);
  EXPECT_FALSE(server.WasOfferedHttp2);
}

TEST_F(HttpClient, ARedirectMayLeadIntoTlsButNeverOutOfIt) {
  HttpReceiver plain;
  const TlsServer secure;
  const TlsServer toPlain(plain.Server.Url());
  const TlsServer toSecure(secure.Url("localhost"));
  const auto plainToSecure =
      Answering([&](HttpConnection& client) { client.Respond(307, "Location: " + secure.Url("localhost") + "\r\n"); });
  const std::vector<std::pair<std::string, Error>> cases = {
      {toPlain.Url("localhost"), Error::UnsupportedProtocol},
      {toPlain.Url("localhost").replace(0, 8, "HTTPS:/"), Error::UnsupportedProtocol},
      {toSecure.Url("localhost"), Error::None},
      {plainToSecure.Url(), Error::None},
  };
  for (const auto& [url, error] : cases) {
    Request request = Post(url);
    request.VerifyPeer = false;
    EXPECT_EQ(Fetch(request).Failure, error) << url;
  }
  EXPECT_EQ(plain.Server.ConnectionCount(), 0);
}

TEST_F(HttpClient, AResponseThatDripsEndsInTime) {
  for (const std::string head : {"HTTP/1.1 200 -", "HTTP/1.1 307 -\r\nLocation: /next"}) {
    const auto dripping = Answering([&](HttpConnection& client) {
      client.Write(head + "\r\nContent-Length: 999999999\r\n\r\n");
      Eventually([&] { return !client.Write("drip"); });
    });
    for (Request request : {Post(dripping.Url()), Request{HttpMethod::Get, dripping.Url()}}) {
      request.ResponseTimeout = std::chrono::milliseconds(100);
      EXPECT_EQ(Fetch(request).Failure, Error::TimedOut) << head;
    }
  }
}

TEST_F(HttpClient, ALookupThatHangsHoldsUpNobody) {
  const DeadNameServer nameServer;
  Request request = Post("http://dead.test");
  request.ConnectTimeout = std::chrono::milliseconds(100);
  EXPECT_EQ(Fetch(request).Failure, Error::TimedOut);
  EXPECT_TRUE(Eventually([&] { return nameServer.HoldsALookup(); }));
}

TEST_F(HttpClient, BadReceiversEndWithTheirCodeAndDelayNobody) {
  const auto silent = Answering([](HttpConnection&) {});
  const auto looping = Answering([](HttpConnection& client) { client.Respond(307, "Location: /again\r\n"); });
  const auto toFtp = Answering([](HttpConnection& client) { client.Respond(302, "Location: ftp://127.0.0.1:1/\r\n"); });
  const auto flooding = [](const std::string& head) {
    return Answering([head](HttpConnection& client) {
      client.Write(head + "\r\nContent-Length: 999999999\r\n\r\n");
      for (int megabytes = 0; megabytes < 64 && client.Write(std::string(1 << 20, 'x'));) ++megabytes;
    });
  };
  const auto endless = flooding("HTTP/1.1 200 -");
  const auto endlessRedirect = flooding("HTTP/1.1 302 -\r\nLocation: /next");
  // libcurl bounds the headers before a body itself, but not those that trail it. This body is 4 KiB short of the
  // limit.
  const auto endlessHeaders = Answering([](HttpConnection& client) {
    client.Write("HTTP/1.1 200 -\r\nTransfer-Encoding: chunked\r\n\r\nFFF000\r\n" + std::string(0xFFF000, 'x') +
                 "\r\n0\r\n");
    for (int lines = 0; lines < 100 && client.Write("A: " + std::string(1000, 'x') + "\r\n");) ++lines;
  });
  HttpReceiver good;
  const std::vector<std::pair<std::string, Error>> cases = {
      {silent.Url(), Error::TimedOut},
      {looping.Url(), Error::TooManyRedirects},
      {toFtp.Url(), Error::UnsupportedProtocol},
      {endless.Url(), Error::WriteFailed},
      {endlessRedirect.Url(), Error::WriteFailed},
      {endlessHeaders.Url(), Error::WriteFailed},
      {"http://127.0.0.1:1", Error::ConnectFailed},
      {"file:///dev/null", Error::UnsupportedProtocol},
      {"http://[", Error::MalformedUrl},
      {std::string(9'000'000, 'x'), Error::Internal},  // too long for libcurl to take
      {good.Server.Url(), Error::None},
  };
  for (const auto& [url, error] : cases) Send(Post(url));
  RunUntil([&] { return Results.size() == cases.size(); });

  const auto resultOf = [&](const std::string& url) { return std::ranges::find(Results, url, &Result::Url); };
  for (const auto& [url, error] : cases) EXPECT_EQ(resultOf(url)->Failure, error) << url.substr(0, 40);
  EXPECT_THAT(resultOf(looping.Url())->Received.Headers.at("Location"), SizeIs(31));
  EXPECT_TRUE(resultOf(good.Server.Url()) < resultOf(silent.Url()));
}

TEST_F(HttpClient, DestructionAbandonsTransfersWithoutACall) {
  std::atomic<int> arrived = 0;
  const auto silent = Answering([&](HttpConnection&) { ++arrived; });
  for (int count = 0; count < 3; ++count) Send(Post(silent.Url()));
  RunUntil([&] { return arrived == 3; });
  Send(Post(silent.Url()));
  Subject.reset();
  EXPECT_THAT(Results, IsEmpty());
}

}  // namespace
}  // namespace test
