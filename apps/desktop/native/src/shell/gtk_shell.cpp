// The GTK 3 / WebKitGTK layer: start-up order, the window `main` with its menu
// bar, the shell:// scheme, the page bridge and the navigation guard. Everything
// that can be decided without GTK lives in the other files of this folder.

#include "shell/shell.hpp"

#include "bridge/command_bridge.hpp"
#include "shell/channel.hpp"
#include "shell/navigation.hpp"
#include "shell/page_call.hpp"
#include "shell/page_scripts.hpp"
#include "shell/system_opener.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <pthread.h>
#include <spawn.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

extern char** environ;

namespace tamrel::shell {

namespace {

constexpr std::size_t kStartupStack = 8 * 1024 * 1024;
constexpr const char* kAppRoot = "shell://localhost/";
// Shown when the page's web process ends twice within a minute.
constexpr const char* kCrashNotice =
    "Tamrel'in penceresi beklenmedik biçimde kapandı ve yeniden açılamadı. Programı kapatıp yeniden başlatın.";
constexpr const char* kCrashQuit = "Çık";

// ---------------------------------------------------------------------------
// Main thread and process

class GlibMainThread : public MainThread {
 public:
  void post(std::function<void()> task) override {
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
};

std::string program_path() {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return path;
}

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
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = path.empty() ? ENOENT : posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) std::cerr << "restart failed: " << std::strerror(rc) << "\n";
}

// ---------------------------------------------------------------------------
// Start-up thread (8 MiB stack) that builds the context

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

// The context, or the failure line for standard error.
Result<context::AppContext> context_on_startup_thread(StartupFault fault) {
  ContextJob job;
  job.fail = fault == StartupFault::context;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kStartupStack);
  pthread_t thread{};
  if (rc == 0) rc = fault == StartupFault::thread ? EAGAIN : pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return make_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  if (!job.result || !job.result->ok()) {
    std::string why = job.result ? job.result->error() : "no result";
    return make_error("the generated application context failed during its creation: " + why);
  }
  return std::move(*job.result);
}

// ---------------------------------------------------------------------------
// Webview guards

// Right-click offers editing only. WebKit's own items would act behind the page's
// back: Back, Forward and Reload restart the page while native channels keep their
// callback ids, and "Download Linked File" copies any URL, file: ones included,
// to the disk without the navigation guard being asked.
bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

// Keeps the editing items; TRUE (no menu at all) when none is left.
gboolean keep_editing_items(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* at = items; at != nullptr; at = at->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(at->data);
    if (webkit_context_menu_item_is_separator(item) ||
        !is_editing_action(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

// Nothing reaches the disk through WebKit: files are saved by save_download alone.
void refuse_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(+[](WebKitDownload* d, gchar*, gpointer) -> gboolean {
                     webkit_download_cancel(d);
                     return TRUE;  // decided: no destination
                   }),
                   nullptr);
  webkit_download_cancel(download);
}

// The theme's ground colour for the system appearance: what the window and the
// webview show before the page paints, so the first frame is not white.
GdkRGBA ground_colour() {
  gboolean prefer_dark = FALSE;
  gchar* theme = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
  }
  const char* forced = g_getenv("GTK_THEME");
  bool dark = prefer_dark || (theme != nullptr && g_str_has_suffix(theme, "-dark")) ||
              (forced != nullptr && g_str_has_suffix(forced, ":dark"));
  g_free(theme);
  GdkRGBA colour{};
  gdk_rgba_parse(&colour, dark ? "#0E0E12" : "#F5F5F2");
  return colour;
}

