/*
 * Tests make_http_client against the loopback TLS server. Served pairs a server that gives every
 * request one fixed reply with a client that trusts the test CA and reaches kHost through
 * connect_to. Each test checks the result or its FailureKind, and then what the server recorded,
 * which shows whether a request left the client and what it carried. get covers status passthrough
 * without redirects, header rules, the body limit and failure kinds; get_stream covers the
 * head-before-chunks order and cancellation from either callback.
 */
#include "net/http_client.hpp"

#include "tls_test_server.hpp"

#include "../support/time_scale.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tamrel::net {
namespace {

using testing_server = tamrel::testing::TlsTestServer;
using tamrel::testing::Reply;
using tamrel::testing::SeenRequest;
using namespace std::chrono_literals;

constexpr const char* kHost = "files.tamrel.test";
const std::string kUrl = std::string("https://") + kHost + "/path?q=1";

// A server answering every request with one reply, and a client that trusts it.
struct Served {
  // The reply is captured by value and returned as a copy for each request.
  explicit Served(Reply reply) : server(kHost, [reply](const SeenRequest&) { return reply; }) {}
  std::unique_ptr<HttpClient> client() const {
    return make_http_client(TestTransport{server.ca_file(), server.connect_to()});
  }
  testing_server server;
};

// Every request gets a 5 s timeout unless a test sets its own, as FailuresHaveTheirKinds does.
Request request_for(std::string url = kUrl) {
  Request request;
  request.url = std::move(url);
  request.timeout = 5s;
  return request;
}

TEST(HttpClientGet, AnswersEveryStatusAsItCame) {
  struct Case {
    int status;
    std::string body;
  };
  // A 404 with an empty body is still a successful answer; only transport problems are failures.
  for (const Case& c : {Case{200, "{\"a\":1}"}, Case{302, "moved"}, Case{500, "broken"}, Case{404, ""}}) {
    Reply reply{c.status, {}, c.body};
    if (c.status == 302) reply.headers = {{"Location", std::string("https://") + kHost + "/elsewhere"}};
    Served served(reply);
    auto result = served.client()->get(request_for());
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value().status, c.status);
    EXPECT_EQ(result.value().body, c.body);
    ASSERT_EQ(served.server.requests().size(), 1u) << "a redirect must not be followed";
    EXPECT_EQ(served.server.requests()[0].method, "GET");
    EXPECT_EQ(served.server.requests()[0].target, "/path?q=1");
  }
}

TEST(HttpClientGet, SendsTheGivenHeadersAndRefusesUnsafeOnes) {
  Served served(Reply{});
  auto request = request_for();
  // An empty value is sent as a present header, which header() reports as "" rather than nullopt.
  request.headers = {{"accept", "application/json"}, {"x-empty", ""}};
  ASSERT_TRUE(served.client()->get(request).ok());
  auto seen = served.server.requests().at(0);
  EXPECT_EQ(seen.header("accept"), "application/json");
  EXPECT_EQ(seen.header("x-empty"), "");
  // The client adds no cookie of its own.
  EXPECT_EQ(seen.header("cookie"), std::nullopt);

  // CR LF in a value, a colon in a name, an empty name and a NUL in a value are each refused as
  // setup; the count still at one afterwards shows none of them reached the server.
  for (Header bad :
       {Header{"x", "a\r\nInjected: 1"}, Header{"x:y", "1"}, Header{"", "1"}, Header{"x", std::string(1, '\0')}}) {
    auto unsafe = request_for();
    unsafe.headers = {bad};
    auto result = served.client()->get(unsafe);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, FailureKind::setup);
  }
  EXPECT_EQ(served.server.requests().size(), 1u);
}

TEST(HttpClientGet, BodyLimitWithAndWithoutLength) {
  constexpr std::size_t limit = 65'536;
  struct Case {
    std::size_t size;
    bool send_length;
    bool fits;
  };
  // The exact limit fits with or without a length, one byte over fails either way, an empty body
  // fits, and 4 MiB with no announced length is refused.
  const Case cases[] = {
      {limit, true, true},       {limit, false, true}, {limit + 1, true, false},
      {limit + 1, false, false}, {0, true, true},      {4 * 1024 * 1024, false, false},
  };
  for (const auto& c : cases) {
    Served served(Reply{200, {}, std::string(c.size, 'x'), c.send_length});
    auto request = request_for();
    request.max_body_bytes = limit;
    auto result = served.client()->get(request);
    SCOPED_TRACE(std::to_string(c.size) + (c.send_length ? " with length" : " without length"));
    if (c.fits) {
      ASSERT_TRUE(result.ok()) << result.error().text;
      EXPECT_EQ(result.value().body.size(), c.size);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().kind, FailureKind::too_large);
    }
  }
}

