/*
 * Serves requests for the application's URI scheme inside WebKit. Ordinary requests go through
 * finish_scheme_request: it takes the host and path, asks answer_scheme_request for an answer, and
 * writes that answer with respond. Save posts first pass through save_post_of, which gathers the
 * method, query, referrer, length and window label. finish_save_request then checks the post,
 * streams the body to the save function on a worker through CommandTable::off_main, and posts the
 * JSON answer back to the main thread. PendingSave holds the request and body references across
 * that hop until the single reply is given.
 */
#include "shell/gtk_scheme.hpp"

#include "bridge/command_bridge.hpp"
#include "shell/page_call.hpp"

#include <libsoup/soup.h>

#include <charconv>
#include <exception>
#include <memory>

namespace tamrel::shell {

namespace {

void respond(WebKitURISchemeRequest* request, int status, const std::string& content_type, std::string text,
             const std::optional<std::string>& csp) {
  // The text moves to the heap and the GBytes owns it. Its free function deletes the string when
  // the last reference to the bytes goes, so the stream can still read it after respond returns.
  auto* body = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer b) { delete static_cast<std::string*>(b); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  g_bytes_unref(bytes);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), status == 200 ? "OK" : "Not Found");
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  // The policy header is added only when an answer carries one; save answers pass nullopt, so they
  // never get it.
  if (csp) soup_message_headers_append(headers, "Content-Security-Policy", csp->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Ends the request with a GIO error instead of an HTTP answer. It is used when an exception
// escapes, so the page sees a failed load rather than a status.
void fail(WebKitURISchemeRequest* request, const char* text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The command's answer, in the shape the bridge gives the page.
void answer_save(WebKitURISchemeRequest* request, const CommandResult& result) {
  respond(request, 200, "application/json", encode_answer(result), std::nullopt);
}

// A null header table and a missing header both give nullopt; a header that is present but empty
// gives an empty string.
std::optional<std::string> header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Only a whole unsigned decimal counts: "42" gives 42, while "42x", "-1", "" or a value past
// uint64 give nullopt, because from_chars must succeed and consume every character.
std::optional<std::uint64_t> length_of(const std::optional<std::string>& text) {
  std::uint64_t length = 0;
  if (!text) return std::nullopt;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
  return error == std::errc() && end == text->data() + text->size() ? std::optional(length) : std::nullopt;
}

// The request body, read a buffer at a time (no body: an empty file).
downloads::ByteSource body_source(GInputStream* body) {
  // Each call reads at most room bytes and returns the count; 0 means the end. A null body reads
  // as empty at once. A read error becomes an error result with GLib's message, or a fixed text if
  // there is none.
  return [body](std::uint8_t* buffer, std::size_t room) -> Result<std::size_t> {
    if (body == nullptr) return std::size_t{0};
    GError* error = nullptr;
    gssize got = g_input_stream_read(body, buffer, room, nullptr, &error);
    if (got < 0) {
      std::string text = error != nullptr ? error->message : "the file could not be read";
      if (error != nullptr) g_error_free(error);
      return make_error(std::move(text));
    }
    return static_cast<std::size_t>(got);
  };
}

// A request and its body, held until the one answer is given on the main thread,
// which also lets them go (WebKit's objects are not finalized on a worker).
class PendingSave {
 public:
  // Takes its own reference to the request and takes over the body reference as given; release
  // drops both.
  PendingSave(WebKitURISchemeRequest* request, GInputStream* body)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), body_(body) {}
  ~PendingSave() { release(); }
  PendingSave(const PendingSave&) = delete;
  PendingSave& operator=(const PendingSave&) = delete;

  [[nodiscard]] GInputStream* body() const { return body_; }
  void answer(const CommandResult& result) {
    // Only the first call replies. Once release has nulled request_, later calls from either the
    // worker path or the error callback do nothing.
    if (request_ == nullptr) return;
    answer_save(request_, result);
    release();
  }

 private:
  void release() {
    if (body_ != nullptr) g_object_unref(body_);
    if (request_ != nullptr) g_object_unref(request_);
    body_ = nullptr;
    request_ = nullptr;
  }

  WebKitURISchemeRequest* request_;
  GInputStream* body_;
};

}  // namespace

SavePost save_post_of(WebKitURISchemeRequest* request, bool from_main_window) {
  SavePost post;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  post.method = method != nullptr ? method : "";
  // The query is kept percent-encoded. A URI that does not parse leaves the query empty.
  if (GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr)) {
    if (const char* query = g_uri_get_query(uri)) post.query = query;
    g_uri_unref(uri);
  }
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  post.referrer = header(headers, "Referer");
  post.length = length_of(header(headers, "Content-Length"));
  post.window_label = from_main_window ? "main" : "";
  return post;
}

void finish_save_request(WebKitURISchemeRequest* request, const SavePost& post, const CommandTable& table,
                         const SaveStreamed& save) {
  try {
    auto name = accept_save_post(table, post);
    // A rejected post is answered at once and its body is never asked for.
    if (!name) return answer_save(request, CommandResult::failure(name.error()));
    auto pending = std::make_shared<PendingSave>(request, webkit_uri_scheme_request_get_http_body(request));
    MainThread* main = &table.main_thread();
    // The worker's result is moved into a task for the main thread, so WebKit always gets the
    // reply there.
    auto answer = [main, pending](CommandResult result) {
      main->post([pending, result = std::move(result)] { pending->answer(result); });
    };
    table.off_main(
        [pending, answer, save, name = std::move(name).value()] {
          try {
            // at_most caps the body at kSaveFileLimit. An exception from save becomes a failure
            // answer, so the request still gets its reply.
            answer(save(name, at_most(body_source(pending->body()), kSaveFileLimit)));
          } catch (const std::exception& e) {
            answer(CommandResult::failure(e.what()));
          }
        },
        [pending](const std::string& error) { pending->answer(CommandResult::failure(error)); });
  } catch (const std::exception& e) {
    // Reached only when something throws before the work is handed off; the request then ends with
    // a GIO error.
    fail(request, e.what());
  }
}

void finish_scheme_request(WebKitURISchemeRequest* request, const PageSource& source, const std::string& page_csp) {
  try {
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    // A URI that cannot be parsed, or has no host, gives an empty host; a missing path becomes
    // "/".
    std::string host = uri != nullptr && g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    if (uri != nullptr) g_uri_unref(uri);
    const char* path = webkit_uri_scheme_request_get_path(request);
    SchemeAnswer answer = answer_scheme_request(source, host, path != nullptr ? path : "/", page_csp);
    respond(request, answer.status, answer.content_type, std::move(answer.body), answer.csp);
  } catch (const std::exception& e) {
    fail(request, e.what());
  }
}

}  // namespace tamrel::shell
