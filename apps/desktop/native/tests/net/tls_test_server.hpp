#pragma once
// A small HTTPS server on 127.0.0.1 for tests, with a throw-away CA made at run
// time: nothing secret is stored in the repository, and only the CA's public
// certificate is written to disk (for the client to trust).
//
// Each connection is served on a thread of its own and answered by the handler,
// once, with "Connection: close". Stopping (the destructor) cuts short any delay.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tamrel::testing {

struct SeenRequest {
  std::string method;
  std::string target;  // path and query
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the named header (case-insensitive), if present.
  [[nodiscard]] std::optional<std::string> header(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool send_length = true;             // false: no Content-Length; the body ends with the connection
  std::chrono::milliseconds delay{0};  // wait this long before answering
};

class TlsTestServer {
 public:
  using Handler = std::function<Reply(const SeenRequest&)>;

  // Serves a certificate for host (and localhost, 127.0.0.1) signed by the test CA.
  TlsTestServer(std::string host, Handler handler);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  // The PEM file of the CA that signed the server's certificate.
  [[nodiscard]] const std::string& ca_file() const;
  // "HOST:443:127.0.0.1:PORT", to reach this server under host's https address.
  [[nodiscard]] std::string connect_to() const;
  [[nodiscard]] std::vector<SeenRequest> requests() const;

 private:
  struct Tls;
  void accept_loop();
  void serve(int fd);
  void wait_or_stop(std::chrono::milliseconds delay);

  std::string host_;
  Handler handler_;
  std::unique_ptr<Tls> tls_;
  int listen_fd_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<SeenRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace tamrel::testing
