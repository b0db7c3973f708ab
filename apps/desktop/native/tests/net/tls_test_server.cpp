/*
 * Runs a loopback HTTPS server for tests. One process-wide test CA, a self-signed P-256
 * certificate written as PEM to a temporary file, signs a leaf certificate for each server naming
 * its host, localhost and 127.0.0.1. The constructor binds a free loopback port and starts an
 * acceptor thread; each accepted connection gets its own thread, which does the handshake, reads
 * the request head, records a SeenRequest under mutex_, asks the handler for a Reply, waits out
 * any delay and writes one HTTP/1.1 response with Connection: close. Clients reach the server
 * through ca_file() and connect_to(). The destructor sets stopping_, which ends the acceptor's
 * loop and cuts short any delay, then joins every thread.
 */
#include "tls_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tamrel::testing {

namespace {

// Deleters let unique_ptr free OpenSSL objects with their own free functions.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Ctx = std::unique_ptr<SSL_CTX, CtxFree>;

// Throws, so a failed set-up ends the test that built the server.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test TLS set-up failed: ") + what);
}

// The context names issuer and subject so that values such as "hash" and "keyid:always" can be
// worked out from their keys; the extension built here is freed after it is added.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for subject_key, signed by issuer_key (issuer null: self-signed).
Cert make_certificate(const std::string& common_name, EVP_PKEY* subject_key, X509* issuer, EVP_PKEY* issuer_key,
                      long serial, bool is_ca, const std::string& alt_names) {
  Cert cert(X509_new());
  check(cert != nullptr, "X509_new");
  // Version numbers count from zero, so 2 marks an X.509 v3 certificate, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from one hour back to two days ahead, so small clock differences do not fail
  // verification.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  // Without an issuer the certificate names itself as issuer, which makes it self-signed.
  X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
  X509_set_pubkey(cert.get(), subject_key);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  // The CA may only sign certificates; the leaf may only serve TLS, lists its names as subject
  // alternative names and points at the CA's key through the authority key identifier.
  if (is_ca) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert.get(), signer, NID_subject_alt_name, alt_names.c_str());
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  }
  // A self-signed certificate passes its own key as issuer_key.
  check(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "X509_sign");
  return cert;
}

// The process's test CA; its certificate lives in a temporary file until exit.
struct TestCa {
  // The key is made in the member initializer, so the constructor body can check it before using
  // it.
  Key key{EVP_EC_gen("P-256")};
  Cert cert;
  std::string file;

  TestCa() {
    check(key != nullptr, "CA key");
    cert = make_certificate("Tamrel Test CA", key.get(), nullptr, key.get(), 1, true, "");
    // mkstemp replaces the XXXXXX in pattern itself and creates a unique file, so pattern then
    // holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tamrel-test-ca-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    check(fd >= 0, "mkstemp");
    FILE* out = ::fdopen(fd, "w");
    check(out != nullptr && PEM_write_X509(out, cert.get()) == 1, "write CA");
    // Closing the stream also closes fd.
    std::fclose(out);
    file = pattern;
  }
  // Removes the PEM file when static objects are destroyed at exit.
  ~TestCa() { std::remove(file.c_str()); }

  // Made once, on first use, and shared by every server, so one CA file and one trust anchor serve
  // all of them.
  static TestCa& shared() {
    static TestCa ca;
    return ca;
  }
};

// Reads until the blank line that ends the head; gives up past 64 KiB, on a read error or when the
// peer closes. No body is read, and bytes after the blank line may already be in head.
bool read_request_head(SSL* ssl, std::string& head) {
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > 64 * 1024) return false;
    int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) return false;
    head.append(buffer, std::size_t(n));
  }
  return true;
}

// For "GET /path?q=1 HTTP/1.1" the method is up to the first space and the target lies between the
// first and second spaces; header lines run until the empty line, lines without a colon are
// skipped and leading blanks are trimmed from values.
SeenRequest parse_request(const std::string& head) {
  SeenRequest request;
  std::size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  std::size_t space1 = first.find(' ');
  std::size_t space2 = first.find(' ', space1 + 1);
  request.method = first.substr(0, space1);
  request.target = first.substr(space1 + 1, space2 - space1 - 1);
  std::size_t pos = line_end + 2;
  while (pos < head.size()) {
    std::size_t end = head.find("\r\n", pos);
    if (end == pos || end == std::string::npos) break;
    std::string line = head.substr(pos, end - pos);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      request.headers.emplace_back(line.substr(0, colon), value);
    }
    pos = end + 2;
  }
  return request;
}

