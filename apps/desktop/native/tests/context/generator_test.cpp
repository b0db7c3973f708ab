// The build-time generator refuses inconsistent inputs with a message that says
// what to fix, and never leaves a half-written file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Reads the whole file byte for byte through its stream buffer. A file that cannot be opened gives
// an empty string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Makes the parent folders first, so nested targets such as dist/assets/index-x.js can be written
// into an empty scratch root. An existing file is truncated and replaced.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Only the first occurrence of from is changed. If from is absent, the assertion records a fatal
// failure naming the text and returns before writing. A spoil that no longer matches the real
// inputs is then reported instead of passing on an unchanged copy.
void replace(const fs::path& path, const std::string& from, const std::string& to) {
  auto text = read(path);
  auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  write(path, text.replace(at, from.size(), to));
}

// A copy of the real inputs in a scratch folder, with a two-file front end.
class Generator : public ::testing::Test {
 protected:
  // The root joins the process id and the test name, so different tests and concurrent runs do not
  // share a folder. remove_all comes first because RefusesInconsistentInputs calls SetUp again for
  // each case. Every case therefore starts from the same fresh copy: the four real inputs, a
  // package version of 0.1.2, a page that loads /assets/index-x.js, that script and an empty out
  // folder.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tamrel-gen-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // TAMREL_TEST_NATIVE_DIR names the folder the real inputs are copied from. Only these four
    // files are copied, so any other input the generator reads is absent from the scratch copy.
    const fs::path native = TAMREL_TEST_NATIVE_DIR;
    for (const char* file :
         {"shell.json", "capabilities/main.json", "tools/permission_sets.json", "icons/32x32.rgba"}) {
      write(root_ / "native" / file, read(native / file));
    }
    write(root_ / "package.json", R"({"version": "0.1.2"})");
    write(root_ / "dist/index.html", "<!doctype html><script type=module src=/assets/index-x.js></script>");
    write(root_ / "dist/assets/index-x.js", "console.log(1)");
    fs::create_directories(root_ / "out");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Exit status and standard error of one run.
  std::pair<int, std::string> run() {
    auto n = root_ / "native";
    // The generator gets its arguments in a fixed order: shell.json, the capabilities, the
    // permission sets, the built page folder and the output folder. Each path is wrapped in single
    // quotes for the shell. Standard output is dropped, and standard error goes to a file in the
    // root so failures can print it.
    std::string command = std::string("'") + TAMREL_GEN_CONTEXT + "' '" + (n / "shell.json").string() + "' '" +
                          (n / "capabilities/main.json").string() + "' '" +
                          (n / "tools/permission_sets.json").string() + "' '" + (root_ / "dist").string() + "' '" +
                          (root_ / "out").string() + "' >/dev/null 2>'" + (root_ / "stderr").string() + "'";
    int status = std::system(command.c_str());
    // A run ended by a signal is reported as -1, which matches neither the 0 of success nor the 1
    // the refusals expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(root_ / "stderr")};
  }

  // The scratch root, set anew by each SetUp and removed by TearDown.
  fs::path root_;
};

TEST_F(Generator, WritesBothFilesFromGoodInputs) {
  auto [status, error] = run();
  ASSERT_EQ(status, 0) << error;
  auto config = read(root_ / "out/generated_config.cpp");
  auto assets = read(root_ / "out/generated_assets.cpp");
  // Each check ties one input to the output: the package version and a link pattern land in the
  // config file, and the entry script's path lands in the assets file.
  EXPECT_NE(config.find("\"0.1.2\""), std::string::npos);
  EXPECT_NE(config.find("https://wa.me/*"), std::string::npos);
  EXPECT_NE(assets.find("\"/assets/index-x.js\""), std::string::npos);
  // The staging file for the assets output must be gone once the run succeeds.
  EXPECT_FALSE(fs::exists(root_ / "out/generated_assets.cpp.tmp"));
}

// The page loads its screen families as chunks: all are packed, and the policy's
// hash is the entry script's, whatever order the folder lists them in.
TEST_F(Generator, PacksChunksAndHashesTheEntryScript) {
  // A second script the page does not name. It must still be packed, and must not become the
  // hashed entry.
  write(root_ / "dist/assets/a-chunk.js", "export const a = 1;");
  // Quoted attributes and an extra crossorigin attribute: the entry script must still be found
  // from src="/assets/index-x.js".
  write(root_ / "dist/index.html",
        "<!doctype html><script type=\"module\" crossorigin src=\"/assets/index-x.js\"></script>");
  auto [status, error] = run();
  ASSERT_EQ(status, 0) << error;
  auto assets = read(root_ / "out/generated_assets.cpp");
  EXPECT_NE(assets.find("\"/assets/a-chunk.js\""), std::string::npos);
  // sha256("console.log(1)"), base64.
  EXPECT_NE(assets.find("'sha256-CihokcEcBW4atb/CW/XWsvWwbTjqwQlE9nj9ii5ww5M='"), std::string::npos);
}

TEST_F(Generator, RefusesInconsistentInputs) {
  // name labels failures, spoil edits a fresh copy under the given root, and message is a piece of
  // text that standard error must contain.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"no page", [](const fs::path& r) { fs::remove(r / "dist/index.html"); }, "run the page build first"},
      {"no entry script", [](const fs::path& r) { fs::remove(r / "dist/assets/index-x.js"); }, "entry script"},
      {"page loads no script", [](const fs::path& r) { write(r / "dist/index.html", "<!doctype html>"); },
       "loads no script"},
      {"unknown permission",
       [](const fs::path& r) {
         // Replaces a permission the real capabilities grant with one the generator must report as
         // unknown, quoting its name.
         replace(r / "native/capabilities/main.json", "process:allow-restart", "process:allow-exit");
       },
       "unknown permission \"process:allow-exit\""},
      {"remote pages",
       [](const fs::path& r) {
         // Adds an empty remote key just before the windows key, which must be refused with a
         // message about remote pages.
         replace(r / "native/capabilities/main.json", "\"windows\"", "\"remote\": {}, \"windows\"");
       },
       "remote pages"},
      {"unknown host", [](const fs::path& r) { replace(r / "native/shell.json", "https://{auth}", "https://{autth}"); },
       "unknown host \"autth\""},
      {"plain-http update endpoint",
       [](const fs::path& r) { replace(r / "native/shell.json", "https://{download}", "http://{download}"); },
       "must be https"},
      {"pattern that is not canonical",
       [](const fs::path& r) { replace(r / "native/capabilities/main.json", "mailto:*", "https://WA.me/*"); },
       "not canonical"},
      {"icon of the wrong size", [](const fs::path& r) { write(r / "native/icons/32x32.rgba", "abc"); }, "4,096 bytes"},
      {"no package version", [](const fs::path& r) { write(r / "package.json", "{}"); }, "version"},
  };
  for (const auto& c : cases) {
    // Calling SetUp here rebuilds the scratch copy, so each case sees exactly one spoiled input
    // and none of the edits from earlier cases.
    SetUp();
    c.spoil(root_);
    auto [status, error] = run();
    // A refusal must end with status 1 exactly; a status of 0 or -1 (a signal) fails the case.
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    // A refused run must leave no config file at all, not even an empty or partial one.
    EXPECT_FALSE(fs::exists(root_ / "out/generated_config.cpp")) << c.name;
  }
}

}  // namespace
