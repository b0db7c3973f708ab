/*
 * Performs HTTP GET requests with libcurl. Each call builds an Exchange, which checks the URL and
 * headers, sets up a fresh easy handle, and runs it. The handle follows no redirects, verifies
 * TLS, reuses no connection, and applies optional total and stall limits. curl's header and body
 * callbacks feed into the Exchange, which reports status and announced length to on_head before
 * the first body byte and passes each chunk to on_chunk. A failure recorded by a callback takes
 * precedence over curl's own code. get collects the whole body through this path; get_stream hands
 * the chunks on.
 */
#include "net/http_client.hpp"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace tamrel::net {
inline namespace TAMREL_NET_BUILD {

namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// Connection settings that only the test build can change.
struct Transport {
  std::string ca_file;
  std::string connect_to;
};

bool global_init_ok() {
  static std::once_flag once;
  static bool ok = false;
  // call_once keeps concurrent first requests from racing the global init. An init that failed
  // stays failed for every later request.
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

bool starts_with_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() < scheme.size()) return false;
  return std::equal(scheme.begin(), scheme.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// A header that could smuggle another header or line into the request is refused.
bool header_is_safe(const Header& header) {
  if (header.name.empty()) return false;
  auto bad_in_name = [](char c) { return c == ':' || c == '\r' || c == '\n' || c == '\0' || c == ' ' || c == '\t'; };
  auto bad_in_value = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  return std::none_of(header.name.begin(), header.name.end(), bad_in_name) &&
         std::none_of(header.value.begin(), header.value.end(), bad_in_value);
}

// Any code not listed here counts as a plain transfer failure.
FailureKind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return FailureKind::bad_url;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return FailureKind::connect;
    case CURLE_OPERATION_TIMEDOUT:
      return FailureKind::timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
      return FailureKind::tls;
    default:
      return FailureKind::transfer;
  }
}

// One exchange: the callbacks' shared state while curl runs.
class Exchange {
 public:
  Exchange(const Request& request, const OnHead& on_head, const OnChunk& on_chunk)
      : request_(request), on_head_(on_head), on_chunk_(on_chunk) {}

