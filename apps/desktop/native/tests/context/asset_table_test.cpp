/*
 * Checks the generated asset table against the built front end on disk and against hand-built
 * tables: every dist file served byte for byte under its slash-prefixed path, script_hash equal to
 * the SHA-256 of the entry script the page loads, only exact keys found, corrupt or truncated
 * compressed entries refused, and content types chosen by extension. The helpers read the dist
 * folder, form a policy hash source with libsodium and Brotli-compress text for hand-built
 * entries.
 */
#include "context/app_context.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <brotli/encode.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using tamrel::context::AssetTable;
using tamrel::context::generated_assets;

namespace {

// Every file of the built front end, keyed the way the page requests it.
std::map<std::string, std::string> read_dist() {
  std::map<std::string, std::string> files;
  const fs::path dist = TAMREL_TEST_DIST_DIR;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Keys use forward slashes with a leading "/", e.g. dist/assets/a.js becomes "/assets/a.js".
    files["/" + item.path().lexically_relative(dist).generic_string()] = bytes.str();
  }
  return files;
}

std::string sha256_policy_source(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The length includes the terminating NUL; a 32-byte digest gives 44 base64 characters, and with
  // "'sha256-" and the closing quote the result is 53 characters.
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + base64 + "'";
}

std::vector<std::uint8_t> compress(std::string_view text) {
  // The 16 extra bytes are slack; size goes in as the buffer length and comes back as the
  // compressed length.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

}  // namespace

TEST(AssetTable, ServesEveryBuiltFileByteForByte) {
  const auto dist = read_dist();
  const auto& table = generated_assets();
  ASSERT_TRUE(dist.contains("/index.html"));
  // Equal counts mean the table holds nothing beyond the dist files.
  EXPECT_EQ(table.entries().size(), dist.size());
  for (const auto& [key, bytes] : dist) {
    auto served = table.get(key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_EQ(*served, bytes) << key;
  }
}

TEST(AssetTable, ScriptHashIsTheSha256OfTheServedScript) {
  ASSERT_EQ(sodium_init() >= 0, true);
  const auto& table = generated_assets();
  // The entry script is the one the page loads; the others are chunks it imports.
  auto page = table.get("/index.html");
  ASSERT_TRUE(page.has_value());
  auto src = page->find("src=\"/assets/");
  ASSERT_NE(src, std::string::npos) << *page;
  // Skipping 5 characters passes `src="`, leaving the path that starts "/assets/" up to the
  // closing quote.
  auto entry = page->substr(src + 5, page->find('"', src + 5) - src - 5);
  auto served = table.get(entry);
  ASSERT_TRUE(served.has_value());
  // The hash is over the served, decompressed bytes.
  EXPECT_EQ(table.script_hash(), sha256_policy_source(*served));
  EXPECT_EQ(table.script_hash().size(), 53U);
}

TEST(AssetTable, LookupIsExact) {
  const auto& table = generated_assets();
  std::string script;
  for (const auto& entry : table.entries()) {
    // The last .js entry found is used.
    if (entry.path.ends_with(".js")) script = entry.path;
  }
  std::string script_upper = script;
  for (auto& c : script_upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    std::string key;
    bool found;
  };
  const Case cases[] = {
      {"/index.html", true},
      {script, true},
      {"/INDEX.HTML", false},
      {"/Index.html", false},
      {"index.html", false},
      {"//index.html", false},
      {"/index.html/", false},
      {"/index.htm", false},
      {"/index.html ", false},
      {"", false},
      {"/", false},
      {script_upper, false},
      {script.substr(1), false},
      {"/assets", false},
      {"/assets/", false},
      {std::string("/index.html\0", 12), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.contains(c.key), c.found) << '"' << c.key << '"';
    EXPECT_EQ(table.get(c.key).has_value(), c.found) << '"' << c.key << '"';
  }
}

TEST(AssetTable, HandBuiltTableInAnyOrderAndACorruptStream) {
  const auto page = compress("<p>merhaba</p>");
  const auto style = compress("body{}");
  const std::vector<std::uint8_t> broken = {0x1b, 0xff, 0x00};
  std::vector<std::uint8_t> cut = page;
  cut.resize(cut.size() / 2);
  const AssetTable::Entry entries[] = {
      {"/z.css", style, 0}, {"/index.html", page, 14}, {"/broken.js", broken, 100}, {"/cut.html", cut, 0}};
  const AssetTable table(entries, "'sha256-x'");

  EXPECT_EQ(table.get("/index.html"), "<p>merhaba</p>");
  EXPECT_EQ(table.get("/z.css"), "body{}");  // no size hint: the output grows as needed
  EXPECT_FALSE(table.get("/broken.js").has_value());
  // cut is the first half of a valid stream, so get returns nothing rather than partial output.
  EXPECT_FALSE(table.get("/cut.html").has_value());  // never a truncated file
  EXPECT_FALSE(table.get("/missing").has_value());
}

TEST(AssetTable, ContentTypeByExtension) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-Ab_9-x.js", "text/javascript"},
      {"/assets/style-x.css", "text/css"},
      {"/assets/f.woff2", "font/woff2"},
      {"/assets/f.woff", "font/woff"},
      {"/logo.svg", "image/svg+xml"},
      {"/a.png", "image/png"},
      {"/m.json", "application/json"},
      {"/favicon.ico", "image/x-icon"},
      {"/data.bin", "application/octet-stream"},
      {"/no-extension", "application/octet-stream"},
      {"/assets.js/file", "application/octet-stream"},  // a dot in a folder is no extension
      {"/a.html.gz", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  // Only the extension of the last path segment counts, and only the final one: "/a.html.gz" is
  // read as .gz, which is unknown.
  for (const auto& [path, type] : cases) EXPECT_EQ(AssetTable::content_type(path), type) << path;
}
