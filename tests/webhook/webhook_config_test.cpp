#include "webhook/webhook_config.h"

#include "support/unit_test.h"

namespace test {
namespace {

bool Apply(WebhookConfig& config, const std::string& webhooks) {
  XMLDocument document;
  return config.FromXml(*XmlParseRoot(document, Root(webhooks)));
}

std::string Written(const WebhookConfig& config) {
  XMLDocument document;
  config.ToXml(XmlNewRoot(document));
  return Plain(XmlDocumentToString(document));
}

TEST(WebhookSettings, AreWrittenInKeyOrderAndReadBackWithoutTheTraceSwitch) {
  WebhookConfig config;
  Apply(config,
        "<Webhooks SendIntervalSec='-3' TraceLog='true'><Target ID='b' Host='h2'/>"
        "<Target ID='a' Host='h' TrustCert='true' Digest='sha256' Secret='s' DefaultTimeoutMs='70'>"
        "<Route ID='r' Path='/p' TimeoutMs='9'><Header Name='Z' Value='1'/><Header "
        "Name='A'/></Route></Target></Webhooks>");
  const std::string expected =
      "<Webhooks ID='655360' Methods='POST' SendIntervalSec='-3'>"
      "<Target ID='a' Host='h' TrustCert='1' DefaultTimeoutMs='70' Digest='SHA256' Secret='s'>"
      "<Route ID='r' Path='/p' Method='POST' TimeoutMs='9'><Header Name='A' Value=''/><Header Name='Z' "
      "Value='1'/></Route>"
      "</Target><Target ID='b' Host='h2' TrustCert='0' DefaultTimeoutMs='5000' Digest='' Secret=''/></Webhooks>";
  EXPECT_EQ(Written(config), expected);
  EXPECT_TRUE(config.GetTraceLog());

  WebhookConfig copy;
  Apply(copy, expected);
  EXPECT_EQ(Written(copy), expected);
  EXPECT_FALSE(copy.GetTraceLog());
}

TEST(WebhookSettings, UpdatesChangeOnlyWhatTheyNameAndSayWhetherTheyCount) {
  const auto route = [](const std::string& content) {
    return "<Target ID='t'><Route ID='r'" + content + "</Route></Target>";
  };
  struct Case {
    std::string Update;
    bool Counts;
    std::string Gone;  // empty when the settings stay as they were
  };
  for (const Case& test : std::vector<Case>{
           {"<Target ID='t' Digest='sha1' DefaultTimeoutMs='0' TrustCert='maybe'/><Target Host='x'/>", false},
           {route(" TimeoutMs='-1'><Header Name='H' Value='v'/><Header Value='x'/>"), false},
           {"<Target ID='new' Host='h' Delete='true'/>", true},
           {"<Target ID='new'/>", true},
           {"<Target ID='t'><Route ID=''/><Route ID='new' Method='GET'/></Target>", true},
           {route("><Header Name='unknown' Delete='1'/>"), true},
           {route("><Header Name='H' Value='w'/>"), true, "Value='v'"},
           {route("><Header Name='H' Delete='1'/>"), true, "<Header"},
           {route(" Method='post'>"), true, "<Route"},
           {route(" Delete='1'>"), true, "<Route"},
           {"<Target ID='t' Host=''/>", true, "<Target"},
           {"<Target ID='t' Delete='1'/>", true, "<Target"},
       }) {
    SCOPED_TRACE(test.Update);
    WebhookConfig config;
    Apply(config,
          "<Webhooks><Target ID='t' Host='h' Digest='SHA1'/>" + route("><Header Name='H' Value='v'/>") + "</Webhooks>");
    const std::string before = Written(config);
    EXPECT_EQ(Apply(config, "<Webhooks TraceLog='1'>" + test.Update + "</Webhooks>"), test.Counts);
    if (test.Gone.empty()) {
      EXPECT_EQ(Written(config), before);
    } else {
      EXPECT_THAT(Written(config), Not(HasSubstr(test.Gone)));
    }
  }
}

}  // namespace
}  // namespace test