  HttpResult<StreamSummary> run(const Transport& transport) {
    // Checks that need no curl come first, so a refused URL never initialises the library or
    // creates a handle.
    if (request_.https_only && !starts_with_https(request_.url)) {
      return fail(Failure{FailureKind::not_https, "only https:// addresses are allowed"});
    }
    // curl reads the URL up to its first NUL: a longer URL would be cut, not refused.
    if (request_.url.find('\0') != std::string::npos) {
      return fail(Failure{FailureKind::bad_url, "URL using bad/illegal format or missing URL"});
    }
    if (!global_init_ok()) return fail(Failure{FailureKind::setup, "the HTTP library could not be initialised"});
    EasyHandle easy(curl_easy_init());
    if (!easy) return fail(Failure{FailureKind::setup, "could not create an HTTP client"});
    // The callbacks read the response code through handle_, so it must be set before
    // curl_easy_perform.
    handle_ = easy.get();

    HeaderList headers;
    for (const auto& header : request_.headers) {
      if (!header_is_safe(header)) return fail(Failure{FailureKind::setup, "invalid request header"});
      // "Name;" is curl's way to send a header with an empty value.
      std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
      // Returns the list head, or null on failure; on null the old list is still owned by headers
      // and is freed on return.
      curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
      if (grown == nullptr) return fail(Failure{FailureKind::setup, "out of memory"});
      (void)headers.release();  // the same list, now held through grown
      headers.reset(grown);
    }
    HeaderList connect_to;
    // If this append fails, connect_to stays null and the option is simply not set.
    if (!transport.connect_to.empty()) connect_to.reset(curl_slist_append(nullptr, transport.connect_to.c_str()));

    // curl writes its detailed message here; the buffer must outlive curl_easy_perform below.
    char error_buffer[CURL_ERROR_SIZE] = {};
    CURL* h = handle_;
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for timeouts
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, request_.https_only ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    // A timeout of zero or less means no overall limit.
    if (request_.timeout.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request_.timeout.count()));
    if (request_.stall_timeout.count() > 0) {
      // Rounded up to whole seconds because curl counts the low-speed time in seconds: 1500 ms
      // gives 2 s. Receiving under 1 byte per second for that long aborts the transfer.
      long seconds = long((request_.stall_timeout.count() + 999) / 1000);
      curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
    }
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (!transport.ca_file.empty()) {
      curl_easy_setopt(h, CURLOPT_CAINFO, transport.ca_file.c_str());
      // Cleared so that only the given CA file is used, not a certificate directory.
      curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    if (connect_to) {
      curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to.get());
      curl_easy_setopt(h, CURLOPT_NOPROXY, "*");  // straight to the loopback server
    }
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Exchange::open_socket);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Exchange::on_header_line);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Exchange::on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);

    // Blocks this thread; the header and body callbacks run inside this call.
    CURLcode code = curl_easy_perform(h);
    // A callback's recorded reason wins, because curl then reports only a write error that says
    // nothing about why.
    if (stopped_) return fail(*stopped_);
    if (code != CURLE_OK) {
      std::string text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
      return fail(Failure{kind_of(code), std::move(text)});
    }
    // A response whose head was not reported through either callback has it reported here, so
    // on_head runs exactly once per successful exchange.
    if (!head_seen_ && !deliver_head()) return fail(*stopped_);
    return StreamSummary{status_, body_bytes_};
  }

 private:
  // The connection's socket is close-on-exec, so that a tool started meanwhile
  // (lp, lpstat) never holds it.
  static curl_socket_t open_socket(void* /*self*/, curlsocktype /*purpose*/, curl_sockaddr* address) {
    // SOCK_CLOEXEC is or-ed into the socket type, so the close-on-exec flag is set atomically at
    // creation.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }

  static std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    std::string_view line(data, size * count);
    // The blank line ends a header block; 1xx blocks are followed by the real one.
    if (line == "\r\n" || line == "\n") {
      long code = 0;
      // The code read here belongs to the block just ended. A 100 block's blank line is skipped;
      // the following 200 block's blank line delivers the head.
      curl_easy_getinfo(exchange->handle_, CURLINFO_RESPONSE_CODE, &code);
      // Returning 0, fewer bytes than given, makes curl abort the transfer.
      if (code >= 200 && !exchange->head_seen_ && !exchange->deliver_head()) return 0;
    }
    return size * count;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    std::size_t length = size * count;
    // Covers a body that arrives before any blank header line has delivered the head.
    if (!exchange->head_seen_ && !exchange->deliver_head()) return 0;
    exchange->body_bytes_ += length;
    // Counted before the chunk is passed on, so a chunk that crosses the limit is never delivered.
    // With a limit of 10 and chunks of 8 and 4, the second makes 12 and stops.
    if (exchange->request_.max_body_bytes && exchange->body_bytes_ > *exchange->request_.max_body_bytes) {
      exchange->stop(FailureKind::too_large, exchange->too_large_text());
      return 0;
    }
    if (!exchange->on_chunk_(std::string_view(data, length))) {
      exchange->stop(FailureKind::cancelled, "cancelled");
      return 0;
    }
    return length;
  }

  // Reports status and announced length once; false when the exchange must stop.
  bool deliver_head() {
    // Set first, so neither callback calls this again after a refusal.
    head_seen_ = true;
    long code = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    status_ = int(code);
    ResponseHead head{status_, std::nullopt};
    curl_off_t length = -1;
    // An unknown length, which curl reports as -1, leaves content_length empty.
    if (curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
      head.content_length = std::uint64_t(length);
    }
    // An announced length over the limit is refused before any of the body is read.
    if (head.content_length && request_.max_body_bytes && *head.content_length > *request_.max_body_bytes) {
      stop(FailureKind::too_large, too_large_text());
      return false;
    }
    if (!on_head_(head)) {
      stop(FailureKind::cancelled, "cancelled");
      return false;
    }
    return true;
  }

  // The callback then returns 0, which makes curl abort, and run returns this recorded failure.
  void stop(FailureKind kind, std::string text) { stopped_ = Failure{kind, std::move(text)}; }

  std::string too_large_text() const {
    return "response body larger than " + std::to_string(*request_.max_body_bytes) + " bytes";
  }

  const Request& request_;
  const OnHead& on_head_;
  const OnChunk& on_chunk_;
  CURL* handle_ = nullptr;
  bool head_seen_ = false;
  int status_ = 0;
  std::uint64_t body_bytes_ = 0;
  std::optional<Failure> stopped_;
};

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(Transport transport) : transport_(std::move(transport)) {}

  HttpResult<Response> get(const Request& request) override {
    Response response;
    // The status is kept from the head, and every chunk is appended to the one body.
    OnHead keep_status = [&response](const ResponseHead& head) {
      response.status = head.status;
      return true;
    };
    OnChunk collect = [&response](std::string_view bytes) {
      response.body.append(bytes);
      return true;
    };
    auto summary = Exchange(request, keep_status, collect).run(transport_);
    // On failure, whatever part of the body was collected is discarded.
    if (!summary) return fail(summary.error());
    response.status = summary.value().status;
    return response;
  }

  HttpResult<StreamSummary> get_stream(const Request& request, const OnHead& on_head,
                                       const OnChunk& on_chunk) override {
    return Exchange(request, on_head, on_chunk).run(transport_);
  }

 private:
  Transport transport_;
};

}  // namespace

// An empty Transport uses the default CA store and connects to the URL's own host.
std::unique_ptr<HttpClient> make_http_client() { return std::make_unique<CurlHttpClient>(Transport{}); }

#ifdef TAMREL_NET_TESTABLE
std::unique_ptr<HttpClient> make_http_client(TestTransport transport) {
  // The test build can point to its own CA file and a connect-to entry that redirects the
  // connection.
  return std::make_unique<CurlHttpClient>(Transport{std::move(transport.ca_file), std::move(transport.connect_to)});
}
#endif

}  // namespace TAMREL_NET_BUILD
}  // namespace tamrel::net
