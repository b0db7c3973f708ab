// tamrel-desktop itself (not the test host) under X: what only the shipped program
// does at start-up.

#include "../support/child.hpp"

#include "../support/needs.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using tamrel::test_support::Child;
using tamrel::test_support::port_answers;
using tamrel::test_support::slurp;

// Starts the shipped program under X with WebKit's two remote-inspector variables pointing at free
// loopback ports. It then waits for its window titled exactly Tamrel and for its child processes.
// It checks that neither port answers and that no child's environment holds a WEBKIT_INSPECTOR
// variable. Finally it quits the program with ctrl+q and expects exit status 0. command_output
// keeps only the text of stdout_of's result.
std::string command_output(const std::string& command) { return tamrel::test_support::stdout_of(command).text; }

// A loopback port nothing listens on (taken and given back at once).
int free_port() {
  // Binding to port 0 on loopback lets the kernel choose an unused port; getsockname reads that
  // number back before the socket is closed.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t size = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  close(fd);
  return ntohs(addr.sin_port);
}

// The environments of this process's children, NUL-separated.
std::vector<std::string> child_environments(pid_t parent) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    auto name = entry.path().filename().string();
    // Only all-digit names under /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto stat = slurp(entry.path() / "stat");
    // The command name in stat sits in parentheses and may itself hold spaces or ')'. Parsing
    // therefore starts after the last ')', where the state letter and then the parent pid follow:
    // "12 (a) b) S 7 …" gives state 'S', ppid 7.
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // environ is kept as one string, its NUL separators included.
    if (ppid == parent) found.push_back(slurp(entry.path() / "environ"));
  }
  return found;
}

TEST(ShippedProgram, IgnoresTheRemoteInspectorSettings) {
  if (std::getenv("DISPLAY") == nullptr)
    TAMREL_MISSING() << "needs an X display (DISPLAY); scripts/test.sh starts Xvfb";
  char tmpl[] = "/tmp/tamrel-shipped.XXXXXX";
  // mkdtemp fills in the XXXXXX of tmpl in place, so each run gets its own folder.
  const fs::path work = mkdtemp(tmpl);
  fs::create_directories(work / "home");
  const int http_port = free_port();
  const int inspector_port = free_port();
  // HOME and the XDG folders point into the temporary folder, so the run leaves the user's data
  // alone.
  Child program({TAMREL_DESKTOP},
                {{"HOME", (work / "home").string()},
                 {"XDG_DATA_HOME", (work / "home/data").string()},
                 {"XDG_CACHE_HOME", (work / "home/cache").string()},
                 {"WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:" + std::to_string(http_port)},
                 {"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(inspector_port)}},
                work / "out", work / "err", /*own_group=*/false);
  ASSERT_TRUE(program.started());
  const pid_t pid = program.pid();

  // Waits up to 30 s for a visible window of this pid. head keeps the first window id, and the
  // loop below strips its trailing newline.
  auto window = command_output("timeout 30 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                               " --name '^Tamrel$' 2>/dev/null | head -n1");
  while (!window.empty() && (window.back() == '\n')) window.pop_back();
  // The page has had time to start: WebKit would have opened its servers by now.
  std::vector<std::string> environments;
  // Checks every 100 ms, for up to 5 s, for at least two child processes. environments keeps the
  // last reading even when the time runs out.
  tamrel::test_support::until(
      [&] {
        environments = child_environments(pid);
        return environments.size() >= 2;
      },
      5s, 100ms);
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(window.empty()) << slurp(work / "err");
  EXPECT_FALSE(port_answers(http_port)) << "the inspector's HTTP server is open";
  EXPECT_FALSE(port_answers(inspector_port)) << "the inspector's server is open";
  EXPECT_FALSE(environments.empty());
  for (const auto& env : environments) EXPECT_EQ(env.find("WEBKIT_INSPECTOR"), std::string::npos);

  // With no window found, no key is sent.
  if (!window.empty()) command_output("xdotool windowfocus --sync " + window + " key ctrl+q 2>&1");
  const int status = program.wait(20s);
  EXPECT_EQ(status, 0) << slurp(work / "err");
  // The error_code overload keeps a failed cleanup from throwing.
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
