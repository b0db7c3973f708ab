// The GTK application: start-up in its fixed order, the services and the command
// bridge behind the page's calls, and the window's life. The window and menu, the
// webview, the shell:// scheme and the process pieces live in their own gtk_*
// files; everything that can be decided without GTK lives in the other files of
// this folder.

#include "shell/shell.hpp"

#include "bridge/command_bridge.hpp"
#include "lib/system_text.hpp"
#include "shell/channel.hpp"
#include "shell/gtk_scheme.hpp"
#include "shell/gtk_startup.hpp"
#include "shell/gtk_webview.hpp"
#include "shell/gtk_window.hpp"
#include "shell/navigation.hpp"
#include "shell/page_call.hpp"
#include "shell/system_opener.hpp"
#include "shell/window_observer.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>

namespace tamrel::shell {

namespace {

// Declared ahead so that ViewZoom can hold a reference to Shell before Shell's definition.
class Shell;

// Gives the webview service its zoom control; only the label "main" maps to a view.
class ViewZoom : public WebviewZoom {
 public:
  explicit ViewZoom(Shell& shell) : shell_(shell) {}
  Result<void> set_zoom(const std::string& label, double value) override;

 private:
  Shell& shell_;
};

// Owns everything for one run: services, the command table and dispatcher, the context, the page
// source, the application, the window and the view. Services call back into it as their
// ServiceHost, and the webview reports its events to it. Its lambdas capture this, so it must
// outlive the main loop.
class Shell : public ServiceHost, public WebviewEvents {
 public:
  // Records the thread that builds the shell. on_message compares against it to choose between
  // answering directly and posting the answer.
  explicit Shell(ShellOptions options) : options_(std::move(options)), main_id_(std::this_thread::get_id()) {}
  ~Shell() override;

  int run();

  // ServiceHost
  [[nodiscard]] const context::AppContext& context() const override { return *context_; }
  MainThread& main_thread() override { return main_thread_; }
  ResourceTable& resources() override { return resources_; }
  Result<std::shared_ptr<ChannelSender>> open_channel(const nlohmann::json& arg) override;
  void request_restart() override;

  // WebviewEvents
  void on_message(std::string text, PageAnswer answer) override;
  void on_scheme_request(WebKitURISchemeRequest* request) override;
  void on_load_committed() override;
  void on_web_process_terminated(WebKitWebProcessTerminationReason reason) override;
  void hand_to_opener(const char* uri) override;

  WebKitWebView* view() const { return view_; }

 private:
  void register_services();
  void add_service(const std::shared_ptr<ShellService>& service);
  Result<void> build_application();
  Result<void> create_window();
  Result<void> prepare_data_dirs(std::string& data, std::string& cache) const;
  MenuActions menu_actions();
  void run_script(const std::string& script);
  void load_app();
  void reload_or_give_up();
  void quit();
  void fail_startup(const std::string& line);

  static void on_activate(GtkApplication* app, gpointer self);

