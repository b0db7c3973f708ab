/*
 * Checks the relay's URL and session rules and its answer shape, then runs relay_request against
 * FakeEdevlet to cover status passthrough, the body limit, UTF-8 repair, the session cookie,
 * certificate refusal and concurrent calls. RecordingClient stands in for the HTTP client to show
 * that a refused URL never reaches a request. Each relay test scripts the Reply through the
 * handler and then reads server.requests() to see what actually arrived. The server records a
 * request only after a finished handshake and a full request head, so an empty record means the
 * request never got through.
 */
#include "edevlet/edevlet.hpp"
#include "relay_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace tamrel::edevlet {
namespace {

using tamrel::testing::Reply;
using tamrel::testing::SeenRequest;
using testing::FakeEdevlet;
using testing::kQueryUrl;
using namespace std::chrono_literals;

// Headers stay empty; send_length false makes the server leave out Content-Length, so the client
// only learns the body's end when the connection closes.
Reply answer(int status, std::string body, bool send_length = true) {
  return Reply{status, {}, std::move(body), send_length};
}

TEST(EdevletRules, AllowedUrls) {
  const std::string prefix(kAllowedPrefix);
  // The bare prefix and any text after it pass, so the rule is a prefix match.
  for (const std::string& url : {prefix, kQueryUrl, prefix + "txtImei=1&async=1", prefix + "anything at all"}) {
    EXPECT_TRUE(is_allowed_url(url)) << url;
  }
  // Each case misses the prefix in one way: scheme, subdomain, host or path case, a parameter
  // without its closing '&', a longer parameter name, reordered parameters, a host with a suffix
  // or user part, a leading blank, a prefix cut short, or empty.
  const std::string refused[] = {
      "http://m.turkiye.gov.tr/api.php?p=imei-sorgulama&txtImei=1",
      "https://www.turkiye.gov.tr/api.php?p=imei-sorgulama&txtImei=1",
      "https://M.turkiye.gov.tr/api.php?p=imei-sorgulama&txtImei=1",
      "https://m.turkiye.gov.tr/API.php?p=imei-sorgulama&txtImei=1",
      "https://m.turkiye.gov.tr/api.php?p=imei-sorgulama",
      "https://m.turkiye.gov.tr/api.php?p=imei-sorgulamax&",
      "https://m.turkiye.gov.tr/api.php?txtImei=1&p=imei-sorgulama&",
      "https://m.turkiye.gov.tr.evil.example/api.php?p=imei-sorgulama&",
      "https://m.turkiye.gov.tr@evil.example/api.php?p=imei-sorgulama&",
      " " + prefix,
      prefix.substr(0, 49),
      "",
  };
  for (const auto& url : refused) EXPECT_FALSE(is_allowed_url(url)) << url;
}

TEST(EdevletRules, Sessions) {
  // Empty and exactly 128 characters pass; 129 fails, so 128 is the inclusive limit.
  const std::string valid[] = {"", "abc", "A-z_09", std::string(128, 'x')};
  for (const auto& session : valid) EXPECT_TRUE(is_valid_session(session)) << session;
  // The three-argument string keeps its embedded NUL; the others bring a blank, punctuation,
  // non-ASCII letters or CR LF.
  const std::string invalid[] = {std::string(129, 'x'), "a b", "a.b", "a=b", "a;b", "şifre", "a\r\nb",
                                 std::string("a\0b", 3)};
  for (const auto& session : invalid) EXPECT_FALSE(is_valid_session(session)) << session;
}

TEST(EdevletRules, ProviderResponseHasStatusFirst) {
  // The value is an ordered_json, so dump keeps insertion order and "status" comes before "body";
  // the body stays a string and is not parsed.
  EXPECT_EQ(provider_response(200, "{\"a\":1}").dump(), R"({"status":200,"body":"{\"a\":1}"})");
}

// Counts requests without sending any.
class RecordingClient final : public net::HttpClient {
 public:
  net::HttpResult<net::Response> get(const net::Request&) override {
    ++calls;
    return net::Response{200, ""};
  }
  net::HttpResult<net::StreamSummary> get_stream(const net::Request&, const net::OnHead&,
                                                 const net::OnChunk&) override {
    ++calls;
    return net::StreamSummary{};
  }
  int calls = 0;
};

// Returns success without touching the network, so any call shows that the relay sent something
// for a refused URL.
TEST(EdevletRelay, RefusedUrlsContactNothing) {
  RecordingClient client;
  auto result = relay_request(client, "https://evil.example/api.php?p=imei-sorgulama&", "abc");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "url_not_allowed");
  EXPECT_EQ(client.calls, 0);

  // The shipped entry point gives the same refusal for a plain http URL.
  auto real = edevlet_get("http://m.turkiye.gov.tr/api.php?p=imei-sorgulama&txtImei=1", std::nullopt);
  ASSERT_FALSE(real.ok());
  EXPECT_EQ(real.error(), "url_not_allowed");
}

