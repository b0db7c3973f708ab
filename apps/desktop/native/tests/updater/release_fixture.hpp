/*
 * Builds, for each updater test, a TLS server for the name updates.test, a release key pair and an
 * installation folder holding an old program. Tests then build a package with make_package, sign
 * it with sign_release and serve it with publish. They create the updater through make_updater,
 * whose settings, HTTP client and installer all point at that server and folder. untouched and
 * installed read the installed program back to tell whether an update took effect.
 */
#pragma once
// An update endpoint on loopback HTTPS with a signing key and an installation in a
// temporary folder: what the updater and its shell service are tested against.

#include "net/http_client.hpp"
#include "test_support.hpp"
#include "updater/updater.hpp"

#include "../support/needs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

namespace updater_test {

class ReleaseFixture : public testing::Test {
 protected:
  static constexpr const char* kDescriptionPath = "/desktop/latest.json";
  static constexpr const char* kPackagePath = "/desktop/tamrel-linux-x86_64.tar.gz";

  void SetUp() override {
    // Skips when minisign or openssl is missing, since signing and the server's certificate files
    // depend on them.
    if (!run("minisign -v") || !run("openssl version")) TAMREL_MISSING() << "minisign or openssl tool missing";
    fs::create_directories(dir_ / "tls");
    server_ = std::make_unique<TlsServer>(dir_ / "tls", "updates.test");
    key_ = make_key_pair(dir_.path(), "release");
    install_ = dir_ / "opt/tamrel";
    fs::create_directories(install_ / "bin");
    write_file(install_ / "bin/tamrel-desktop", "old program");
    // owner_all gives the owner read, write and execute, and gives nobody else any permission.
    fs::permissions(install_ / "bin/tamrel-desktop", fs::perms::owner_all);
  }

  // Each call builds a new client from the server's CA file and connect_to address, so requests
  // for updates.test reach the loopback server.
  std::shared_ptr<tamrel::net::HttpClient> http() const {
    return tamrel::net::make_http_client(
        tamrel::net::TestTransport{server_->ca_file().string(), server_->connect_to()});
  }

  tamrel::updater::UpdaterSettings settings() const {
    tamrel::updater::UpdaterSettings s;
    s.endpoints = {server_->url(kDescriptionPath)};
    s.pubkey = key_.configured;
    s.current_version = "0.1.2";
    // With the default 200,000-byte incompressible payload, an 8,192-byte step gives about 24
    // progress steps (200,000 / 8,192 ≈ 24.4).
    s.progress_step_bytes = 8192;
    return s;
  }

  std::shared_ptr<tamrel::updater::Installer> installer() const {
    return std::make_shared<tamrel::updater::FolderInstaller>(
        tamrel::updater::InstallLayout{install_, "bin/tamrel-desktop"}, tamrel::updater::make_program_runner());
  }

  // On failure it records a test failure but carries on and returns nullptr, so callers must check
  // the pointer before use.
  std::shared_ptr<tamrel::updater::Updater> make_updater() const {
    auto made = tamrel::updater::Updater::create(settings(), http(), installer());
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error());
    return made.ok() ? made.value() : nullptr;
  }

  // A package whose new program carries `payload` (incompressible, so the
  // download spans several progress messages).
  fs::path make_package(std::vector<Entry> extra = {}, std::size_t payload = 200'000) {
    // The fixed seed 7 makes the payload the same on every run. Extra entries follow the three
    // default entries. The package path is fixed, so a second call overwrites the first package.
    std::mt19937 random(7);
    std::string noise(payload, '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    std::vector<Entry> entries{{Entry::folder, "./bin", "", 0755},
                               {Entry::file, "./bin/tamrel-desktop", "new program", 0755},
                               {Entry::file, "./share/payload.bin", noise}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    fs::path package = dir_ / "package.tar.gz";
    write_tar_gz(package, entries);
    return package;
  }

  // A signature of package for version as scripts/release.sh makes it: the trusted
  // comment names the version, the platform and the package's file.
  std::string sign_release(const fs::path& package, const std::string& version, const KeyPair* by = nullptr) const {
    // When by is null, the fixture's own key signs. Passing another key pair gives a signature
    // made by a key other than the one in settings().
    return sign(
        by != nullptr ? *by : key_, package,
        "tamrel " + version + " " + std::string(tamrel::updater::platform_key()) + " tamrel-linux-x86_64.tar.gz");
  }

  // Serves the description of `version` and the package, signed by `signer`.
  void publish(const std::string& version, const fs::path& package, const std::string& signature,
               bool with_length = true) {
    // The signature is base64-encoded inside the description, under the entry for the current
    // platform_key, next to the package URL.
    nlohmann::json description = {{"version", version},
                                  {"notes", "Yenilikler"},
                                  {"pub_date", "2026-12-01T10:00:00Z"},
                                  {"platforms",
                                   {{std::string(tamrel::updater::platform_key()),
                                     {{"url", server_->url(kPackagePath)}, {"signature", base64(signature)}}}}}};
    server_->set(kDescriptionPath, {200, description.dump()});
    // with_length is handed to the server together with the package body; the description response
    // gets no such flag.
    server_->set(kPackagePath, {200, read_file(package), with_length});
  }

  [[nodiscard]] bool untouched() const { return read_file(install_ / "bin/tamrel-desktop") == "old program"; }
  // installed also requires share/payload.bin, so swapping the program without the rest of the
  // package does not count as an install.
  [[nodiscard]] bool installed() const {
    return read_file(install_ / "bin/tamrel-desktop") == "new program" && fs::exists(install_ / "share/payload.bin");
  }

  TempDir dir_;
  std::unique_ptr<TlsServer> server_;
  KeyPair key_;
  fs::path install_;
};

}  // namespace updater_test
