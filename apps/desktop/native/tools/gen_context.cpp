// tamrel-gen-context: writes the application context's constants as C++ at build time.
//
//   tamrel-gen-context SHELL_JSON CAPABILITY_JSON PERMISSION_SETS_JSON DIST_DIR OUT_DIR
//
// writes OUT_DIR/generated_config.cpp and OUT_DIR/generated_assets.cpp.
//
// Reads the shell configuration (hosts, window, policy, updater, package), resolves
// the capability's permission identifiers into the command table, and packs every
// file of the built front end brotli-compressed (quality 11) with the script hash.
// Any inconsistency stops the build with a message naming the file at fault.

#include "context/url_scope.hpp"

#include <brotli/encode.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Json read_json(const fs::path& path) {
  try {
    return Json::parse(read_file(path));
  } catch (const Json::exception& e) {
    throw BuildError(path.string() + ": " + e.what());
  }
}

// "{api}" → the host named "api" in shell.json; an unknown name is a typo.
std::string expand_hosts(std::string text, const std::map<std::string, std::string>& hosts, const std::string& where) {
  std::size_t open = 0;
  while ((open = text.find('{', open)) != std::string::npos) {
    auto close = text.find('}', open);
    if (close == std::string::npos) throw BuildError(where + ": unclosed '{' in \"" + text + "\"");
    auto name = text.substr(open + 1, close - open - 1);
    auto host = hosts.find(name);
    if (host == hosts.end()) throw BuildError(where + ": unknown host \"" + name + "\"");
    text.replace(open, close - open + 1, host->second);
    open += host->second.size();
  }
  return text;
}

// ---- C++ output -------------------------------------------------------------

std::string cpp_string(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\' || c == '?') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      static constexpr char kOctal[] = "01234567";
      out += '\\';
      out += kOctal[(c >> 6) & 7];
      out += kOctal[(c >> 3) & 7];
      out += kOctal[c & 7];
    }
  }
  return out + "\"";
}

// A byte array as a string literal cut into lines (a literal compiles far faster
// than a list of numbers).
void write_bytes(std::ostream& out, const std::string& name, std::string_view bytes) {
  out << "const unsigned char " << name << "[] =";
  if (bytes.empty()) out << " \"\"";
  for (std::size_t at = 0; at < bytes.size(); at += 96) out << "\n    " << cpp_string(bytes.substr(at, 96));
  out << ";\n";
}

// A list of texts as "NAMEItems[]"; spans over it are written where needed, with the
// real count (the array itself cannot be empty).
void write_items(std::ostream& out, const std::string& name, const std::vector<std::string>& items) {
  out << "const std::string_view " << name << "Items[] = {";
  for (const auto& item : items) out << "\n    " << cpp_string(item) << ",";
  if (items.empty()) out << "\"\"";
  out << "\n};\n";
}

std::string span_of(const std::string& name, std::size_t count) {
  return "{" + name + "Items, " + std::to_string(count) + "}";
}

// ---- Configuration ----------------------------------------------------------

struct Config {
  std::map<std::string, std::string> hosts;
  Json shell;
  std::string version;
  std::string csp;
  std::vector<std::string> endpoints;
  std::string icon_rgba;
};

std::string compose_csp(const Json& directives, const std::map<std::string, std::string>& hosts) {
  std::string policy;
  for (const auto& [directive, sources] : directives.items()) {
    std::istringstream words(expand_hosts(sources.get<std::string>(), hosts, "shell.json csp"));
    std::string line = directive, word;
    while (words >> word) line += " " + word;
    policy += (policy.empty() ? "" : "; ") + line;
  }
  return policy;
}

void check_pubkey(const std::string& base64) {
  std::string decoded(base64.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), base64.c_str(), base64.size(),
                        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    throw BuildError("shell.json: the updater pubkey is not base64");
  }
  decoded.resize(length);
  if (!decoded.starts_with("untrusted comment:") || std::count(decoded.begin(), decoded.end(), '\n') < 1) {
    throw BuildError("shell.json: the updater pubkey is not a two-line minisign public key file");
  }
}

Config read_config(const fs::path& shell_path) {
  Config config;
  config.shell = read_json(shell_path);
  const auto& shell = config.shell;
  for (const auto& [role, host] : shell.at("hosts").items()) config.hosts[role] = host.get<std::string>();

  // "version" names the package.json that holds the one version of the application.
  auto package_json = read_json(shell_path.parent_path() / shell.at("version").get<std::string>());
  config.version = package_json.at("version").get<std::string>();

  config.csp = compose_csp(shell.at("app").at("security").at("csp"), config.hosts);
  const auto& updater = shell.at("plugins").at("updater");
  for (const auto& endpoint : updater.at("endpoints")) {
    auto url = expand_hosts(endpoint.get<std::string>(), config.hosts, "shell.json updater endpoint");
    if (!url.starts_with("https://")) throw BuildError("shell.json: updater endpoints must be https: " + url);
    config.endpoints.push_back(url);
  }
  check_pubkey(updater.at("pubkey").get<std::string>());

  config.icon_rgba = read_file(shell_path.parent_path() / shell.at("windowIcon").get<std::string>());
  if (config.icon_rgba.size() != 32 * 32 * 4) throw BuildError("the window icon must be 32 x 32 RGBA (4,096 bytes)");
  return config;
}