  ShellOptions options_;
  std::thread::id main_id_;
  std::string program_path_;
  GlibMainThread main_thread_;
  ResourceTable resources_;
  std::vector<std::shared_ptr<ShellService>> services_;
  std::shared_ptr<OpenerService> opener_service_;
  NativeCommands natives_ = NativeCommands::platform();
  // Every command the page can call, native and service alike.
  CommandTable commands_{main_thread_};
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
  // Decides whether another forced reload is allowed at a given time. When it refuses, the crash
  // notice is shown instead, at most once (notice_shown_).
  ForcedReloads forced_reloads_;
  bool notice_shown_ = false;
  bool fullscreen_ = false;
  bool restart_ = false;
  // Set to nonzero by fail_startup; run keeps it in preference to the loop's own status.
  int status_ = 0;
};

Result<void> ViewZoom::set_zoom(const std::string& label, double value) {
  // Any label other than "main" is refused, and so is a view already cleared by the window's
  // destroy handler.
  if (label != "main" || shell_.view() == nullptr) return make_error("webview not found: " + label);
  webkit_web_view_set_zoom_level(shell_.view(), value);
  return {};
}

Shell::~Shell() {
  if (app_ != nullptr) g_object_unref(app_);
}

// ---------------------------------------------------------------------------
// Start-up

int Shell::run() {
  // With SIGPIPE ignored, writing to a closed pipe returns an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  program_path_ = program_path();

  // 1–5: the services and the command bridge.
  register_services();

  // 6: the context, built on its own thread.
  auto built = context_on_startup_thread(options_.fault);
  if (!built) {
    std::cerr << built.error() << "\n";
    return kStartupFailureStatus;
  }
  // The context must exist before build_application, which reads its assets, page policy, product
  // name and identifier.
  context_.emplace(std::move(built.value()));

  // 7: the application.
  if (auto app = build_application(); !app) {
    std::cerr << "error while running Tamrel: " << app.error() << "\n";
    return kStartupFailureStatus;
  }

  // 8: the event loop; the window comes once it runs.
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
  int loop_status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  // A startup failure recorded during the loop wins over the loop's return value.
  if (status_ == 0) status_ = loop_status;
  // The helpers get time to finish their writes before any restart. A restart happens only when no
  // failure was recorded.
  let_web_processes_finish(window_);
  if (restart_ && status_ == 0) start_again(program_path_, options_.restart_args);
  return status_;
}

void Shell::register_services() {
  // 1–4: the services the program registers, in this order.
  auto opener = options_.opener ? options_.opener : std::make_shared<SystemOpener>();
  opener_service_ = std::make_shared<OpenerService>(opener, [this](std::string_view url) -> std::optional<std::string> {
    // The check reads the context lazily: until the context is built, no URL is offered for
    // opening.
    if (!context_) return std::nullopt;
    return context_->permissions.url_to_open(url);
  });
  add_service(opener_service_);
  add_service(options_.updater ? options_.updater : std::make_shared<UpdaterPlaceholder>());
  add_service(std::make_shared<ProcessService>());

  // 5: the native commands, in the same table.
  add_native_commands(commands_, natives_);
  dispatcher_ = std::make_unique<CallDispatcher>(
      [this](std::string_view command, const CallOrigin& origin) {
        // Dereferences context_ without a check. Calls come only from the page, and the page
        // exists only after run has built the context.
        return context_->permissions.allows(command, origin.window_label, origin.origin == kAppOrigin);
      },
      commands_);
}

void Shell::add_service(const std::shared_ptr<ShellService>& service) {
  services_.push_back(service);
  // Each service is kept for init and its commands join the shared table. The order of add_service
  // calls is the order in which build_application initialises them.
  shell::add_service(commands_, service);
}

Result<void> Shell::build_application() {
  if (options_.fault == StartupFault::application) return make_error("forced failure");
  if (context_->assets == nullptr && !options_.page_source) return make_error("the context has no asset table");
  // A page source given in the options replaces the context's asset table.
  source_ = options_.page_source ? options_.page_source : std::make_shared<AssetTableSource>(*context_->assets);
  page_csp_ = context_->page_csp();

  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    // The message names the DISPLAY value, or nothing when it is unset.
    return make_error(std::string("cannot open display: ") + (display != nullptr ? display : ""));
  }
  g_set_application_name(context_->product_name.c_str());
  // NON_UNIQUE makes each launch run its own instance instead of handing over to one already
  // running.
  app_ = gtk_application_new(context_->identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  if (app_ == nullptr) return make_error("cannot create the application");

  // The shell's built-in services, then the ones registered at start-up, initialised in order.
  add_service(std::make_shared<AppService>());
  add_service(std::make_shared<WebviewService>(std::make_shared<ViewZoom>(*this)));
  add_service(std::make_shared<ResourcesService>());
  // Initialisation follows registration order: the opener, updater and process services, then App,
  // Webview and Resources. The first failure stops start-up with that service's name as a prefix.
  for (const auto& service : services_) {
    if (auto ready = service->init(*this); !ready)
      return make_error(std::string(service->name()) + ": " + ready.error());
  }
  return {};
}

void Shell::on_activate(GtkApplication*, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  // A later activate only raises the window that already exists.
  if (shell->window_ != nullptr) return gtk_window_present(GTK_WINDOW(shell->window_));
  if (auto made = shell->create_window(); !made) shell->fail_startup("Failed to setup app: " + made.error());
}

void Shell::fail_startup(const std::string& line) {
  std::cerr << line << "\n";
  status_ = kStartupFailureStatus;
  // Ending the loop sends run on with status_ already set, so run returns kStartupFailureStatus.
  quit();
}

Result<void> Shell::prepare_data_dirs(std::string& data, std::string& cache) const {
  const std::string& id = context_->identifier;
  if (options_.data_dir) {
    // With data_dir "/tmp/t" and identifier "app.id", this gives "/tmp/t/data/app.id" and
    // "/tmp/t/cache/app.id". Without it, the user's XDG data and cache folders are used. Both
    // folders are created with mode 0700.
    data = *options_.data_dir + "/data/" + id;
    cache = *options_.data_dir + "/cache/" + id;
  } else {
    data = std::string(g_get_user_data_dir()) + "/" + id;
    cache = std::string(g_get_user_cache_dir()) + "/" + id;
  }
  for (const auto* dir : {&data, &cache}) {
    if (g_mkdir_with_parents(dir->c_str(), 0700) != 0) {
      return make_error("cannot create " + *dir + ": " + system_text(errno));
    }
  }
  return {};
}

// ---------------------------------------------------------------------------
// The window

Result<void> Shell::create_window() {
  if (options_.fault == StartupFault::window) return make_error("forced failure");
  std::string data_dir, cache_dir;
  if (auto dirs = prepare_data_dirs(data_dir, cache_dir); !dirs) return dirs;
  auto view = create_webview(data_dir, cache_dir, *this);
  if (!view) return make_error(view.error());
  view_ = view.value();

  window_ = create_main_window(app_, *context_);
  g_signal_connect(
      window_, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
        // Tracks the window's real state so toggle_full_screen knows which way to switch.
        static_cast<Shell*>(self)->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        return FALSE;
      }),
      this);
  // Clearing both pointers on destroy lets run_script, load_app, the zoom and the menu actions see
  // that the page is gone and do nothing.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* shell = static_cast<Shell*>(self);
                     shell->window_ = nullptr;
                     shell->view_ = nullptr;
                   }),
                   this);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), build_menu_bar(window_, *context_, menu_actions()), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);

  paint_ground(window_, view_);
  const std::string& url = context_->window.url;
  // A URL containing "://" is used whole; any other URL is appended to kAppRoot.
  app_url_ = url.find("://") != std::string::npos ? url : std::string(kAppRoot) + url;
  webkit_web_view_load_uri(view_, app_url_.c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  if (options_.window_observer) options_.window_observer->window_ready(window_, view_);
  return {};
}