void paint_ground(GtkWidget* window, WebKitWebView* view) {
  const GdkRGBA colour = ground_colour();
  webkit_web_view_set_background_color(view, &colour);
  gchar* text = gdk_rgba_to_string(&colour);
  std::string css = std::string("window { background-color: ") + text + "; }";
  g_free(text);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// ---------------------------------------------------------------------------
// The application

class Shell;

class ViewZoom : public WebviewZoom {
 public:
  explicit ViewZoom(Shell& shell) : shell_(shell) {}
  Result<void> set_zoom(const std::string& label, double value) override;

 private:
  Shell& shell_;
};

// Keeps a WebKit reply until its one answer, which is given on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  void answer(const std::string& text) const {
    JSCValue* value = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

class Shell : public ServiceHost {
 public:
  explicit Shell(ShellOptions options) : options_(std::move(options)), main_id_(std::this_thread::get_id()) {}
  ~Shell() override;

  int run();

  // ServiceHost
  [[nodiscard]] const context::AppContext& context() const override { return *context_; }
  MainThread& main_thread() override { return main_thread_; }
  ResourceTable& resources() override { return resources_; }
  Result<std::shared_ptr<ChannelSender>> open_channel(const nlohmann::json& arg) override;
  void request_restart() override;

  WebKitWebView* view() const { return view_; }

 private:
  Result<void> build_application();
  Result<void> create_window();
  Result<void> prepare_data_dirs(std::string& data, std::string& cache) const;
  void build_menu(GtkWidget* box);
  void run_script(const std::string& script);
  void on_message(JSCValue* value, WebKitScriptMessageReply* reply);
  void on_load_changed(WebKitLoadEvent event);
  void on_web_process_terminated(WebKitWebProcessTerminationReason reason);
  void load_app();
  void show_crash_notice();
  void on_scheme_request(WebKitURISchemeRequest* request);
  gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void hand_to_opener(const char* uri);
  void fail_startup(const std::string& line);

  static void on_activate(GtkApplication* app, gpointer self);

  ShellOptions options_;
  std::thread::id main_id_;
  std::string program_path_;
  GlibMainThread main_thread_;
  ResourceTable resources_;
  ServiceRouter router_;
  std::shared_ptr<OpenerService> opener_service_;
  std::unique_ptr<CommandBridge> bridge_;
  std::unique_ptr<CallDispatcher> dispatcher_;
  std::optional<context::AppContext> context_;
  std::shared_ptr<PageSource> source_;
  std::string page_csp_;

  GtkApplication* app_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string app_url_;
  // Counts the documents the main frame has shown (and web processes lost): a
  // channel or an answer belongs to the document it was made for and is dropped
  // once another one is there, so it can never reach a callback id of the next page.
  std::uint64_t page_generation_ = 0;
  std::optional<std::chrono::steady_clock::time_point> last_crash_;
  bool fullscreen_ = false;
  bool restart_ = false;
  int status_ = 0;
};

Result<void> ViewZoom::set_zoom(const std::string& label, double value) {
  if (label != "main" || shell_.view() == nullptr) return make_error("webview not found: " + label);
  webkit_web_view_set_zoom_level(shell_.view(), value);
  return {};
}

Shell::~Shell() {
  if (app_ != nullptr) g_object_unref(app_);
}

int Shell::run() {
  std::signal(SIGPIPE, SIG_IGN);
  program_path_ = program_path();

  // 1–4: the services the program registers, in this order.
  auto opener = options_.opener ? options_.opener : std::make_shared<SystemOpener>();
  opener_service_ = std::make_shared<OpenerService>(opener, [this](std::string_view url) -> std::optional<std::string> {
    if (!context_) return std::nullopt;
    return context_->permissions.url_to_open(url);
  });
  router_.add(opener_service_);
  router_.add(make_updater_service());
  router_.add(std::make_shared<ProcessService>());

  // 5: the command bridge handles every call that is not a service command.
  bridge_ = std::make_unique<CommandBridge>(NativeCommands::platform(), main_thread_);
  dispatcher_ = std::make_unique<CallDispatcher>(
      [this](std::string_view command, const CallOrigin& origin) {
        return context_->permissions.allows(command, origin.window_label, origin.origin == kAppOrigin);
      },
      [this](std::string_view name, const nlohmann::json& args, ServiceReply reply) {
        return bridge_->handle(name, args, std::move(reply));
      },
      router_);

  // 6: the context, built on its own thread.
  auto built = context_on_startup_thread(options_.fault);
  if (!built) {
    std::cerr << built.error() << "\n";
    return kStartupFailureStatus;
  }
  context_.emplace(std::move(built.value()));

  // 7: the application.
  if (auto app = build_application(); !app) {
    std::cerr << "error while running Tamrel: " << app.error() << "\n";
    return kStartupFailureStatus;
  }

  // 8: the event loop; the window comes once it runs.
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
  int loop_status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  if (status_ == 0) status_ = loop_status;
  let_web_processes_finish(window_);
  if (restart_ && status_ == 0) start_again(program_path_, options_.restart_args);
  return status_;
}

Result<void> Shell::build_application() {
  if (options_.fault == StartupFault::application) return make_error("forced failure");
  if (context_->assets == nullptr && !options_.page_source) return make_error("the context has no asset table");
  source_ = options_.page_source ? options_.page_source : std::make_shared<AssetTableSource>(*context_->assets);
  page_csp_ = context_->page_csp();

  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return make_error(std::string("cannot open display: ") + (display != nullptr ? display : ""));
  }
  g_set_application_name(context_->product_name.c_str());
  app_ = gtk_application_new(context_->identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  if (app_ == nullptr) return make_error("cannot create the application");

  // The shell's built-in services, then the ones registered at start-up, initialised in order.
  router_.add(std::make_shared<AppService>());
  router_.add(std::make_shared<WebviewService>(std::make_shared<ViewZoom>(*this)));
  router_.add(std::make_shared<ResourcesService>());
  for (const auto& [name, service] : router_.services()) {
    if (auto ready = service->init(*this); !ready) return make_error(name + ": " + ready.error());
  }
  return {};
}

void Shell::on_activate(GtkApplication*, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  if (shell->window_ != nullptr) return gtk_window_present(GTK_WINDOW(shell->window_));
  if (auto made = shell->create_window(); !made) shell->fail_startup("Failed to setup app: " + made.error());
}

void Shell::fail_startup(const std::string& line) {
  std::cerr << line << "\n";
  status_ = kStartupFailureStatus;
  if (window_ != nullptr) gtk_widget_destroy(window_);
  g_application_quit(G_APPLICATION(app_));
}

Result<void> Shell::prepare_data_dirs(std::string& data, std::string& cache) const {
  const std::string& id = context_->identifier;
  if (options_.data_dir) {
    data = *options_.data_dir + "/data/" + id;
    cache = *options_.data_dir + "/cache/" + id;
  } else {
    data = std::string(g_get_user_data_dir()) + "/" + id;
    cache = std::string(g_get_user_cache_dir()) + "/" + id;
  }
  for (const auto* dir : {&data, &cache}) {
    if (g_mkdir_with_parents(dir->c_str(), 0700) != 0) {
      return make_error("cannot create " + *dir + ": " + std::strerror(errno));
    }
  }
  return {};
}

Result<void> Shell::create_window() {
  if (options_.fault == StartupFault::window) return make_error("forced failure");
  std::string data_dir, cache_dir;
  if (auto dirs = prepare_data_dirs(data_dir, cache_dir); !dirs) return dirs;

  // Local storage must survive restarts: a persistent data manager with explicit folders.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                                   "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(
      web, "shell",
      [](WebKitURISchemeRequest* request, gpointer self) { static_cast<Shell*>(self)->on_scheme_request(request); },
      this, nullptr);
  g_signal_connect(web, "download-started", G_CALLBACK(refuse_download), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, "shell");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "shell");

  // The bridge: page scripts in the top frame, the handler reachable only from the bridge world.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // WebKit's allow lists do not match custom schemes: the scripts check the page's
  // origin themselves, and the native side checks every call's sender.
  const char* const* app_pages = nullptr;
  auto add_script = [&](std::string_view source, const char* world) {
    std::string text(source);
    WebKitUserScript* script =
        world == nullptr
            ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr)
            : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, app_pages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  add_script(bridge_script(), nullptr);
  add_script(link_click_script(), nullptr);  // the opener's page script
  add_script(transport_script(), kBridgeWorld);
  g_signal_connect(content, "script-message-with-reply-received::tamrel",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     static_cast<Shell*>(self)->on_message(value, reply);
                     return TRUE;
                   }),
                   this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, kBridgeWorld)) {
    g_object_unref(content);
    g_object_unref(web);
    return make_error("cannot register the page bridge");
  }

  view_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(web);
  if (view_ == nullptr) return make_error("cannot create the webview");
  // Forms and lists need no compositor; without it the web process takes about
  // 100 MB less and starts sooner (software GL under X is the common case here).
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view_, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) -> gboolean {
                     return static_cast<Shell*>(self)->on_decide_policy(decision, type);
                   }),
                   this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(keep_editing_items), nullptr);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     static_cast<Shell*>(self)->on_load_changed(event);
                   }),
                   this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                     static_cast<Shell*>(self)->on_web_process_terminated(reason);
                   }),
                   this);
  // New windows never open inside the program; their links went through the policy above.
  g_signal_connect(view_, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                   nullptr);

  const auto& config = context_->window;
  window_ = gtk_application_window_new(app_);
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(config.width), static_cast<int>(config.height));
  GdkGeometry limits{};
  limits.min_width = static_cast<int>(config.min_width);
  limits.min_height = static_cast<int>(config.min_height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable);
  const auto& icon = context_->icon_rgba;
  if (icon.size() == static_cast<std::size_t>(context_->icon_width) * context_->icon_height * 4 && !icon.empty()) {
    GBytes* pixels = g_bytes_new_static(icon.data(), icon.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, context_->icon_width,
                                                  context_->icon_height, context_->icon_width * 4);
    g_bytes_unref(pixels);
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
    g_object_unref(pixbuf);
  }
  g_signal_connect(
      window_, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
        static_cast<Shell*>(self)->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        return FALSE;
      }),
      this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* shell = static_cast<Shell*>(self);
                     shell->window_ = nullptr;
                     shell->view_ = nullptr;
                   }),
                   this);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  build_menu(box);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);

  paint_ground(window_, view_);
  app_url_ = config.url.find("://") != std::string::npos ? config.url : kAppRoot + config.url;
  webkit_web_view_load_uri(view_, app_url_.c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  if (options_.on_window) options_.on_window(window_, view_);
  return {};
}

