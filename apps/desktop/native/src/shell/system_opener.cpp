/*
 * Hands URIs and files to the desktop through GIO. open_uri launches the default handler for a
 * URI. reveal turns each existing path into a file URI and asks the session bus's FileManager1 to
 * select them. When that call fails, it opens the first path's folder instead. GError messages
 * become the error results.
 */
#include "shell/system_opener.hpp"

#include <gio/gio.h>

#include <memory>

namespace tamrel::shell {

namespace {

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFree>;

// Copies the message and then frees the error; a null error gives "unknown error".
std::string take_error(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

Result<void> show_items(const std::vector<std::string>& uris) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) return make_error(take_error(error));
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const auto& uri : uris) g_variant_builder_add(&list, "s", uri.c_str());
  // The empty second argument is the startup id; the 3000 ms timeout bounds how long this call
  // blocks the calling thread.
  GVariant* answer = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(ass)", &list, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
  g_object_unref(bus);
  if (answer == nullptr) return make_error(take_error(error));
  g_variant_unref(answer);
  return {};
}

}  // namespace

Result<void> SystemOpener::open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return make_error(take_error(error));
  return {};
}

Result<void> SystemOpener::reveal(const std::vector<std::string>& paths) {
  std::vector<std::string> uris;
  for (const auto& path : paths) {
    // One missing path refuses the whole call before the bus is asked.
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return make_error("file not found: " + path);
    GError* error = nullptr;
    GString_ uri(g_filename_to_uri(path.c_str(), nullptr, &error));
    if (!uri) return make_error(take_error(error));
    uris.emplace_back(uri.get());
  }
  if (show_items(uris)) return {};
  // No file manager on the bus: open the folder instead.
  GString_ folder(g_path_get_dirname(paths.front().c_str()));
  GError* error = nullptr;
  GString_ folder_uri(g_filename_to_uri(folder.get(), nullptr, &error));
  if (!folder_uri) return make_error(take_error(error));
  return open_uri(folder_uri.get());
}

}  // namespace tamrel::shell