// Reason phrases for the statuses the tests use; any other status gets a generic word.
const char* reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Sends at most 16384 bytes per call and stops quietly on failure.
void write_all(SSL* ssl, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    int n = SSL_write(ssl, data.data() + sent, int(std::min<std::size_t>(data.size() - sent, 16384)));
    if (n <= 0) return;  // the client went away
    sent += std::size_t(n);
  }
}

}  // namespace

// Names match without regard to case, so header("accept") finds "Accept"; the first match wins.
std::optional<std::string> SeenRequest::header(const std::string& name) const {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
  };
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(name)) return value;
  }
  return std::nullopt;
}

// Key, certificate and context owned together behind one pointer.
struct TlsTestServer::Tls {
  Key key{EVP_EC_gen("P-256")};
  Cert cert;
  Ctx ctx{SSL_CTX_new(TLS_server_method())};
};

TlsTestServer::TlsTestServer(std::string host, Handler handler)
    : host_(std::move(host)), handler_(std::move(handler)), tls_(std::make_unique<Tls>()) {
  std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test binary
  TestCa& ca = TestCa::shared();
  check(tls_->key != nullptr && tls_->ctx != nullptr, "server key");
  // Serial 2, signed by the shared CA; the alternative names cover the host, localhost and
  // 127.0.0.1.
  tls_->cert = make_certificate(host_, tls_->key.get(), ca.cert.get(), ca.key.get(), 2, false,
                                "DNS:" + host_ + ",DNS:localhost,IP:127.0.0.1");
  check(SSL_CTX_use_certificate(tls_->ctx.get(), tls_->cert.get()) == 1, "use certificate");
  check(SSL_CTX_use_PrivateKey(tls_->ctx.get(), tls_->key.get()) == 1, "use key");

  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  check(listen_fd_ >= 0, "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname then reads back into port_.
  address.sin_port = 0;
  check(::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
  check(::listen(listen_fd_, 64) == 0, "listen");
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, once the socket and the certificate are ready for the thread to use.
  acceptor_ = std::thread([this] { accept_loop(); });
}

// stopping_ is set under the lock before notifying, so no waiter misses it; the acceptor is joined
// first so that connections_ stops growing before it is walked.
TlsTestServer::~TlsTestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  acceptor_.join();
  for (auto& connection : connections_) connection.join();
  ::close(listen_fd_);
}

const std::string& TlsTestServer::ca_file() const { return TestCa::shared().file; }

std::string TlsTestServer::connect_to() const { return host_ + ":443:127.0.0.1:" + std::to_string(port_); }

// Returns a copy under the lock, so callers can read while connection threads are still adding.
std::vector<SeenRequest> TlsTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TlsTestServer::accept_loop() {
  // stopping_ is checked every round, and the 50 ms poll limits how long the destructor waits for
  // this thread.
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd waiting{listen_fd_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

// Returns early once stopping_ is set, so destroying the server ends a long delay at once.
void TlsTestServer::wait_or_stop(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

void TlsTestServer::serve(int fd) {
  timeval limit{5, 0};  // a silent client cannot hold the server past the test
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  SSL* ssl = SSL_new(tls_->ctx.get());
  SSL_set_fd(ssl, fd);
  std::string head;
  // A request is recorded only after a finished handshake and a full head, so a client that
  // refused the certificate leaves no record.
  if (SSL_accept(ssl) == 1 && read_request_head(ssl, head)) {
    SeenRequest request = parse_request(head);
    {
      std::lock_guard lock(mutex_);
      // Recorded before the handler and the delay, so requests() shows it while the reply is still
      // pending.
      requests_.push_back(request);
    }
    Reply reply = handler_(request);
    // After the delay the client may already have given up; write_all then stops at the first
    // failed write.
    if (reply.delay.count() > 0) wait_or_stop(reply.delay);
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_of(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    if (reply.send_length) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    // With no Content-Length the body ends when the connection closes, which follows the shutdown
    // below.
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    write_all(ssl, out);
    SSL_shutdown(ssl);
  }
  // Empties this thread's OpenSSL error queue, so errors from this connection do not linger.
  ERR_clear_error();
  SSL_free(ssl);
  ::close(fd);
}

}  // namespace tamrel::testing