// ---------------------------------------------------------------------------
// Menu bar. No item reaches the page, and no accelerator takes a key the page
// needs: the webview handles Ctrl+A/C/V/X/Z itself.

GtkWidget* add_submenu(GtkWidget* bar, const char* title) {
  GtkWidget* item = gtk_menu_item_new_with_label(title);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  return menu;
}

template <class F>
GtkWidget* add_item(GtkWidget* menu, const char* label, F action) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  auto* heap = new std::function<void()>(std::move(action));
  g_signal_connect_data(
      item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer f) { (*static_cast<std::function<void()>*>(f))(); }),
      heap, [](gpointer f, GClosure*) { delete static_cast<std::function<void()>*>(f); }, GConnectFlags{});
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void add_separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

void Shell::build_menu(GtkWidget* box) {
  GtkAccelGroup* keys = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window_), keys);
  g_object_unref(keys);
  GtkWidget* bar = gtk_menu_bar_new();
  auto window = [this] { return GTK_WINDOW(window_); };
  auto edit = [this](const char* command) {
    return [this, command] {
      if (view_ != nullptr) webkit_web_view_execute_editing_command(view_, command);
    };
  };

  // Services, Hide and Hide Others have no meaning on Linux and are left out.
  GtkWidget* app_menu = add_submenu(bar, context_->product_name.c_str());
  add_item(app_menu, ("About " + context_->product_name).c_str(), [this, window] {
    // Without a logo GTK shows its missing-image icon: give it the window's own icon.
    gtk_show_about_dialog(window(), "program-name", context_->product_name.c_str(), "version",
                          context_->version.c_str(), "comments", context_->package.description.c_str(), "logo",
                          gtk_window_get_icon(window()), nullptr);
  });
  add_separator(app_menu);
  GtkWidget* quit = add_item(app_menu, ("Quit " + context_->product_name).c_str(), [this] {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    g_application_quit(G_APPLICATION(app_));
  });
  gtk_widget_add_accelerator(quit, "activate", keys, GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);

  GtkWidget* file = add_submenu(bar, "File");
  add_item(file, "Close Window", [window] { gtk_window_close(window()); });

  GtkWidget* editing = add_submenu(bar, "Edit");
  add_item(editing, "Undo", edit(WEBKIT_EDITING_COMMAND_UNDO));
  add_item(editing, "Redo", edit(WEBKIT_EDITING_COMMAND_REDO));
  add_separator(editing);
  add_item(editing, "Cut", edit(WEBKIT_EDITING_COMMAND_CUT));
  add_item(editing, "Copy", edit(WEBKIT_EDITING_COMMAND_COPY));
  add_item(editing, "Paste", edit(WEBKIT_EDITING_COMMAND_PASTE));
  add_item(editing, "Select All", edit(WEBKIT_EDITING_COMMAND_SELECT_ALL));

  GtkWidget* view = add_submenu(bar, "View");
  GtkWidget* full = add_item(view, "Toggle Full Screen", [this, window] {
    if (fullscreen_)
      gtk_window_unfullscreen(window());
    else
      gtk_window_fullscreen(window());
  });
  gtk_widget_add_accelerator(full, "activate", keys, GDK_KEY_F11, GdkModifierType{}, GTK_ACCEL_VISIBLE);

  GtkWidget* windows = add_submenu(bar, "Window");
  add_item(windows, "Minimize", [window] { gtk_window_iconify(window()); });
  add_item(windows, "Maximize", [window] {
    if (gtk_window_is_maximized(window()))
      gtk_window_unmaximize(window());
    else
      gtk_window_maximize(window());
  });
  add_separator(windows);
  add_item(windows, "Close Window", [window] { gtk_window_close(window()); });

  add_submenu(bar, "Help");
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
}

