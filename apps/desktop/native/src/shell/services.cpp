/*
 * Implements the shell's own services behind their small platform interfaces. Each handle()
 * returns false for a command it does not know. Otherwise it answers through reply exactly once,
 * argument errors included. The app, process and resources services keep a pointer taken from the
 * host in init(), which must run before handle() reads it. The opener refuses URLs outside its
 * scope and mailto: links that name an attachment.
 */
#include "shell/services.hpp"

#include "lib/args.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tamrel::shell {

namespace {

// Reads a text argument, or answers the argument error and gives nothing.
std::optional<std::string> text_arg(const ServiceCall& call, const char* key, const ServiceReply& reply) {
  // On failure the reply is used up here, so a caller that gets nothing back must return without
  // replying again.
  auto text = args::read_text(call.args, call.command, key);
  if (text) return std::move(text).value();
  reply(CommandResult::failure(text.error()));
  return std::nullopt;
}

// A query field's name with its percent escapes decoded, in lower case and without
// surrounding blanks (mail clients are lenient in reading it).
std::string decoded_lower(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An escape needs two hex digits after the '%'; otherwise the '%' is kept as is. '+' becomes a
    // space, and every byte is lowered, so "%41ttach" reads as "attach".
    if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      c = static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else if (c == '+') {
      c = ' ';
    }
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Trims only spaces and tabs; a name made only of blanks becomes empty.
  auto first = out.find_first_not_of(" \t");
  auto last = out.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

CommandResult from(const Result<void>& done) {
  return done ? CommandResult::success() : CommandResult::failure(done.error());
}

}  // namespace

std::string OpenerService::out_of_scope_text(std::string_view url) {
  std::string text = "Not allowed to open url ";
  return text.append(url);
}

bool OpenerService::mailto_names_attachment(std::string_view url) {
  // Each URL character is lowered and compared with the lower-case prefix, so "MAILTO:" matches
  // too.
  if (url.size() < 7 || !std::equal(url.begin(), url.begin() + 7, "mailto:", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      })) {
    return false;
  }
  auto query = url.find('?');
  if (query == std::string_view::npos) return false;
  std::string_view rest = url.substr(query + 1);
  while (!rest.empty()) {
    // Fields split at both '&' and ';'; a field without '=' is taken whole as its name. For
    // "mailto:a@b?subject=hi;%41ttach=/tmp/f" the second field's name decodes to "attach", so the
    // URL is refused.
    auto end = rest.find_first_of("&;");
    auto field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    auto name = decoded_lower(field.substr(0, field.find('=')));
    if (name == "attach" || name == "attachment") return true;
  }
  return false;
}

Result<void> OpenerService::open_in_scope(const std::string& url) {
  auto canonical = in_scope_(url);
  // Both the normalised URL and the one the page sent are checked, so an attachment named in
  // either refuses; the error quotes the page's URL.
  if (!canonical || mailto_names_attachment(*canonical) || mailto_names_attachment(url)) {
    return make_error(out_of_scope_text(url));
  }
  return opener_->open_uri(*canonical);
}

bool OpenerService::handle(const ServiceCall& call, ServiceReply reply) {
  if (call.command == "open_url") {
    auto url = text_arg(call, "url", reply);
    if (url) reply(from(open_in_scope(*url)));
    return true;
  }
  if (call.command == "reveal_item_in_dir") {
    auto paths = call.args.find("paths");
    std::vector<std::string> list;
    bool valid = paths != call.args.end() && paths->is_array() && !paths->empty();
    // A missing, non-array or empty "paths" loops over an empty array and stays invalid; any
    // non-string or empty entry refuses the whole list.
    for (const auto& path : valid ? *paths : nlohmann::json::array()) {
      if (!path.is_string() || path.get_ref<const std::string&>().empty())
        valid = false;
      else
        list.push_back(path.get<std::string>());
    }
    if (!valid) {
      reply(CommandResult::failure(args::error_text(call.command, "paths", "expected a list of paths")));
      return true;
    }
    reply(from(opener_->reveal(list)));
    return true;
  }
  return false;
}

Result<void> AppService::init(ServiceHost& host) {
  // handle() reads this pointer, so a call before init() would find it null.
  context_ = &host.context();
  return {};
}

bool AppService::handle(const ServiceCall& call, ServiceReply reply) {
  // The comma expression replies first and then returns true.
  if (call.command == "version") return reply(CommandResult::success(context_->version)), true;
  if (call.command == "name") return reply(CommandResult::success(context_->product_name)), true;
  if (call.command == "identifier") return reply(CommandResult::success(context_->identifier)), true;
  if (call.command == "shell_version") return reply(CommandResult::success(TAMREL_VERSION)), true;
  if (call.command == "supports_multiple_windows") return reply(CommandResult::success(false)), true;
  return false;
}

bool WebviewService::handle(const ServiceCall& call, ServiceReply reply) {
  if (call.command != "set_webview_zoom") return false;
  auto label = text_arg(call, "label", reply);
  if (!label) return true;
  auto value = call.args.find("value");
  // NaN, infinities, zero and negative values are refused before the zoom is set.
  if (value == call.args.end() || !value->is_number() || !std::isfinite(value->get<double>()) ||
      value->get<double>() <= 0) {
    reply(CommandResult::failure(args::error_text(call.command, "value", "expected a positive number")));
    return true;
  }
  reply(from(zoom_->set_zoom(*label, value->get<double>())));
  return true;
}

Result<void> ProcessService::init(ServiceHost& host) {
  host_ = &host;
  return {};
}

bool ProcessService::handle(const ServiceCall& call, ServiceReply reply) {
  if (call.command != "restart") return false;
  // The answer is given before the restart is requested, because request_restart ends the event
  // loop.
  reply(CommandResult::success());
  host_->request_restart();
  return true;
}

Result<void> ResourcesService::init(ServiceHost& host) {
  resources_ = &host.resources();
  return {};
}

bool ResourcesService::handle(const ServiceCall& call, ServiceReply reply) {
  if (call.command != "close") return false;
  auto rid = call.args.find("rid");
  // Only unsigned JSON integers up to UINT32_MAX pass; negatives, fractions and larger values fail
  // here, so the uint32 reads below cannot wrap.
  if (rid == call.args.end() || !rid->is_number_unsigned() || rid->get<std::uint64_t>() > UINT32_MAX) {
    reply(CommandResult::failure(args::error_text(call.command, "rid", "expected a resource id")));
    return true;
  }
  // An id already closed, or never handed out, answers that it is invalid.
  if (!resources_->close(rid->get<std::uint32_t>())) {
    reply(CommandResult::failure("resource id " + std::to_string(rid->get<std::uint32_t>()) + " is invalid"));
    return true;
  }
  reply(CommandResult::success());
  return true;
}

bool UpdaterPlaceholder::handle(const ServiceCall& call, ServiceReply reply) {
  (void)call;
  // Whatever command arrives is refused, and the call still counts as handled.
  reply(CommandResult::failure("updater not available"));
  return true;
}

}  // namespace tamrel::shell
