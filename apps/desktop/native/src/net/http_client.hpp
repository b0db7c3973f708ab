#pragma once
// The program's HTTP layer: one GET per call over a fresh libcurl handle, nothing
// kept between calls (no connection reuse, no cookie store).
//
// Every request: redirects are never followed (a 3xx answer comes back as it came),
// TLS is verified against the system trust store, only http and https are spoken
// (only https with `https_only`), the system proxy settings apply, and one overall
// time limit bounds the whole exchange.
//
// Code that must be tested against a real TLS server takes an `HttpClient&`; only
// the program's wiring calls make_http_client(). Tests link `tamrel_net_testable`,
// whose make_http_client(TestTransport) trusts a test CA and reroutes connections.
//
// Thread-safe: a client may be used from several threads at once; calls share nothing.
// May block: every call blocks its thread until the exchange ends.

#include "lib/result.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamrel::net {

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  std::string url;
  std::vector<Header> headers;
  // Connecting, sending, the answer's headers and its whole body together; zero means no limit.
  std::chrono::milliseconds timeout{10'000};
  // Give up when less than one byte arrives for this long; zero means no such check.
  std::chrono::milliseconds stall_timeout{0};
  // Refuse any URL that is not https:// before connecting.
  bool https_only = false;
  // A body longer than this fails with FailureKind::too_large, whether or not the
  // server announced its length; reading stops as soon as the limit is passed.
  std::optional<std::size_t> max_body_bytes;
};

// A whole answer, whatever its status (404, 302 and 500 are answers, not failures).
struct Response {
  int status = 0;
  std::string body;  // raw bytes
};

// What is known once the answer's headers have arrived.
struct ResponseHead {
  int status = 0;
  std::optional<std::uint64_t> content_length;
};

// The end of a streamed answer.
struct StreamSummary {
  int status = 0;
  std::uint64_t body_bytes = 0;
};

enum class FailureKind {
  setup,      // the client could not be set up
  bad_url,    // the URL cannot be parsed or names an unsupported scheme
  not_https,  // https_only and the URL is not https://
  connect,    // name resolution or connection failed
  tls,        // TLS handshake or certificate verification failed
  timeout,    // the overall limit or the stall limit passed
  too_large,  // the body passed max_body_bytes
  cancelled,  // a stream callback asked to stop
  transfer,   // any other failure while sending or receiving
};

struct Failure {
  FailureKind kind = FailureKind::transfer;
  std::string text;  // the client's own description, e.g. "Connection refused"
};

// An answer, or why there is none: the failure's kind decides what a caller does next.
template <class T>
using HttpResult = Result<T, Failure>;

// Called once when the answer's headers are in (before any body bytes); false cancels.
using OnHead = std::function<bool(const ResponseHead&)>;
// Called for each piece of the body, in order; false cancels.
using OnChunk = std::function<bool(std::string_view bytes)>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // GET with the whole body in memory.
  virtual HttpResult<Response> get(const Request& request) = 0;

  // GET that hands the body over piece by piece (large downloads with progress).
  // on_head sees every status; a caller that only wants 2xx returns false for the rest.
  // A false from either callback ends the call with FailureKind::cancelled.
  virtual HttpResult<StreamSummary> get_stream(const Request& request, const OnHead& on_head,
                                               const OnChunk& on_chunk) = 0;
};

// The shipped and the test build of the layer live in different inline namespaces,
// so one test binary may link both without their definitions colliding.
#ifdef TAMREL_NET_TESTABLE
#define TAMREL_NET_BUILD testable
#else
#define TAMREL_NET_BUILD shipped
#endif

inline namespace TAMREL_NET_BUILD {

// The real client over libcurl.
std::unique_ptr<HttpClient> make_http_client();

#ifdef TAMREL_NET_TESTABLE
// Test-only transport settings; absent from the shipped build.
struct TestTransport {
  std::string ca_file;     // PEM file of the only CA trusted (replaces the system store)
  std::string connect_to;  // "HOST:PORT:CONNECT-HOST:CONNECT-PORT", e.g. "m.example:443:127.0.0.1:40123"
};
std::unique_ptr<HttpClient> make_http_client(TestTransport transport);
#endif

}  // namespace TAMREL_NET_BUILD

}  // namespace tamrel::net
