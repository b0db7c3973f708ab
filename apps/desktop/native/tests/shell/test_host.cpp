// tamrel-shell-test-host: the shell as tamrel-desktop runs it, steerable for tests.
//
//   --data-dir DIR     data and cache folders under DIR
//   --page-dir DIR     serve the files of DIR instead of the compiled-in pages
//   --fail STAGE       force a start-up failure: thread, context, application, window
//   --script FILE      once the page is ready (documentElement data-ready="1", or its
//                      load event), run FILE's body as an async function in the page
//                      and print "RESULT <json>" (or "SCRIPT-ERROR <text>")
//   --quit             quit after the script ran (exit status 0)
//   --record-opener    print "OPEN <url>" / "REVEAL <paths>" instead of opening
//   --each-page        run the script again on every later page the window shows
//   --download URI     once the page is ready, ask WebKit to download URI (as its
//                      context menu's "Download Linked File" would)
// Always printed: "COMMITTED <uri>" for each document of the main frame, "MENU
// <items>" for each context menu the shell lets through, "DOWNLOAD-STARTED <uri>",
// "DOWNLOAD-FINISHED <path>" and "DOWNLOAD-FAILED <text>" for WebKit downloads.
// Stdout lines are flushed as they come so that tests can follow them.

#include "shell/shell.hpp"
#include "shell/window_observer.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace tamrel::shell {
// The host's "updater" service: the updater module's own (host_updater.cpp), or
// the end-to-end hosts' one over the test transport.
std::shared_ptr<ShellService> host_updater_service();
}  // namespace tamrel::shell

namespace {

using tamrel::Result;
namespace shell = tamrel::shell;

// Serves a folder's files; paths never leave it.
class FolderSource : public shell::PageSource {
 public:
  explicit FolderSource(std::filesystem::path root) : root_(std::move(root)) {}
  [[nodiscard]] bool contains(std::string_view path) const override { return resolve(path).has_value(); }
  [[nodiscard]] std::optional<std::string> get(std::string_view path) const override {
    auto file = resolve(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    return body.str();
  }

 private:
  [[nodiscard]] std::optional<std::filesystem::path> resolve(std::string_view path) const {
    if (!path.starts_with("/") || path.find("..") != std::string_view::npos) return std::nullopt;
    auto file = root_ / std::filesystem::path(path.substr(1));
    if (!std::filesystem::is_regular_file(file)) return std::nullopt;
    return file;
  }
  std::filesystem::path root_;
};

class RecordingOpener : public shell::Opener {
 public:
  Result<void> open_uri(const std::string& uri) override {
    std::printf("OPEN %s\n", uri.c_str());
    std::fflush(stdout);
    return {};
  }
  Result<void> reveal(const std::vector<std::string>& paths) override {
    std::string all;
    for (const auto& p : paths) all += (all.empty() ? "" : " ") + p;
    std::printf("REVEAL %s\n", all.c_str());
    std::fflush(stdout);
    return {};
  }
};

struct Driver {
  std::string script;
  std::string download;
  bool quit = false;
  bool each_page = false;
  int pages = 0;
  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;
  int polls = 0;
};

Driver& driver_of_process() {
  static Driver driver;
  return driver;
}

void print_line(const char* tag, const std::string& text) {
  std::printf("%s %s\n", tag, text.c_str());
  std::fflush(stdout);
}

void run_probe(Driver* driver) {
  // The whole script is the body of an async function; its value is printed as JSON.
  std::string body = "return JSON.stringify(await (async () => {" + driver->script + "\n})());";
  webkit_web_view_call_async_javascript_function(
      driver->view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* driver = static_cast<Driver*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value == nullptr) {
          print_line("SCRIPT-ERROR", error != nullptr ? error->message : "unknown");
          if (error != nullptr) g_error_free(error);
        } else {
          char* text = jsc_value_to_string(value);
          print_line("RESULT", text);
          g_free(text);
          g_object_unref(value);
        }
        if (driver->quit && driver->window != nullptr) gtk_window_close(GTK_WINDOW(driver->window));
      },
      driver);
}

