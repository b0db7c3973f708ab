/*
 * Implements the updater test helpers: temporary folders, file reading and writing, base64,
 * minisign keys and signatures made with the minisign tool, tar.gz packages written with
 * libarchive, and a loopback HTTPS server. TlsServer's constructor makes a CA and a server
 * certificate with the openssl tool and loads them into an OpenSSL context. It then binds a
 * kernel-chosen loopback port and starts a thread that answers one connection at a time. Replies
 * stored by set() and request heads recorded by answer() are shared with that thread under mutex_.
 * The destructor sets stopping_, which the thread sees within one 50 ms poll, and then joins it.
 */
#include "test_support.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace updater_test {

namespace {

// Turns a failed Result into an exception, so a folder error in TempDir's member initializer stops
// the test with the error text.
tamrel::posix::TempFolder made(tamrel::Result<tamrel::posix::TempFolder> folder) {
  if (!folder) throw std::runtime_error("cannot make a test folder: " + folder.error());
  return std::move(folder).value();
}

}  // namespace

TempDir::TempDir() : folder_(made(tamrel::posix::TempFolder::make(fs::temp_directory_path(), "updater-test"))) {}

// Hands the line to the shell with all output discarded. Any nonzero status counts as failure,
// including the shell failing to start.
bool run(const std::string& command_line) { return std::system((command_line + " >/dev/null 2>&1").c_str()) == 0; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// Padded base64: every 3 bytes become four 6-bit groups. For example, "M" (0x4D) gives n =
// 0x4D0000, whose top groups 19 and 16 give "TQ", and then "==".
std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // The condition i + 2 < size takes whole triples only. The one or two bytes left over go to the
  // padded tail below.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
  }
  if (std::size_t rest = bytes.size() - i) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

KeyPair make_key_pair(const fs::path& dir, const std::string& name) {
  // -W makes the secret key without a password. Paths are single-quoted for the shell.
  KeyPair pair{dir / (name + ".pub"), dir / (name + ".key"), {}, {}};
  if (!run("minisign -G -W -p '" + pair.public_file.string() + "' -s '" + pair.secret_file.string() + "'"))
    throw std::runtime_error("minisign -G failed");
  pair.public_text = read_file(pair.public_file);
  // configured is the whole two-line public key file in base64, the form the updater settings
  // take.
  pair.configured = base64(pair.public_text);
  return pair;
}

std::string sign(const KeyPair& key, const fs::path& file, const std::string& trusted_comment, bool legacy) {
  fs::path sig = file.string() + ".minisig";
  fs::remove(sig);
  // -l asks minisign for the legacy whole-file signature. -t sets the trusted comment, which the
  // signature also covers.
  if (!run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + key.secret_file.string() + "' -m '" +
           file.string() + "' -x '" + sig.string() + "' -t '" + trusted_comment + "'"))
    throw std::runtime_error("minisign -S failed");
  return read_file(sig);
}

void write_tar_gz(const fs::path& path, const std::vector<Entry>& entries) {
  archive* out = archive_write_new();
  archive_write_add_filter_gzip(out);
  archive_write_set_format_pax_restricted(out);
  if (archive_write_open_filename(out, path.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write archive");
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    // Only the permission bits are set here; the entry type comes from the switch.
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case Entry::file:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case Entry::folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case Entry::symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      // A hard link is written as a regular-file entry whose content names the path it links to,
      // and it carries no data.
      case Entry::hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case Entry::fifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    archive_write_header(out, entry);
    // Data follows only for non-empty regular files; folders, links and fifos carry none.
    if (e.kind == Entry::file && !e.content.empty()) archive_write_data(out, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(out);
  archive_write_free(out);
}

TlsServer::TlsServer(const fs::path& dir, std::string host) : host_(std::move(host)), ca_file_(dir / "ca.pem") {
  const std::string d = dir.string();
  // The extension file makes the certificate a non-CA server certificate that is valid for host_
  // and for 127.0.0.1.
  write_file(dir / "ext.cnf",
             "subjectAltName=DNS:" + host_ + ",IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
  // Three openssl steps: a self-signed P-256 CA, a key and request for host_, and that request
  // signed by the CA with ext.cnf's extensions. -nodes leaves the keys unencrypted, and && stops
  // at the first failed step.
  bool made = run("openssl req -x509 " + ec + "-keyout " + d + "/ca.key -out " + d +
                  "/ca.pem -days 2 -subj /CN=UpdaterTestCA -addext basicConstraints=critical,CA:TRUE"
                  " -addext keyUsage=critical,keyCertSign,cRLSign") &&
              run("openssl req " + ec + "-keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=" + host_) &&
              run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                  "/ca.key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/ext.cnf");
  if (!made) throw std::runtime_error("cannot make the test certificates");

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, (d + "/server.pem").c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, (d + "/server.key").c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("cannot set up TLS");
  ctx_ = ctx;

  // sin_port stays 0, so bind lets the kernel pick a free port, and getsockname reads it back.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(address.sin_port);
  // The thread starts last, once ctx_, listener_ and port_ are all set.
  thread_ = std::thread([this] { serve(); });
}

TlsServer::~TlsServer() {
  // The thread rechecks this flag at least every 50 ms, so the join waits for at most one poll
  // plus the connection being answered.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

void TlsServer::set(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::string TlsServer::connect_to() const { return host_ + ":443:127.0.0.1:" + std::to_string(port_); }

// Returns a copy taken under the lock, because the server thread may be appending at the same
// time.
std::vector<std::string> TlsServer::request_heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

void TlsServer::serve() {
  while (!stopping_) {
    pollfd wait{listener_, POLLIN, 0};
    // The 50 ms poll timeout lets stopping_ be rechecked even when no client connects.
    if (::poll(&wait, 1, 50) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A 5 second receive timeout keeps a silent client from holding the single-threaded loop for
    // good.
    timeval limit{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    answer(client);
    ::close(client);
  }
}

void TlsServer::answer(int client) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, client);
  if (SSL_accept(ssl) == 1) {
    std::string head;
    char buffer[4096];
    // Reads until the blank line that ends the head, stopping at 64 KiB or on a failed read.
    // Request bodies are not read.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    std::string path;
    // The path is the text between the first two spaces of the request line, so "GET /a.json
    // HTTP/1.1" gives "/a.json". With no space, the path stays empty and matches no reply.
    if (auto first_space = head.find(' '); first_space != std::string::npos)
      path = head.substr(first_space + 1, head.find(' ', first_space + 1) - first_space - 1);
    // Unknown paths get a 404 with a length, and their heads are still recorded.
    Reply reply{404, "not found", true};
    {
      std::lock_guard lock(mutex_);
      heads_.push_back(head);
      if (auto found = replies_.find(path); found != replies_.end()) reply = found->second;
    }
    // With Connection: close and no Content-Length, the client can only find the body's end when
    // the connection closes. This is what with_length = false tests.
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n";
    if (reply.with_length) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "\r\n" + reply.body;
    for (std::size_t sent = 0; sent < out.size();) {
      // Sends in pieces of at most 16 KiB and carries on after partial writes until everything is
      // sent or a write fails.
      int n = SSL_write(ssl, out.data() + sent, static_cast<int>(std::min<std::size_t>(out.size() - sent, 16384)));
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
}

}  // namespace updater_test