MenuActions Shell::menu_actions() {
  MenuActions actions;
  actions.quit = [this] { quit(); };
  actions.toggle_full_screen = [this] {
    if (window_ == nullptr) return;
    if (fullscreen_)
      gtk_window_unfullscreen(GTK_WINDOW(window_));
    else
      gtk_window_fullscreen(GTK_WINDOW(window_));
  };
  actions.edit = [this](const char* command) {
    if (view_ != nullptr) webkit_web_view_execute_editing_command(view_, command);
  };
  return actions;
}

void Shell::quit() {
  // Destroying the window first runs the destroy handler, so window_ and view_ are null before the
  // loop stops.
  if (window_ != nullptr) gtk_widget_destroy(window_);
  g_application_quit(G_APPLICATION(app_));
}

void Shell::load_app() {
  if (view_ != nullptr) webkit_web_view_load_uri(view_, app_url_.c_str());
}

void Shell::on_load_committed() {
  if (view_ == nullptr) return;
  // Every commit, even of an application page, starts a new generation. This drops answers and
  // channel scripts that were made for the previous document.
  ++page_generation_;
  const char* uri = webkit_web_view_get_uri(view_);
  if (uri != nullptr && is_app_page(uri)) return;
  // The main frame shows the application or nothing: a blank or made-up document
  // there would leave a window without the page and its bridge.
  std::cerr << "the window left the application for " << (uri != nullptr ? uri : "(none)") << "; loading it again\n";
  // The reload is posted, so it runs after the current load-changed handler has returned.
  main_thread_.post([this] { reload_or_give_up(); });
}

