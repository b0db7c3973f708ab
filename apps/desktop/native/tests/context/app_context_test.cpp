/*
 * Checks the built application context against fixed expectations: the content security policy
 * text and its per-page form, the window, package and icon constants, and the updater's endpoint
 * and the shape of its public key. The context is built once and cached in a function-local
 * static, so every test reads the same instance.
 */
#include "context/app_context.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

using tamrel::context::AppContext;
using tamrel::context::build_app_context;

namespace {

const AppContext& context() {
  // Built on first use only; if building fails, the failure is recorded in whichever test first
  // calls context().
  static const AppContext built = [] {
    auto result = build_app_context();
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return std::move(result).value();
  }();
  return built;
}

constexpr std::string_view kPolicy =
    "default-src 'self'; "
    "connect-src 'self' ipc: http://ipc.localhost ws://localhost:1420 http://127.0.0.1:8787 ws://127.0.0.1:8787 "
    "https://api.tamrel.app wss://api.tamrel.app https://*.supabase.co; "
    "style-src 'self' 'unsafe-inline'; font-src 'self' data:; img-src 'self' data:";

TEST(AppContext, PolicyTextIsExact) {
  EXPECT_EQ(context().csp, kPolicy);
  // page_csp appends a script-src of 'self' plus the asset table's script hash to the stored
  // policy.
  EXPECT_EQ(context().page_csp(),
            std::string(kPolicy) + "; script-src 'self' " + std::string(context().assets->script_hash()));

  AppContext without_assets;
  without_assets.csp = "default-src 'self'";
  // With no asset table, script-src carries only 'self'.
  EXPECT_EQ(without_assets.page_csp(), "default-src 'self'; script-src 'self'");
}

TEST(AppContext, ConfigurationConstants) {
  const auto& c = context();
  EXPECT_EQ(c.product_name, "Tamrel");
  EXPECT_EQ(c.version, TAMREL_VERSION);  // the one version, from package.json
  EXPECT_EQ(c.identifier, "app.tamrel.desktop");
  EXPECT_EQ(tamrel::context::app_identifier(), "app.tamrel.desktop");
  EXPECT_EQ(c.dev_url, "http://localhost:1420");

  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.url, "index.html");
  EXPECT_EQ(c.window.title, "Tamrel");
  EXPECT_EQ(c.window.width, 1280.0);
  EXPECT_EQ(c.window.height, 800.0);
  EXPECT_EQ(c.window.min_width, 960.0);
  EXPECT_EQ(c.window.min_height, 600.0);
  EXPECT_TRUE(c.window.resizable);

  EXPECT_EQ(c.package.name, "Tamrel");
  EXPECT_EQ(c.package.version, c.version);
  EXPECT_EQ(c.package.description, "Tamrel desktop");
  EXPECT_EQ(c.package.crate_name, "tamrel-desktop");
  EXPECT_EQ(c.bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                      "icons/icon.icns", "icons/icon.ico"}));
  // 4096 bytes is 32 × 32 pixels at four RGBA bytes each.
  EXPECT_EQ(c.icon_rgba.size(), 4096U);
  EXPECT_EQ(c.icon_width, 32);
  EXPECT_EQ(c.icon_height, 32);
  ASSERT_NE(c.assets, nullptr);
  EXPECT_TRUE(c.assets->contains("/index.html"));
}

TEST(AppContext, UpdaterSettings) {
  const auto& updater = context().updater;
  ASSERT_EQ(updater.endpoints.size(), 1U);
  EXPECT_TRUE(updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(updater.endpoints[0].ends_with("/desktop/latest.json"));

  // The key is the base64 of a two-line minisign public key file.
  ASSERT_EQ(updater.pubkey.size(), 152U);
  // The decoded form is never longer than the base64 text, so a buffer of that size suffices; it
  // is then trimmed to the decoded length.
  std::string file(updater.pubkey.size(), '\0');
  std::size_t length = 0;
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), updater.pubkey.data(),
                              updater.pubkey.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  file.resize(length);
  // The file's first line is the untrusted comment and the second holds the key.
  auto newline = file.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key"));
  auto key_line = file.substr(newline + 1);
  EXPECT_EQ(key_line.size(), 57U);  // 56 base64 characters + "\n": "Ed", key id, Ed25519 key
  EXPECT_TRUE(key_line.starts_with("RWQ"));
}

}  // namespace