TEST(EdevletRelay, EveryStatusIsAnAnswer) {
  struct Case {
    int status;
    std::string body;
  };
  // The 302 carries a Location header, so a single recorded request shows the redirect was handed
  // back as an answer and not followed.
  for (const Case& c : {Case{200, R"({"return":true})"}, Case{302, "taşındı"}, Case{500, "hata"}}) {
    FakeEdevlet edevlet([c](const SeenRequest&) {
      Reply reply = answer(c.status, c.body);
      if (c.status == 302) reply.headers = {{"Location", "https://m.turkiye.gov.tr/giris"}};
      return reply;
    });
    auto result = edevlet.get(kQueryUrl, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), nlohmann::ordered_json({{"status", c.status}, {"body", c.body}}))
        << "status comes first on the wire";
    auto seen = edevlet.server.requests();
    ASSERT_EQ(seen.size(), 1u) << "no redirect is followed";
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/api.php?p=imei-sorgulama&txtImei=356938035643809");
    EXPECT_EQ(seen[0].header("accept"), "application/json");
  }
}

TEST(EdevletRelay, BodyLimit) {
  struct Case {
    std::size_t size;
    bool send_length;
  };
  // The sizes sit one byte on each side of the limit, with and without Content-Length, so the
  // limit holds whether the size is announced up front or only found while reading.
  for (const Case& c : {Case{65'536, true}, Case{65'536, false}, Case{65'537, true}, Case{65'537, false}}) {
    SCOPED_TRACE(std::to_string(c.size) + (c.send_length ? " with length" : " without length"));
    FakeEdevlet edevlet([c](const SeenRequest&) { return answer(200, std::string(c.size, 'a'), c.send_length); });
    auto result = edevlet.get(kQueryUrl, std::nullopt);
    if (c.size <= kMaxBodyBytes) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(result.value()["body"].get<std::string>().size(), c.size);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), "response_too_large");
    }
  }
}

TEST(EdevletRelay, InvalidUtf8BecomesReplacementCharacters) {
  // The lone 0xFF byte, 0xC3 followed by '(' (not a continuation byte) and the cut-short
  // three-byte sequence each become one replacement character, while '(' itself stays.
  FakeEdevlet edevlet([](const SeenRequest&) { return answer(200, "\xFF ok \xC3\x28 \xE2\x82"); });
  auto result = edevlet.get(kQueryUrl, std::nullopt);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value()["body"], "\xEF\xBF\xBD ok \xEF\xBF\xBD( \xEF\xBF\xBD");
}

TEST(EdevletRelay, SessionCookie) {
  struct Case {
    std::optional<std::string> session;
    std::optional<std::string> cookie;
  };
  const std::string longest(128, 'k');
  // An empty session still sends an empty cookie and a missing one sends none; sessions the rules
  // refuse also send no cookie, yet the request still succeeds.
  const Case cases[] = {
      {"Ab-_9", "TURKIYESESSIONID=Ab-_9"},
      {longest, "TURKIYESESSIONID=" + longest},
      {"", "TURKIYESESSIONID="},
      {std::nullopt, std::nullopt},
      {longest + "k", std::nullopt},
      {"a b", std::nullopt},
      {"a;b=c", std::nullopt},
      {"çay", std::nullopt},
  };
  // One server serves every case, so requests().back() is the request this case just made.
  FakeEdevlet edevlet([](const SeenRequest&) { return answer(200, "{}"); });
  for (const auto& c : cases) {
    auto result = edevlet.get(kQueryUrl, c.session);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(edevlet.server.requests().back().header("cookie"), c.cookie) << c.session.value_or("(none)");
  }
}

TEST(EdevletRelay, UntrustedCertificateIsAnError) {
  FakeEdevlet edevlet([](const SeenRequest&) { return answer(200, "{}"); });
  // An empty CA file leaves only the system store, which does not know the test CA, so the
  // handshake fails before the server records anything.
  auto client = net::make_http_client(net::TestTransport{"", edevlet.server.connect_to()});
  auto result = relay_request(*client, kQueryUrl, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_FALSE(result.error().empty());
  EXPECT_TRUE(edevlet.server.requests().empty());
}

TEST(EdevletRelay, ConcurrentCallsCarryTheirOwnCookies) {
  // Each answer echoes the request's cookie, after a pause so that all five overlap.
  FakeEdevlet edevlet([](const SeenRequest& request) {
    // The 300 ms delay holds every connection open long enough for all five calls to overlap.
    return Reply{200, {}, request.header("cookie").value_or("none"), true, 300ms};
  });
  // Declared after edevlet, so these futures are destroyed first; futures from std::async wait in
  // their destructor, so no call outlives the server.
  std::vector<std::future<CommandResult>> calls;
  for (int i = 0; i < 5; ++i) {
    calls.push_back(std::async(std::launch::async,
                               [&edevlet, i] { return edevlet.get(kQueryUrl, "session" + std::to_string(i)); }));
  }
  for (int i = 0; i < 5; ++i) {
    auto result = calls[std::size_t(i)].get();
    ASSERT_TRUE(result.ok()) << result.error();
    // Each body matches its own session, so concurrent calls share no cookie state.
    EXPECT_EQ(result.value()["body"], "TURKIYESESSIONID=session" + std::to_string(i));
  }
  EXPECT_EQ(edevlet.server.requests().size(), 5u);
}

}  // namespace
}  // namespace tamrel::edevlet