void Shell::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
  // A lost web process also ends the document, so its answers and channels are dropped too.
  ++page_generation_;
  std::cerr << "the page's web process ended ("
            << (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash") << ")\n";
  reload_or_give_up();
}

void Shell::reload_or_give_up() {
  // While reloads are allowed, the app page loads again. After that, the notice is shown once,
  // only while a window exists, and its action quits.
  if (forced_reloads_.allow(ForcedReloads::Clock::now())) return load_app();
  if (notice_shown_ || window_ == nullptr) return;
  notice_shown_ = true;
  show_crash_notice(window_, *context_, [this] { quit(); });
}

void Shell::request_restart() {
  // run reads restart_ after the loop ends and starts the program again only if the status is
  // still 0.
  restart_ = true;
  // After the current call has been answered: end the loop, then start anew.
  main_thread_.post([this] { quit(); });
}

// ---------------------------------------------------------------------------
// Page bridge, scheme and navigation

void Shell::on_message(std::string text, PageAnswer answer_page) {
  std::thread::id main_id = main_id_;
  MainThread* main = &main_thread_;
  // The answer is tied to the document that asked; if a commit or crash comes before the reply,
  // the reply is dropped.
  const std::uint64_t generation = page_generation_;
  ServiceReply answer = [this, answer_page = std::move(answer_page), main_id, main, generation](CommandResult result) {
    auto deliver = [this, answer_page, generation, text = encode_answer(result)] {
      if (page_generation_ == generation) answer_page(text);  // else the page that asked is gone
    };
    // page_generation_ is read only on the main thread: a reply arriving there is delivered at
    // once, and one from any other thread is posted.
    if (std::this_thread::get_id() == main_id) return deliver();
    main->post(std::move(deliver));
  };
  dispatcher_->dispatch(std::move(text), std::move(answer));
}

void Shell::run_script(const std::string& script) {
  if (view_ == nullptr) return;  // the page is gone: the message is dropped
  run_page_script(view_, script);
}

Result<std::shared_ptr<ChannelSender>> Shell::open_channel(const nlohmann::json& arg) {
  auto id = parse_channel_arg(arg);
  if (!id) return make_error("invalid channel argument");
  // The channel's scripts run only while the same document is shown. run_script also drops them
  // once the view is gone.
  const std::uint64_t generation = page_generation_;
  return std::shared_ptr<ChannelSender>(std::make_shared<ShellChannelSender>(
      *id,
      [this, generation](const std::string& script) {
        if (page_generation_ == generation) run_script(script);  // else its page is gone
      },
      main_thread_));
}

void Shell::on_scheme_request(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Any path that is not the save route is served from the page source.
  if (path == nullptr || !is_save_route(path)) return finish_scheme_request(request, *source_, page_csp_);
  // Only a request from this shell's own view, while that view shows an application page, is
  // marked as coming from the window "main".
  const bool from_main = view_ != nullptr && webkit_uri_scheme_request_get_web_view(request) == view_ &&
                         is_app_page(webkit_web_view_get_uri(view_) != nullptr ? webkit_web_view_get_uri(view_) : "");
  finish_save_request(request, save_post_of(request, from_main), commands_, natives_.save_download_streamed);
}

void Shell::hand_to_opener(const char* uri) {
  // A refused or failed open is only logged; the navigation was already ignored.
  if (auto opened = opener_service_->open_in_scope(uri); !opened) std::cerr << opened.error() << "\n";
}

}  // namespace

int run_shell(ShellOptions options) {
  // The shell lives on this stack for the whole run, and g_application_run returns before it is
  // destroyed.
  Shell shell(std::move(options));
  return shell.run();
}

}  // namespace tamrel::shell
