// tamrel-desktop itself (not the test host) under X: what only the shipped program
// does at start-up.

#include "../support/spawn_with_output.hpp"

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

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string command_output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

// A loopback port nothing listens on (taken and given back at once).
int free_port() {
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

bool port_answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// The environments of this process's children, NUL-separated.
std::vector<std::string> child_environments(pid_t parent) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto stat = slurp(entry.path() / "stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) found.push_back(slurp(entry.path() / "environ"));
  }
  return found;
}

TEST(ShippedProgram, IgnoresTheRemoteInspectorSettings) {
  if (std::getenv("DISPLAY") == nullptr)
    TAMREL_MISSING() << "needs an X display (DISPLAY); scripts/test.sh starts Xvfb";
  char tmpl[] = "/tmp/tamrel-shipped.XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  fs::create_directories(work / "home");
  const int http_port = free_port();
  const int inspector_port = free_port();
  tamrel::test_support::SpawnRequest request{.argv = {TAMREL_DESKTOP}, .out = work / "out", .err = work / "err"};
  request.env = {{"HOME", (work / "home").string()},
                 {"XDG_DATA_HOME", (work / "home/data").string()},
                 {"XDG_CACHE_HOME", (work / "home/cache").string()},
                 {"WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:" + std::to_string(http_port)},
                 {"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(inspector_port)}};
  pid_t pid = tamrel::test_support::spawn_with_output(request);
  ASSERT_GT(pid, 0);

  auto window = command_output("timeout 30 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                               " --name '^Tamrel$' 2>/dev/null | head -n1");
  while (!window.empty() && (window.back() == '\n')) window.pop_back();
  // The page has had time to start: WebKit would have opened its servers by now.
  std::vector<std::string> environments;
  for (int i = 0; i < 50 && environments.size() < 2; ++i) {
    std::this_thread::sleep_for(100ms);
    environments = child_environments(pid);
  }
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(window.empty()) << slurp(work / "err");
  EXPECT_FALSE(port_answers(http_port)) << "the inspector's HTTP server is open";
  EXPECT_FALSE(port_answers(inspector_port)) << "the inspector's server is open";
  EXPECT_FALSE(environments.empty());
  for (const auto& env : environments) EXPECT_EQ(env.find("WEBKIT_INSPECTOR"), std::string::npos);

  if (!window.empty()) command_output("xdotool windowfocus --sync " + window + " key ctrl+q 2>&1");
  int status = -1;
  for (int i = 0; i < 200; ++i) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  if (status < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(status, 0) << slurp(work / "err");
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
