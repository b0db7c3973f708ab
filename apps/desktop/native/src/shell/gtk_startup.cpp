#include "shell/gtk_startup.hpp"

#include "lib/process.hpp"
#include "lib/system_text.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

namespace tamrel::shell {

namespace {

constexpr std::size_t kStartupStack = std::size_t{8} * 1024 * 1024;

// Whether any process started by this one is still running (WebKit's web and
// network processes are our children).
bool has_child_processes() {
  const pid_t self = getpid();
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (proc == nullptr) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(proc)) {
    if (name[0] < '1' || name[0] > '9') continue;
    gchar* stat = nullptr;
    if (!g_file_get_contents((std::string("/proc/") + name + "/stat").c_str(), &stat, nullptr, nullptr)) continue;
    // "pid (comm) state ppid …": the command may hold blanks and parentheses.
    const char* close = std::strrchr(stat, ')');
    char state = 0;
    int parent = 0;
    if (close != nullptr && std::sscanf(close + 1, " %c %d", &state, &parent) == 2 && parent == self && state != 'Z') {
      found = true;
    }
    g_free(stat);
    if (found) break;
  }
  g_dir_close(proc);
  return found;
}

struct ContextJob {
  bool fail = false;
  std::optional<Result<context::AppContext>> result;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "tamrel-context");
  try {
    job->result = job->fail ? Result<context::AppContext>(make_error("forced failure")) : context::build_app_context();
  } catch (const std::exception& e) {
    job->result = Result<context::AppContext>(make_error(e.what()));
  } catch (...) {
    job->result = Result<context::AppContext>(make_error("unknown fault"));
  }
  return nullptr;
}

}  // namespace

void GlibMainThread::post(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        try {
          (*static_cast<std::function<void()>*>(data))();
        } catch (...) {
          // A posted task answers its own errors; the loop must go on.
        }
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

std::string program_path() {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return path;
}

Result<context::AppContext> context_on_startup_thread(StartupFault fault) {
  ContextJob job;
  job.fail = fault == StartupFault::context;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kStartupStack);
  pthread_t thread{};
  if (rc == 0) rc = fault == StartupFault::thread ? EAGAIN : pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return make_error(std::string("unable to create thread with 8MiB stack: ") + system_text(rc));
  pthread_join(thread, nullptr);
  if (!job.result || !job.result->ok()) {
    std::string why = job.result ? job.result->error() : "no result";
    return make_error("the generated application context failed during its creation: " + why);
  }
  return std::move(*job.result);
}

// Local storage reaches the disk through WebKit's helper processes a moment after
// the page writes it. Ending this process first would cut those writes short (a
// setting changed just before Quit or a restart was lost), so the webview is
// closed in order and its helpers are given a bounded time to finish.
void let_web_processes_finish(GtkWidget* window) {
  if (window != nullptr) gtk_widget_destroy(window);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (has_child_processes() && std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(20'000);
  }
}

void start_again(const std::string& path, const std::vector<std::string>& args) {
  process::Command command;
  command.program = path;
  command.args = args;
  command.streams = process::Streams::inherited;
  if (auto started = process::start(command); !started) std::cerr << "restart failed: " << started.error() << "\n";
}

}  // namespace tamrel::shell