// ---- Permissions --------------------------------------------------------------

struct Permissions {
  std::vector<std::string> commands;  // sorted
  std::vector<std::string> windows;
  std::vector<std::string> url_scope;
};

Permissions resolve_permissions(const Json& capability, const Json& permission_sets,
                                const std::map<std::string, std::string>& hosts, const std::string& main_window) {
  if (capability.contains("remote")) throw BuildError("capability: remote pages may not call shell services");
  Permissions resolved;
  for (const auto& window : capability.at("windows")) resolved.windows.push_back(window.get<std::string>());
  if (std::find(resolved.windows.begin(), resolved.windows.end(), main_window) == resolved.windows.end()) {
    throw BuildError("capability: does not name the window \"" + main_window + "\"");
  }

  std::set<std::string> commands;
  const auto& sets = permission_sets.at("sets");
  const auto& scoped = permission_sets.at("scoped");
  for (const auto& permission : capability.at("permissions")) {
    bool is_object = permission.is_object();
    auto identifier = (is_object ? permission.at("identifier") : permission).get<std::string>();
    if (!sets.contains(identifier)) throw BuildError("capability: unknown permission \"" + identifier + "\"");
    for (const auto& [service, names] : sets.at(identifier).items()) {
      for (const auto& name : names) commands.insert("plugin:" + service + "|" + name.get<std::string>());
    }
    if (!is_object || !permission.contains("allow")) continue;
    if (!scoped.contains(identifier)) throw BuildError("capability: \"" + identifier + "\" takes no scope");
    auto key = scoped.at(identifier).get<std::string>();
    for (const auto& entry : permission.at("allow")) {
      auto pattern = expand_hosts(entry.at(key).get<std::string>(), hosts, "capability scope");
      // Patterns are matched against canonical URLs, so they must be canonical themselves.
      auto canonical = tamrel::context::normalise_url(pattern);
      if (!canonical || *canonical != pattern) throw BuildError("capability: scope pattern not canonical: " + pattern);
      resolved.url_scope.push_back(pattern);
    }
  }
  resolved.commands.assign(commands.begin(), commands.end());
  return resolved;
}

// ---- Assets -------------------------------------------------------------------

struct Asset {
  std::string key;
  std::string compressed;
  std::size_t size;
};

std::string brotli(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64, '\0');
  std::size_t length = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &length,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw BuildError("brotli compression failed");
  }
  out.resize(length);
  return out;
}

std::string script_hash(const std::string& script) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script.data()), script.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + base64 + "'";
}

// The entry script is the one index.html loads; the other scripts are chunks it
// imports on demand, allowed by the policy's 'self'.
std::string entry_script_key(const std::string& index_html) {
  static const std::regex tag(R"re(<script[^>]*\bsrc=["']?([^"' >]+\.js))re");
  std::smatch found;
  if (!std::regex_search(index_html, found, tag)) throw BuildError("index.html loads no script");
  std::string src = found[1].str();
  return src.starts_with("/") ? src : "/" + src;
}

std::vector<Asset> pack_assets(const fs::path& dist, std::string& hash) {
  if (!fs::is_regular_file(dist / "index.html")) {
    throw BuildError((dist / "index.html").string() +
                     " is missing: run the page build first (cd apps/desktop && npx vite build)");
  }
  const auto entry = entry_script_key(read_file(dist / "index.html"));
  std::vector<Asset> assets;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    std::string key = "/";  // appended: GCC 12 at -O3 misreads "/" + text (-Wrestrict)
    key += item.path().lexically_relative(dist).generic_string();
    auto bytes = read_file(item.path());
    if (key == entry) hash = script_hash(bytes);
    assets.push_back({key, brotli(bytes), bytes.size()});
  }
  if (hash.empty()) throw BuildError(dist.string() + ": the entry script " + entry + " is missing");
  std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });
  return assets;
}

// ---- Output -------------------------------------------------------------------

std::string number(double value) {
  std::ostringstream text;
  text << value;
  auto out = text.str();
  return out.find_first_of(".e") == std::string::npos ? out + ".0" : out;
}

const char kHeader[] =
    "// Generated by tamrel-gen-context from shell.json, the capability file and the built\n"
    "// front end. Do not edit: change the sources and rebuild.\n"
    "#include \"context/generated.hpp\"\n\n"
    "namespace tamrel::context::generated {\nnamespace {\n";

// The front end's files and the script hash.
void write_assets(std::ostream& out, const std::vector<Asset>& assets, const std::string& hash) {
  out << kHeader;
  for (std::size_t i = 0; i < assets.size(); ++i) write_bytes(out, "kAsset" + std::to_string(i), assets[i].compressed);
  out << "const AssetTable::Entry kAssetItems[] = {\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "    {" << cpp_string(assets[i].key) << ", {kAsset" << i << ", " << assets[i].compressed.size() << "}, "
        << assets[i].size << "},\n";
  }
  out << "};\n}  // namespace\n\n";
  out << "const std::span<const AssetTable::Entry> kAssets(kAssetItems, " << assets.size() << ");\n";
  out << "const std::string_view kScriptHash = " << cpp_string(hash) << ";\n\n";
  out << "}  // namespace tamrel::context::generated\n";
}

