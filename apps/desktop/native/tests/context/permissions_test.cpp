/*
 * Checks the allow-list held by Permissions and the URL helpers beside it. A command call is
 * judged by its exact command name, its exact window label and whether it comes from an
 * application page. The URL checks read a JSON table shared with the page's own tests, compare
 * url_to_open with the canonical form from normalise_url, and test glob_match, which must match a
 * pattern against the whole text. Each test builds its own default Permissions, so no state passes
 * between them.
 */
#include "context/app_context.hpp"
#include "context/url_scope.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using tamrel::context::Permissions;

namespace {

// Command calls: the name, the calling window and whether it comes from an
// application page.
struct Case {
  // Commands are compared as written, so case, spacing and the "plugin:" prefix all count.
  std::string_view command;
  bool allowed;
  // Defaults to the main window and an application page, so most rows give only the command and
  // the expected answer.
  std::string_view window = "main";
  bool from_app_page = true;
};

// The refused rows show that matching is exact. "plugin:App|version", a trailing space and a
// missing "plugin:" prefix each fail, as do the window labels "other", "Main" and the empty one. A
// granted command is also refused when the caller is not an application page.
const Case kCases[] = {
    // Granted commands, one per service.
    {"plugin:app|version", true},
    {"plugin:app|shell_version", true},
    {"plugin:event|listen", true},
    {"plugin:image|rgba", true},
    {"plugin:menu|set_as_windows_menu_for_nsapp", true},
    {"plugin:opener|open_url", true},
    {"plugin:opener|reveal_item_in_dir", true},
    {"plugin:path|resolve_directory", true},
    {"plugin:process|restart", true},
    {"plugin:resources|close", true},
    {"plugin:tray|show_menu", true},
    {"plugin:updater|check", true},
    {"plugin:updater|download_and_install", true},
    {"plugin:webview|set_webview_zoom", true},
    {"plugin:window|scene_identifier", true},
    // Not granted.
    {"plugin:process|exit", false},
    {"plugin:opener|open_path", false},
    {"plugin:opener|allow-default-urls", false},
    {"plugin:window|close", false},
    {"plugin:window|set_title", false},
    {"plugin:window|create", false},
    {"plugin:webview|create_webview", false},
    {"plugin:app|app_hide", false},
    {"plugin:app|set_app_theme", false},
    {"plugin:app|remove_data_store", false},
    {"plugin:App|version", false},
    {"plugin:app|version ", false},
    {"app|version", false},
    {"version", false},
    {"computer_name", false},  // native commands never come through here
    {"", false},
    // Granted command, wrong caller.
    {"plugin:app|version", false, "other"},
    {"plugin:app|version", false, "Main"},
    {"plugin:app|version", false, ""},
    {"plugin:process|restart", false, "main", false},  // a remote page
    {"plugin:opener|open_url", false, "main", false},

};

TEST(Permissions, Commands) {
  const Permissions permissions;
  for (const auto& c : kCases) {
    EXPECT_EQ(permissions.allows(c.command, c.window, c.from_app_page), c.allowed)
        << "command \"" << c.command << "\" window \"" << c.window << '"';
  }
  // Pins how many commands the object knows, so a command added or dropped shows up here even when
  // no row above names it.
  EXPECT_EQ(permissions.command_count(), 106U);
}

// The links the opener takes: one table shared with the page's own check
// (src/data/links.test.ts), so that a link is judged the same in both places.
TEST(Permissions, UrlScopeOfTheSharedTable) {
  // TAMREL_URL_SCOPE_CASES names the shared JSON file. parse throws on a missing or malformed
  // file, which fails the test.
  std::ifstream file(TAMREL_URL_SCOPE_CASES);
  const auto table = nlohmann::json::parse(file);
  const Permissions permissions;
  std::size_t counted[2] = {0, 0};
  for (const auto& group : table.at("groups")) {
    for (const bool allowed : {true, false}) {
      // A group may list "allowed" and "refused" URLs, and a missing list reads as an empty array.
      // That is why the minimum counts below are needed to catch a table read with the wrong keys.
      for (const auto& url : group.value(allowed ? "allowed" : "refused", nlohmann::json::array())) {
        EXPECT_EQ(permissions.url_in_scope(url.get<std::string>()), allowed)
            << group.at("name").get<std::string>() << ": " << url;
        // counted[1] totals the allowed URLs and counted[0] the refused ones.
        ++counted[allowed ? 1 : 0];
      }
    }
  }
  // A table read wrongly must not pass by checking nothing.
  EXPECT_GE(counted[1], 10U);
  EXPECT_GE(counted[0], 40U);
}

TEST(Permissions, TheUrlToOpenIsTheNormalisedOne) {
  const Permissions permissions;
  // Before the scope check, the scheme and host are lowered, the default port 443 is dropped, and
  // "./" and "b/.." are resolved. The caller gets that form back.
  EXPECT_EQ(permissions.url_to_open("HTTPS://Wa.Me:443/a/./b/../905321234567"), "https://wa.me/a/905321234567");
  // %7e decodes to "~", an unreserved character, so the opened URL carries it literally.
  EXPECT_EQ(permissions.url_to_open("https://takip.tamrel.app/r/%7e1"), "https://takip.tamrel.app/r/~1");
  // A host outside the scope gives no URL at all.
  EXPECT_EQ(permissions.url_to_open("https://evil.example/"), std::nullopt);
}

TEST(UrlScope, CanonicalForm) {
  // Percent-escapes of unreserved characters (%7e, %41) are decoded. Other escapes keep their
  // escape with upper-case hex, so %2f stays %2F and no path separator is invented; the same holds
  // in the query and fragment. ".." above the root is dropped, an empty path becomes "/", a
  // non-default port such as 1420 is kept, and a mailto URL comes back unchanged.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"HTTPS://Wa.Me", "https://wa.me/"},
      {"https://wa.me:443/a/./b/../c", "https://wa.me/a/c"},
      {"https://wa.me/%7e%41%2f%c4%b1", "https://wa.me/~A%2F%C4%B1"},
      {"https://wa.me/a?%41=%c4#%7E", "https://wa.me/a?A=%C4#~"},
      {"https://wa.me/../../x", "https://wa.me/x"},
      {"http://localhost:1420", "http://localhost:1420/"},
      {"mailto:a@b.c", "mailto:a@b.c"},
  };
  for (const auto& [url, canonical] : cases) {
    // A refusal prints as "<refused>", so a nullopt reads clearly in the failure message.
    EXPECT_EQ(tamrel::context::normalise_url(url).value_or("<refused>"), canonical) << url;
  }
}

TEST(UrlScope, GlobMatchesTheWholeText) {
  using tamrel::context::glob_match;
  EXPECT_TRUE(glob_match("https://wa.me/*", "https://wa.me/"));
  EXPECT_TRUE(glob_match("https://wa.me/*", "https://wa.me/a/b?c"));
  EXPECT_TRUE(glob_match("a*b*c", "aXbYbZc"));
  EXPECT_FALSE(glob_match("https://wa.me/*", "https://wa.me"));
  EXPECT_FALSE(glob_match("https://wa.me/x", "https://wa.me/xy"));
  EXPECT_FALSE(glob_match("https://wa.me/x", "xhttps://wa.me/x"));
  EXPECT_TRUE(glob_match("*", ""));
  // Long text against many stars stays quick (no back-tracking blow-up).
  EXPECT_FALSE(glob_match("*a*a*a*a*a*a*a*b", std::string(20000, 'a')));
}

}  // namespace