// Polls for the page's own readiness; LOAD_FINISHED can come before module scripts ran.
gboolean poll_ready(gpointer data) {
  auto* driver = static_cast<Driver*>(data);
  if (++driver->polls > 400) {  // 20 s
    print_line("SCRIPT-ERROR", "the page did not become ready");
    return G_SOURCE_REMOVE;
  }
  const char* check =
      "return location.protocol === 'shell:' && (document.documentElement.dataset.ready === '1' ||"
      " document.readyState === 'complete');";
  webkit_web_view_call_async_javascript_function(
      driver->view, check, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* driver = static_cast<Driver*>(data);
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        bool ready = value != nullptr && jsc_value_to_boolean(value);
        if (value != nullptr) g_object_unref(value);
        if (ready) {
          print_line("READY", "");
          if (!driver->download.empty()) {
            webkit_web_view_download_uri(driver->view, driver->download.c_str());
            driver->download.clear();
          }
          if (!driver->script.empty())
            run_probe(driver);
          else if (driver->quit && driver->window != nullptr)
            gtk_window_close(GTK_WINDOW(driver->window));
        } else {
          g_timeout_add(50, poll_ready, driver);
        }
      },
      driver);
  return G_SOURCE_REMOVE;
}

std::optional<shell::StartupFault> fault_named(std::string_view name) {
  if (name == "thread") return shell::StartupFault::thread;
  if (name == "context") return shell::StartupFault::context;
  if (name == "application") return shell::StartupFault::application;
  if (name == "window") return shell::StartupFault::window;
  return std::nullopt;
}

const char* stock_action_name(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return "cut";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return "copy";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return "paste";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return "select-all";
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      return "delete";
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      return "reload";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      return "back";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return "download-link";
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return "inspect";
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
      return "input-methods";
    case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:
      return "none";
    default:
      return "other";
  }
}

// Records what the shell lets through; runs after the shell's own handlers.
void watch_the_view(WebKitWebView* view) {
  g_signal_connect(
      view, "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) -> gboolean {
        std::string items;
        for (GList* at = webkit_context_menu_get_items(menu); at != nullptr; at = at->next) {
          auto* item = static_cast<WebKitContextMenuItem*>(at->data);
          if (!items.empty()) items += ",";
          items += webkit_context_menu_item_is_separator(item)
                       ? "separator"
                       : stock_action_name(webkit_context_menu_item_get_stock_action(item));
        }
        print_line("MENU", items);
        return FALSE;
      }),
      nullptr);
  g_signal_connect(webkit_web_view_get_context(view), "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
                     print_line("DOWNLOAD-STARTED", uri != nullptr ? uri : "");
                     g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer) {
                                        const char* to = webkit_download_get_destination(d);
                                        print_line("DOWNLOAD-FINISHED", to != nullptr ? to : "");
                                      }),
                                      nullptr);
                     g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer) {
                                        print_line("DOWNLOAD-FAILED", error != nullptr ? error->message : "");
                                      }),
                                      nullptr);
                   }),
                   nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     auto* driver = static_cast<Driver*>(data);
                     const char* uri = webkit_web_view_get_uri(v);
                     print_line("COMMITTED", uri != nullptr ? uri : "");
                     // The first page's script is started from on_window.
                     if (++driver->pages > 1 && driver->each_page) {
                       driver->polls = 0;
                       g_timeout_add(50, poll_ready, driver);
                     }
                   }),
                   &driver_of_process());
}

}  // namespace

int main(int argc, char** argv) {
  shell::ShellOptions options;
  Driver& driver = driver_of_process();
  for (int i = 1; i < argc; ++i) options.restart_args.emplace_back(argv[i]);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "missing value for " << arg << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--data-dir") {
      options.data_dir = next();
    } else if (arg == "--page-dir") {
      options.page_source = std::make_shared<FolderSource>(next());
    } else if (arg == "--fail") {
      auto fault = fault_named(next());
      if (!fault) return std::cerr << "unknown stage\n", 2;
      options.fault = *fault;
    } else if (arg == "--script") {
      std::ifstream in(next());
      std::ostringstream text;
      text << in.rdbuf();
      driver.script = text.str();
    } else if (arg == "--each-page") {
      driver.each_page = true;
    } else if (arg == "--download") {
      driver.download = next();
    } else if (arg == "--quit") {
      driver.quit = true;
    } else if (arg == "--record-opener") {
      options.opener = std::make_shared<RecordingOpener>();
    } else {
      std::cerr << "unknown option " << arg << "\n";
      return 2;
    }
  }
  options.updater = shell::host_updater_service();
  options.window_observer = shell::observe_window([&driver](GtkWidget* window, WebKitWebView* view) {
    driver.window = window;
    driver.view = view;
    watch_the_view(view);
    // Page console lines go to stdout ("CONSOLE …") for diagnosis.
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
    std::printf("WINDOW %lu\n", gtk_widget_get_window(window) ? GDK_WINDOW_XID(gtk_widget_get_window(window)) : 0UL);
    std::fflush(stdout);
    g_timeout_add(50, poll_ready, &driver);
  });
  return shell::run_shell(std::move(options));
}
