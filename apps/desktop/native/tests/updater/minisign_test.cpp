/*
 * Checks the minisign verifier against signatures made by the real minisign tool. Each test signs
 * a generated package with fixture key pairs, then passes the text through parse_public_key,
 * parse_signature and verify_file. The fixture's verify helper chains those three calls and turns
 * any parse failure into an error result, so malformed input counts as invalid instead of stopping
 * the test. The table test rewrites the package before every case, so one case's changed byte
 * never carries into the next.
 */
#include "updater/minisign.hpp"

#include "test_support.hpp"

#include "../support/descriptors.hpp"
#include "../support/needs.hpp"

#include <gtest/gtest.h>

namespace tamrel::updater {
namespace {

using namespace updater_test;

class MinisignTest : public testing::Test {
 protected:
  // Skips through TAMREL_MISSING when minisign is absent, since every key and signature here comes
  // from the tool. Both key pairs live in the same temporary folder under different names. The
  // package is 100,003 bytes: 100,000 'x' followed by "end".
  void SetUp() override {
    if (!run("minisign -v")) TAMREL_MISSING() << "the minisign tool is not installed";
    key_ = make_key_pair(dir_.path(), "release");
    other_ = make_key_pair(dir_.path(), "other");
    package_ = dir_ / "package.tar.gz";
    write_file(package_, std::string(100'000, 'x') + "end");
  }

  Result<void> verify(const KeyPair& key, const std::string& signature_text) {
    auto pub = parse_public_key(key.configured);
    if (!pub) return make_error(pub.error());
    auto sig = parse_signature(signature_text);
    if (!sig) return make_error(sig.error());
    return verify_file(pub.value(), sig.value(), package_);
  }

  TempDir dir_;
  KeyPair key_, other_;
  fs::path package_;
};

// Swaps the line at `index` of a signature file.
std::string with_line(const std::string& sig, int index, const std::string& line) {
  std::vector<std::string> lines;
  std::stringstream in(sig);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // at() throws std::out_of_range for an index past the last line. The rebuilt text ends every
  // line with a newline, even if the input's last line had none.
  lines.at(static_cast<std::size_t>(index)) = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Returns the text between the first and second newline, the same line that with_line(sig, 1, …)
// replaces.
std::string second_line(const std::string& sig) {
  auto start = sig.find('\n') + 1;
  return sig.substr(start, sig.find('\n', start) - start);
}

TEST_F(MinisignTest, VerifiesOnlyTheUntouchedPackageUnderTheConfiguredKey) {
  const std::string good = sign(key_, package_);
  const std::string legacy = sign(key_, package_, "legacy form", /*legacy=*/true);
  const std::string by_other = sign(other_, package_);

  // A signature whose key id is the configured key's, but whose signature is the other key's.
  std::string other_line = decode_base64(second_line(by_other)).value();
  std::string own_line = decode_base64(second_line(good)).value();
  std::string forged_id = other_line;
  // Copies the eight bytes from offset 2 of the configured key's decoded line over the same bytes
  // of the other key's line. The rest of the line, the other key's signature, stays as it was.
  forged_id.replace(2, 8, own_line.substr(2, 8));
  // The configured key's signature with another key id.
  std::string wrong_id = own_line;
  // XOR with 0x55 always changes the byte, so the id differs from the configured key's while the
  // signature bytes stay those the configured key made.
  wrong_id[2] = static_cast<char>(wrong_id[2] ^ 0x55);

  // changes_package makes the loop alter one byte of the package before verifying; valid is the
  // expected result of verify(...).ok().
  struct Case {
    const char* name;
    std::string signature;
    bool changes_package;
    bool valid;
  } cases[] = {
      {"good prehashed signature", good, false, true},
      {"good signature, base64 form", base64(good), false, true},
      {"good legacy signature", legacy, false, true},
      {"signed with another key", by_other, false, false},
      {"another key's signature under our key id", with_line(good, 1, base64(forged_id)), false, false},
      {"key id mismatch", with_line(good, 1, base64(wrong_id)), false, false},
      {"changed trusted comment", with_line(good, 2, "trusted comment: timestamp:2 file:pkg"), false, false},
      {"changed byte in the package", good, true, false},
      {"changed byte in the package, legacy", legacy, true, false},
      {"malformed: three lines", good.substr(0, good.rfind('\n', good.size() - 2)), false, false},
      {"malformed: bad base64", with_line(good, 1, "not base64!"), false, false},
      {"malformed: empty", "", false, false},
  };
  // The "three lines" case cuts at the newline before the last line. rfind starts at size - 2 to
  // step past the trailing newline: for "a\nb\nc\nd\n" it finds index 5 and keeps "a\nb\nc".
  const std::string original = read_file(package_);
  for (const auto& c : cases) {
    std::string content = original;
    // Offset 500 holds an 'x', so writing 'y' is a one-byte change inside the signed data.
    if (c.changes_package) content[500] = 'y';
    write_file(package_, content);
    EXPECT_EQ(verify(key_, c.signature).ok(), c.valid) << c.name;
  }
}

// The configured string, the whole public key file, and the file's text after its first newline
// must all give the same key and key id. An empty string, a short word and a base64 string that is
// not a key must all be refused.
TEST_F(MinisignTest, ReadsEveryFormOfThePublicKey) {
  auto configured = parse_public_key(key_.configured);
  auto file = parse_public_key(key_.public_text);
  auto line = parse_public_key(key_.public_text.substr(key_.public_text.find('\n') + 1));
  ASSERT_TRUE(configured.ok() && file.ok() && line.ok());
  EXPECT_EQ(configured.value().key, file.value().key);
  EXPECT_EQ(configured.value().key_id, line.value().key_id);
  for (const char* bad : {"", "abc", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK"}) EXPECT_FALSE(parse_public_key(bad).ok()) << bad;
}

TEST_F(MinisignTest, TheToolStartedWhileThePackageIsReadInheritsNothing) {
  const std::string content = std::string(100'000, 'x') + "end";
  const std::string signature = sign(key_, package_);
  // Starts as an error, so the final check fails with "not run" if the callback never runs or
  // either parse fails.
  Result<void> verified = make_error("not run");
  auto seen =
      tamrel::test_support::descriptors_while_reading(dir_ / "package.fifo", content, [&](const std::string& path) {
        auto pub = parse_public_key(key_.configured);
        auto sig = parse_signature(signature);
        if (pub && sig) verified = verify_file(pub.value(), sig.value(), path);
      });
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_TRUE(verified.ok()) << verified.error();
}

}  // namespace
}  // namespace tamrel::updater