// Everything else: small, and kept apart so that code needing only a constant
// (the identifier) does not link the whole front end.
void write_config(std::ostream& out, const Config& config, const Permissions& permissions) {
  const auto& shell = config.shell;
  const auto& window = shell.at("app").at("windows").at(0);
  const auto& package = shell.at("package");
  std::vector<std::string> icons;
  for (const auto& icon : shell.at("bundle").at("icon")) icons.push_back(icon.get<std::string>());
  auto str = [](const Json& value) { return cpp_string(value.get<std::string>()); };

  out << kHeader;
  write_bytes(out, "kIconBytes", config.icon_rgba);
  write_items(out, "kGrantedCommands", permissions.commands);
  write_items(out, "kGrantedWindows", permissions.windows);
  write_items(out, "kOpenUrlScope", permissions.url_scope);
  write_items(out, "kUpdaterEndpoints", config.endpoints);
  write_items(out, "kBundleIcons", icons);
  out << "}  // namespace\n\n";

  out << "const std::span<const std::uint8_t> kWindowIcon(kIconBytes, " << config.icon_rgba.size() << ");\n";
  out << "const std::span<const std::string_view> kGrantedCommands"
      << span_of("kGrantedCommands", permissions.commands.size()) << ";\n";
  out << "const std::span<const std::string_view> kGrantedWindows"
      << span_of("kGrantedWindows", permissions.windows.size()) << ";\n";
  out << "const std::span<const std::string_view> kOpenUrlScope"
      << span_of("kOpenUrlScope", permissions.url_scope.size()) << ";\n\n";

  out << "const Config kConfig = {\n"
      << "    " << str(shell.at("productName")) << ",\n"
      << "    " << cpp_string(config.version) << ",\n"
      << "    " << str(shell.at("identifier")) << ",\n"
      << "    " << str(shell.at("build").at("devUrl")) << ",\n"
      << "    " << str(window.at("label")) << ",\n"
      << "    " << str(window.at("url")) << ",\n"
      << "    " << str(window.at("title")) << ",\n"
      << "    " << number(window.at("width").get<double>()) << ", " << number(window.at("height").get<double>()) << ", "
      << number(window.at("minWidth").get<double>()) << ", " << number(window.at("minHeight").get<double>()) << ",\n"
      << "    " << (window.at("resizable").get<bool>() ? "true" : "false") << ",\n"
      << "    " << cpp_string(config.csp) << ",\n"
      << "    " << span_of("kUpdaterEndpoints", config.endpoints.size()) << ",\n"
      << "    " << str(shell.at("plugins").at("updater").at("pubkey")) << ",\n"
      << "    " << span_of("kBundleIcons", icons.size()) << ",\n"
      << "    " << str(package.at("name")) << ",\n"
      << "    " << str(package.at("description")) << ",\n"
      << "    " << str(package.at("crateName")) << ",\n"
      << "};\n\n}  // namespace tamrel::context::generated\n";
}

// Written beside and renamed into place, so a failed run leaves no half file.
template <class Writer>
void write_file(const fs::path& path, Writer&& write) {
  auto temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw BuildError("cannot write " + temporary.string());
    write(out);
    if (!out.flush()) throw BuildError("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

int generate(const fs::path& shell_path, const fs::path& capability_path, const fs::path& sets_path,
             const fs::path& dist, const fs::path& out_dir) {
  auto config = read_config(shell_path);
  auto main_window = config.shell.at("app").at("windows").at(0).at("label").get<std::string>();
  auto permissions = resolve_permissions(read_json(capability_path), read_json(sets_path), config.hosts, main_window);
  std::string hash;
  auto assets = pack_assets(dist, hash);

  write_file(out_dir / "generated_config.cpp", [&](std::ostream& out) { write_config(out, config, permissions); });
  write_file(out_dir / "generated_assets.cpp", [&](std::ostream& out) { write_assets(out, assets, hash); });
  std::cout << "tamrel-gen-context: " << assets.size() << " assets, " << permissions.commands.size()
            << " commands for window " << main_window << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: tamrel-gen-context SHELL_JSON CAPABILITY_JSON PERMISSION_SETS_JSON DIST_DIR OUT_DIR\n";
    return 2;
  }
  if (sodium_init() < 0) {
    std::cerr << "tamrel-gen-context: libsodium failed to start\n";
    return 1;
  }
  try {
    return generate(argv[1], argv[2], argv[3], argv[4], argv[5]);
  } catch (const Json::exception& e) {
    std::cerr << "tamrel-gen-context: shell.json, package.json or the capability file lacks a value or has "
                 "the wrong kind of value: "
              << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "tamrel-gen-context: " << e.what() << "\n";
    return 1;
  }
}
