/*
 * Holds the compiled-in application data: AssetTable keeps the generated, brotli-compressed
 * front-end files behind an index sorted by path, looks them up by binary search and decompresses
 * one on each get(). generated_assets() builds that table once and shares it. build_app_context()
 * checks the generated constants, then copies them into an AppContext that points at the shared
 * asset table and the generated icon bytes. page_csp() joins the configured policy with the
 * build's script hash.
 */
#include "context/app_context.hpp"

#include "context/generated.hpp"
#include "context/url_scope.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <exception>
#include <numeric>
#include <regex>

namespace tamrel::context {

// ---- AssetTable -------------------------------------------------------------

AssetTable::AssetTable(std::span<const Entry> entries, std::string_view script_hash)
    : entries_(entries), by_path_(entries.size()), script_hash_(script_hash) {
  // Fills by_path_ with 0, 1, …, n-1 before sorting, so it starts as the identity order.
  std::iota(by_path_.begin(), by_path_.end(), 0U);
  // A stable sort keeps entries with the same path in their given order, so find() returns the
  // earliest of any duplicates.
  std::stable_sort(by_path_.begin(), by_path_.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return entries_[a].path < entries_[b].path; });
}

const AssetTable::Entry* AssetTable::find(std::string_view path) const {
  // lower_bound lands on the first index whose path is not less than the key; the check below
  // rejects a near miss.
  auto found = std::lower_bound(by_path_.begin(), by_path_.end(), path,
                                [&](std::uint32_t index, std::string_view key) { return entries_[index].path < key; });
  if (found == by_path_.end() || entries_[*found].path != path) return nullptr;
  return &entries_[*found];
}

bool AssetTable::contains(std::string_view path) const { return find(path) != nullptr; }

std::optional<std::string> AssetTable::get(std::string_view path) const {
  const Entry* entry = find(path);
  if (entry == nullptr) return std::nullopt;

  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return std::nullopt;
  // Without a size hint the buffer starts at four times the compressed size plus 64: 1,000
  // compressed bytes give 4,064.
  std::string out(entry->size > 0 ? entry->size : entry->brotli.size() * 4 + 64, '\0');
  std::size_t available_in = entry->brotli.size();
  const std::uint8_t* next_in = entry->brotli.data();
  std::size_t written = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    // Doubling only when the buffer is full: 4,064 grows to 8,128, then 16,256, until the decoder
    // stops asking for room.
    if (written == out.size()) out.resize(out.size() * 2);
    std::size_t available_out = out.size() - written;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
    // The decoder reports room left, not bytes written, so the total is recomputed from the buffer
    // size.
    written = out.size() - available_out;
  }
  BrotliDecoderDestroyInstance(decoder);
  // A stream that is cut short or corrupt is a build fault; serve nothing rather
  // than a truncated file.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  // Drops the unused tail of the last doubling.
  out.resize(written);
  return out;
}

std::string_view AssetTable::content_type(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view content_type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".json", "application/json"},
      {".ico", "image/x-icon"},
  };
  auto file_name = path.substr(path.rfind('/') + 1);  // npos + 1 == 0: the whole path
  // Only the last segment is searched, so "/v1.2/readme" has no extension; "/app.min.js" takes
  // ".js". The match is exact and case-sensitive, so ".HTML" falls through.
  auto dot = file_name.rfind('.');
  if (dot != std::string_view::npos) {
    auto extension = file_name.substr(dot);
    for (const auto& type : kTypes) {
      if (type.extension == extension) return type.content_type;
    }
  }
  return "application/octet-stream";
}

const AssetTable& generated_assets() {
  // Built on first call and kept for the program's life, so the pointer stored in AppContext never
  // dangles.
  static const AssetTable table(generated::kAssets, generated::kScriptHash);
  return table;
}

// ---- AppContext -------------------------------------------------------------

std::string AppContext::page_csp() const {
  // An empty csp still yields "; script-src 'self'", with the hash appended after a space when the
  // table has one.
  std::string policy = csp + "; script-src 'self'";
  if (assets != nullptr && !assets->script_hash().empty()) {
    policy += ' ';
    policy += assets->script_hash();
  }
  return policy;
}

namespace {

std::vector<std::string> to_strings(std::span<const std::string_view> items) { return {items.begin(), items.end()}; }

// The constants were checked by the generator; these checks only catch a build
// that mixed up its generated file.
Result<void> check_constants(const generated::Config& config) {
  // Accepts major.minor.patch with an optional pre-release; leading zeros ("01.2.3") and build
  // metadata ("+x") fail.
  static const std::regex kSemver(R"((0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z.-]+)?)");
  if (!std::regex_match(config.version.begin(), config.version.end(), kSemver)) {
    return make_error("the compiled-in version does not parse: " + std::string(config.version));
  }
  auto dev_url = normalise_url(config.dev_url);
  // The development URL must survive normalisation and stay plain http.
  if (!dev_url || !dev_url->starts_with("http://")) {
    return make_error("the compiled-in development URL does not parse: " + std::string(config.dev_url));
  }
  // 32 × 32 pixels × 4 bytes = 4,096 bytes.
  if (generated::kWindowIcon.size() != std::size_t{32} * 32 * 4)
    return make_error("the compiled-in window icon is not 32 x 32 RGBA");
  // 53 is "'sha256-" (8) plus 44 base64 characters of a SHA-256 digest plus the closing quote.
  if (generated::kScriptHash.size() != 53) return make_error("the compiled-in script hash is malformed");
  return {};
}

}  // namespace

Result<AppContext> build_app_context() {
  // Copying into std::string can throw; any exception becomes an error result instead of leaving
  // the process.
  try {
    const auto& config = generated::kConfig;
    // Checked before anything is copied, so no context is ever built from constants that failed.
    if (auto checked = check_constants(config); !checked) return make_error(checked.error());

    AppContext context;
    context.product_name = config.product_name;
    context.version = config.version;
    context.identifier = config.identifier;
    context.dev_url = config.dev_url;
    context.window = WindowConfig{std::string(config.window_label),
                                  std::string(config.window_url),
                                  std::string(config.window_title),
                                  config.width,
                                  config.height,
                                  config.min_width,
                                  config.min_height,
                                  config.resizable};
    context.csp = config.csp;
    context.bundle_icons = to_strings(config.bundle_icons);
    context.updater = UpdaterConfig{to_strings(config.updater_endpoints), std::string(config.updater_pubkey)};
    // A pointer to the shared table, not a copy; every context sees the same assets.
    context.assets = &generated_assets();
    context.package = PackageInfo{std::string(config.package_name), std::string(config.version),
                                  std::string(config.package_description), std::string(config.crate_name)};
    // The span points at generated storage and needs no owner.
    context.icon_rgba = generated::kWindowIcon;
    return context;
  } catch (const std::exception& e) {
    return make_error(std::string("building the application context failed: ") + e.what());
  }
}

}  // namespace tamrel::context
