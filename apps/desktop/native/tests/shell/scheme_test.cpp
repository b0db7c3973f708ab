/*
 * Checks answer_scheme_request, which maps a host and path on the app scheme to a status, body,
 * content type and optional content-security-policy, reading files through a PageSource. MapSource
 * keeps a few files in a map.
 */
#include "shell/scheme.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tamrel::shell {
namespace {

class MapSource : public PageSource {
 public:
  // std::less<> lets contains and find look up a string_view without building a std::string.
  std::map<std::string, std::string, std::less<>> files{
      {"/index.html", "<!doctype html>"},
      {"/assets/index-AbC123_-.js", "export {}"},
      {"/assets/index-AbC123_-.css", "body{}"},
      {"/assets/font-x.woff2", "wOF2"},
  };
  [[nodiscard]] bool contains(std::string_view path) const override { return files.contains(path); }
  [[nodiscard]] std::optional<std::string> get(std::string_view path) const override {
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
};

// The empty path, / and a page route such as /repairs/123 all get index.html. Assets get a type
// from their extension. A missing asset, a differently cased name and a file absent from the map
// get a plain-text 404. Only HTML answers carry the policy.
TEST(SchemeAnswer, ServesFilesWithTheirTypesAndThePolicyOnPages) {
  MapSource source;
  struct Case {
    const char* path;
    int status;
    const char* body;
    const char* type_prefix;
    bool csp;
  } cases[] = {
      {"/index.html", 200, "<!doctype html>", "text/html", true},
      {"/", 200, "<!doctype html>", "text/html", true},
      {"", 200, "<!doctype html>", "text/html", true},
      {"/repairs/123", 200, "<!doctype html>", "text/html", true},  // a route of the page
      {"/assets/index-AbC123_-.js", 200, "export {}", "text/javascript", false},
      {"/assets/index-AbC123_-.css", 200, "body{}", "text/css", false},
      {"/assets/font-x.woff2", 200, "wOF2", "font/woff2", false},
      {"/assets/missing.js", 404, "not found", "text/plain", false},
      {"/Index.html", 404, "not found", "text/plain", false},  // exact keys only
      {"/favicon.ico", 404, "not found", "text/plain", false},
  };
  for (const auto& c : cases) {
    // The policy text passed in is expected unchanged on HTML answers.
    auto answer = answer_scheme_request(source, "localhost", c.path, "default-src 'self'");
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.body, c.body) << c.path;
    EXPECT_TRUE(answer.content_type.starts_with(c.type_prefix)) << c.path << " " << answer.content_type;
    EXPECT_EQ(answer.csp.has_value(), c.csp) << c.path;
    if (c.csp) {
      EXPECT_EQ(*answer.csp, "default-src 'self'");
    }
  }
}

TEST(SchemeAnswer, OnlyTheAppHostIsServed) {
  MapSource source;
  // Only the exact host localhost is served. An empty host, another host and one that begins with
  // LOCALHOST all get 404.
  for (auto host : {"", "evil.example", "LOCALHOST.evil"}) {
    EXPECT_EQ(answer_scheme_request(source, host, "/index.html", "x").status, 404) << host;
  }
}

}  // namespace
}  // namespace tamrel::shell