TEST(HttpClientGet, FailuresHaveTheirKinds) {
  Served served(Reply{200, {}, "late", true, 3s});
  auto trusting = served.client();

  auto slow = request_for();
  // 300 ms runs out long before the 3 s delay, and the bound on took shows the client stops
  // waiting instead of taking the late reply.
  slow.timeout = 300ms;
  auto started = std::chrono::steady_clock::now();
  auto timed_out = trusting->get(slow);
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(timed_out.ok());
  EXPECT_EQ(timed_out.error().kind, FailureKind::timeout) << timed_out.error().text;
  EXPECT_LT(took, tamrel::test_support::scaled(2s));

  // The same server without the test CA: the system store does not know it.
  auto untrusting = make_http_client(TestTransport{"", served.server.connect_to()});
  auto refused = untrusting->get(request_for());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, FailureKind::tls) << refused.error().text;
  EXPECT_FALSE(refused.error().text.empty());

  auto https_only = request_for(std::string("http://") + kHost + "/x");
  https_only.https_only = true;
  auto plain = trusting->get(https_only);
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error().kind, FailureKind::not_https);

  // The last URL is 29 bytes with an embedded NUL, kept because the length is given; it and the
  // empty string must be bad_url.
  const std::string bad_urls[] = {"not a url", "ftp://files.tamrel.test/x", "file:///etc/passwd", "",
                                  std::string("https://files.tamrel.test/a\0b", 29)};
  for (const auto& bad : bad_urls) {
    auto result = trusting->get(request_for(bad));
    ASSERT_FALSE(result.ok()) << bad;
    EXPECT_EQ(result.error().kind, FailureKind::bad_url) << bad << ": " << result.error().text;
  }
}

TEST(HttpClientGet, ConnectionRefused) {
  int closed_port = 0;
  {
    // Destroying the server closes its listening socket, so its port is left with nothing
    // listening and a connection there is refused.
    Served gone(Reply{});
    closed_port = gone.server.port();
  }
  auto client =
      make_http_client(TestTransport{"", std::string(kHost) + ":443:127.0.0.1:" + std::to_string(closed_port)});
  auto result = client->get(request_for());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, FailureKind::connect) << result.error().text;
}

TEST(HttpClientStream, DeliversHeadThenChunksInOrder) {
  std::string body;
  // 200,000 bytes of a repeating alphabet, large enough to arrive in several chunks so that their
  // order can be checked.
  for (int i = 0; i < 200'000; ++i) body.push_back(char('a' + i % 26));
  for (bool send_length : {true, false}) {
    Served served(Reply{200, {}, body, send_length});
    std::optional<ResponseHead> head;
    std::string received;
    int chunks_before_head = 0;
    auto result = served.client()->get_stream(
        request_for(),
        [&](const ResponseHead& h) {
          head = h;
          return true;
        },
        [&](std::string_view bytes) {
          if (!head) ++chunks_before_head;
          received.append(bytes);
          return true;
        });
    ASSERT_TRUE(result.ok()) << result.error().text;
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->status, 200);
    // content_length is set only when the server sent Content-Length.
    EXPECT_EQ(head->content_length, send_length ? std::optional<std::uint64_t>(body.size()) : std::nullopt);
    // Counts chunks delivered before the head callback had run.
    EXPECT_EQ(chunks_before_head, 0);
    EXPECT_EQ(received, body);
    EXPECT_EQ(result.value().body_bytes, body.size());
    EXPECT_EQ(result.value().status, 200);
  }
}

TEST(HttpClientStream, EitherCallbackCanCancel) {
  Served served(Reply{404, {}, std::string(100'000, 'x')});
  bool chunk_seen = false;
  auto refused = served.client()->get_stream(
      request_for(), [](const ResponseHead& head) { return head.status == 200; },
      [&](std::string_view) {
        chunk_seen = true;
        return true;
      });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, FailureKind::cancelled);
  EXPECT_FALSE(chunk_seen);

  std::size_t received = 0;
  auto stopped = served.client()->get_stream(
      request_for(), [](const ResponseHead&) { return true; },
      [&](std::string_view bytes) {
        received += bytes.size();
        // Returning false after the first chunk cancels; received between zero and the whole body
        // shows the transfer stopped partway.
        return false;
      });
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().kind, FailureKind::cancelled);
  EXPECT_GT(received, 0u);
  EXPECT_LT(received, 100'000u);
}

}  // namespace
}  // namespace tamrel::net