// ---------------------------------------------------------------------------
// Page bridge

void Shell::on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  std::thread::id main_id = main_id_;
  MainThread* main = &main_thread_;
  const std::uint64_t generation = page_generation_;
  ServiceReply answer = [this, pending, main_id, main, generation](CommandResult result) {
    auto deliver = [this, pending, generation, text = encode_answer(result)] {
      if (page_generation_ == generation) pending->answer(text);  // else the page that asked is gone
    };
    if (std::this_thread::get_id() == main_id) return deliver();
    main->post(std::move(deliver));
  };
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  dispatcher_->dispatch(text != nullptr ? std::string_view(text) : std::string_view(), std::move(answer));
  g_free(text);
}

void Shell::run_script(const std::string& script) {
  if (view_ == nullptr) return;  // the page is gone: the message is dropped
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

Result<std::shared_ptr<ChannelSender>> Shell::open_channel(const nlohmann::json& arg) {
  auto id = parse_channel_arg(arg);
  if (!id) return make_error("invalid channel argument");
  const std::uint64_t generation = page_generation_;
  return std::shared_ptr<ChannelSender>(std::make_shared<ShellChannelSender>(
      *id,
      [this, generation](const std::string& script) {
        if (page_generation_ == generation) run_script(script);  // else its page is gone
      },
      main_thread_));
}

void Shell::load_app() {
  if (view_ != nullptr) webkit_web_view_load_uri(view_, app_url_.c_str());
}

void Shell::on_load_changed(WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_COMMITTED || view_ == nullptr) return;
  ++page_generation_;
  const char* uri = webkit_web_view_get_uri(view_);
  if (uri != nullptr && is_app_page(uri)) return;
  // The main frame shows the application or nothing: a blank or made-up document
  // there would leave a window without the page and its bridge.
  std::cerr << "the window left the application for " << (uri != nullptr ? uri : "(none)") << "; loading it again\n";
  main_thread_.post([this] { load_app(); });
}

