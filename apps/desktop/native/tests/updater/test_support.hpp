#pragma once
// Fixtures of the updater tests: temporary folders, minisign keys and signatures
// made with the minisign tool, tar.gz packages built entry by entry, and an HTTPS
// server on loopback with a test CA made with the openssl tool.

#include "lib/posix.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updater_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir();
  [[nodiscard]] const fs::path& path() const { return folder_.path(); }
  fs::path operator/(const std::string& name) const { return path() / name; }

 private:
  tamrel::posix::TempFolder folder_;
};

// Runs a command line (test inputs only); true on exit status 0.
bool run(const std::string& command_line);
std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& content);
std::string base64(const std::string& bytes);

// A minisign key pair without a password.
struct KeyPair {
  fs::path public_file;
  fs::path secret_file;
  std::string public_text;  // the two-line key file
  std::string configured;   // the key file base64-encoded, as the configuration holds it
};
KeyPair make_key_pair(const fs::path& dir, const std::string& name);
// The .minisig file's text for `file`; legacy = the whole-file "Ed" form.
std::string sign(const KeyPair& key, const fs::path& file, const std::string& trusted_comment = "timestamp:1 file:pkg",
                 bool legacy = false);

// One entry of a test package.
struct Entry {
  enum Kind { file, folder, symlink, hardlink, fifo } kind = file;
  std::string path;
  std::string content;  // file content, or the link's target
  unsigned mode = 0644;
};
void write_tar_gz(const fs::path& archive, const std::vector<Entry>& entries);

// An HTTPS server on 127.0.0.1 answering fixed replies by path, one connection at a time.
class TlsServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    bool with_length = true;  // false: no Content-Length, the body ends with the connection
  };

  // Creates a CA and a certificate for `host` and 127.0.0.1 in dir.
  TlsServer(const fs::path& dir, std::string host);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  void set(const std::string& path, Reply reply);
  [[nodiscard]] std::string url(const std::string& path) const { return "https://" + host_ + path; }
  [[nodiscard]] std::string connect_to() const;
  [[nodiscard]] const fs::path& ca_file() const { return ca_file_; }
  [[nodiscard]] std::vector<std::string> request_heads() const;

 private:
  void serve();
  void answer(int client);

  std::string host_;
  fs::path ca_file_;
  void* ctx_ = nullptr;  // SSL_CTX
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace updater_test
