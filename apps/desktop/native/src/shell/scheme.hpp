#pragma once
// What the shell:// scheme answers for a path, free of WebKit.

#include "context/app_context.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tamrel::shell {

// Where the scheme's files come from: the compiled-in asset table, or a folder
// in the test host.
class PageSource {
 public:
  virtual ~PageSource() = default;
  [[nodiscard]] virtual bool contains(std::string_view path) const = 0;
  [[nodiscard]] virtual std::optional<std::string> get(std::string_view path) const = 0;
};

class AssetTableSource : public PageSource {
 public:
  explicit AssetTableSource(const context::AssetTable& table) : table_(table) {}
  [[nodiscard]] bool contains(std::string_view path) const override { return table_.contains(path); }
  [[nodiscard]] std::optional<std::string> get(std::string_view path) const override { return table_.get(path); }

 private:
  const context::AssetTable& table_;
};

struct SchemeAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::optional<std::string> csp;  // the Content-Security-Policy header of pages
};

// "/" and paths without an extension that are not files answer the page
// (the front end routes inside it); other unknown paths are 404.
SchemeAnswer answer_scheme_request(const PageSource& source, std::string_view host, std::string_view path,
                                   std::string_view page_csp);

}  // namespace tamrel::shell