void Shell::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
  ++page_generation_;
  const auto now = std::chrono::steady_clock::now();
  std::cerr << "the page's web process ended ("
            << (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash") << ")\n";
  // Once is bad luck; twice within a minute would only repeat itself.
  if (last_crash_ && now - *last_crash_ < std::chrono::minutes(1)) return show_crash_notice();
  last_crash_ = now;
  load_app();
}

void Shell::show_crash_notice() {
  if (window_ == nullptr) return;
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE,
                                             "%s", kCrashNotice);
  gtk_window_set_title(GTK_WINDOW(dialog), context_->product_name.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), kCrashQuit, GTK_RESPONSE_CLOSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint, gpointer shell) {
                     gtk_widget_destroy(GTK_WIDGET(self));
                     auto* owner = static_cast<Shell*>(shell);
                     if (owner->window_ != nullptr) gtk_widget_destroy(owner->window_);
                     g_application_quit(G_APPLICATION(owner->app_));
                   }),
                   this);
  gtk_widget_show_all(dialog);
}

void Shell::request_restart() {
  restart_ = true;
  // After the current call has been answered: end the loop, then start anew.
  main_thread_.post([this] {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    g_application_quit(G_APPLICATION(app_));
  });
}

// ---------------------------------------------------------------------------
// shell:// scheme

void Shell::on_scheme_request(WebKitURISchemeRequest* request) {
  try {
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    std::string host = uri != nullptr && g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    if (uri != nullptr) g_uri_unref(uri);
    const char* path = webkit_uri_scheme_request_get_path(request);
    SchemeAnswer answer = answer_scheme_request(*source_, host, path != nullptr ? path : "/", page_csp_);

    auto* body = new std::string(std::move(answer.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer b) { delete static_cast<std::string*>(b); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    g_bytes_unref(bytes);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status),
                                          answer.status == 200 ? "OK" : "Not Found");
    webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    if (answer.csp) soup_message_headers_append(headers, "Content-Security-Policy", answer.csp->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  } catch (const std::exception& e) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

// ---------------------------------------------------------------------------
// Navigation guard

gboolean Shell::on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // WebKit's default for a response it cannot show is to download it.
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  Navigation verdict = decide_navigation(uri != nullptr ? uri : "");
  if (verdict == Navigation::allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // Only a link the user followed goes to the browser, never a redirect or a script's doing.
  if (verdict == Navigation::hand_to_opener && webkit_navigation_action_is_user_gesture(action) &&
      !webkit_navigation_action_is_redirect(action)) {
    hand_to_opener(uri);
  }
  return TRUE;
}

void Shell::hand_to_opener(const char* uri) {
  if (auto opened = opener_service_->open_in_scope(uri); !opened) std::cerr << opened.error() << "\n";
}

}  // namespace

int run_shell(ShellOptions options) {
  Shell shell(std::move(options));
  return shell.run();
}

}  // namespace tamrel::shell
