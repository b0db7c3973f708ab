#include "context/app_context.hpp"
#include "context/url_scope.hpp"

#include <gtest/gtest.h>

using tamrel::context::Permissions;

namespace {

// One table for both checks of the shell: a command call (name, window, whether
// it comes from an application page) or a URL handed to plugin:opener|open_url.
struct Case {
  enum Kind { kCommand, kUrl } kind;
  std::string_view input;
  bool allowed;
  std::string_view window = "main";
  bool from_app_page = true;
};

const Case kCases[] = {
    // Granted commands, one per service.
    {Case::kCommand, "plugin:app|version", true},
    {Case::kCommand, "plugin:app|shell_version", true},
    {Case::kCommand, "plugin:event|listen", true},
    {Case::kCommand, "plugin:image|rgba", true},
    {Case::kCommand, "plugin:menu|set_as_windows_menu_for_nsapp", true},
    {Case::kCommand, "plugin:opener|open_url", true},
    {Case::kCommand, "plugin:opener|reveal_item_in_dir", true},
    {Case::kCommand, "plugin:path|resolve_directory", true},
    {Case::kCommand, "plugin:process|restart", true},
    {Case::kCommand, "plugin:resources|close", true},
    {Case::kCommand, "plugin:tray|show_menu", true},
    {Case::kCommand, "plugin:updater|check", true},
    {Case::kCommand, "plugin:updater|download_and_install", true},
    {Case::kCommand, "plugin:webview|set_webview_zoom", true},
    {Case::kCommand, "plugin:window|scene_identifier", true},
    // Not granted.
    {Case::kCommand, "plugin:process|exit", false},
    {Case::kCommand, "plugin:opener|open_path", false},
    {Case::kCommand, "plugin:opener|allow-default-urls", false},
    {Case::kCommand, "plugin:window|close", false},
    {Case::kCommand, "plugin:window|set_title", false},
    {Case::kCommand, "plugin:window|create", false},
    {Case::kCommand, "plugin:webview|create_webview", false},
    {Case::kCommand, "plugin:app|app_hide", false},
    {Case::kCommand, "plugin:app|set_app_theme", false},
    {Case::kCommand, "plugin:app|remove_data_store", false},
    {Case::kCommand, "plugin:App|version", false},
    {Case::kCommand, "plugin:app|version ", false},
    {Case::kCommand, "app|version", false},
    {Case::kCommand, "version", false},
    {Case::kCommand, "computer_name", false},  // native commands never come through here
    {Case::kCommand, "", false},
    // Granted command, wrong caller.
    {Case::kCommand, "plugin:app|version", false, "other"},
    {Case::kCommand, "plugin:app|version", false, "Main"},
    {Case::kCommand, "plugin:app|version", false, ""},
    {Case::kCommand, "plugin:process|restart", false, "main", false},  // a remote page
    {Case::kCommand, "plugin:opener|open_url", false, "main", false},

    // The five patterns.
    {Case::kUrl, "https://tamrel.app/gizlilik/", true},
    {Case::kUrl, "https://tamrel.app/indir/", true},
    {Case::kUrl, "https://tamrel.app", true},
    {Case::kUrl, "HTTPS://TAMREL.APP/indir/", true},
    {Case::kUrl, "https://tamrel.app:443/indir/", true},
    {Case::kUrl, "https://takip.tamrel.app/Ab3dE9", true},
    {Case::kUrl, "https://wa.me/905321234567", true},
    {Case::kUrl, "https://wa.me/905321234567?text=%231042%20numaral%C4%B1%20servis", true},
    {Case::kUrl, "mailto:destek@tamrel.app", true},
    {Case::kUrl, "MAILTO:destek@tamrel.app?subject=Merhaba", true},
    {Case::kUrl, "https://www.turkiye.gov.tr/imei-sorgulama", true},
    {Case::kUrl, "https://www.turkiye.gov.tr/imei%2Dsorgulama", true},  // same page, escaped
    {Case::kUrl, "https://www.turkiye.gov.tr/x/../imei-sorgulama", true},
    {Case::kUrl, "https://WWW.Turkiye.GOV.tr/imei-sorgulama", true},
    // e-Devlet: only that page.
    {Case::kUrl, "https://www.turkiye.gov.tr/", false},
    {Case::kUrl, "https://www.turkiye.gov.tr/imei-sorgulama/", false},
    {Case::kUrl, "https://www.turkiye.gov.tr/imei-sorgulamax", false},
    {Case::kUrl, "https://www.turkiye.gov.tr/imei-sorgulama?x=1", false},
    {Case::kUrl, "https://www.turkiye.gov.tr/imei-sorgulama#top", false},
    {Case::kUrl, "https://www.turkiye.gov.tr/IMEI-SORGULAMA", false},
    {Case::kUrl, "https://www.turkiye.gov.tr/imei-sorgulama%2F..", false},
    {Case::kUrl, "https://turkiye.gov.tr/imei-sorgulama", false},
    {Case::kUrl, "http://www.turkiye.gov.tr/imei-sorgulama", false},
    // Schemes and ports.
    {Case::kUrl, "tel:+905321234567", false},
    {Case::kUrl, "http://tamrel.app/", false},
    {Case::kUrl, "http://wa.me/905321234567", false},
    {Case::kUrl, "file:///etc/passwd", false},
    {Case::kUrl, "javascript:alert(1)", false},
    {Case::kUrl, "https://wa.me:8443/905321234567", false},
    {Case::kUrl, "https://wa.me:80/", false},
    {Case::kUrl, "https://wa.me:x/", false},
    // Look-alike hosts.
    {Case::kUrl, "https://wa.me.evil.com/", false},
    {Case::kUrl, "https://evil-wa.me/", false},
    {Case::kUrl, "https://evilwa.me/", false},
    {Case::kUrl, "https://wa.me./", false},
    {Case::kUrl, "https://wa%2Eme/", false},
    {Case::kUrl, "https://tamrel.app.evil.com/", false},
    {Case::kUrl, "https://xtakip.tamrel.app/", false},
    {Case::kUrl, "https://api.tamrel.app/", false},
    {Case::kUrl, "https://ŵa.me/", false},
    // User-info and parser-confusion tricks.
    {Case::kUrl, "https://wa.me@evil.com/", false},
    {Case::kUrl, "https://wa.me:443@evil.com/", false},
    {Case::kUrl, "https://user:pass@wa.me/", false},
    {Case::kUrl, "https://evil.com/?x=https://wa.me/", false},
    {Case::kUrl, "https://evil.com#https://wa.me/", false},
    {Case::kUrl, "https://wa.me\\@evil.com/", false},
    {Case::kUrl, "https://evil.com\\wa.me/", false},
    {Case::kUrl, "https://wa.me /", false},
    {Case::kUrl, "https://wa.me/\n", false},
    {Case::kUrl, " https://wa.me/", false},
    {Case::kUrl, "https:wa.me/", false},
    {Case::kUrl, "//wa.me/", false},
    {Case::kUrl, "https://wa.me/%", false},
    {Case::kUrl, "https://wa.me/%zz", false},
    {Case::kUrl, "", false},
};

TEST(Permissions, CommandsAndUrlScope) {
  const Permissions permissions;
  for (const auto& c : kCases) {
    bool allowed = c.kind == Case::kCommand ? permissions.allows(c.input, c.window, c.from_app_page)
                                            : permissions.url_in_scope(c.input);
    EXPECT_EQ(allowed, c.allowed) << (c.kind == Case::kCommand ? "command " : "url ") << '"' << c.input
                                  << "\" window \"" << c.window << '"';
  }
  EXPECT_EQ(permissions.command_count(), 106U);
}

TEST(Permissions, TheUrlToOpenIsTheNormalisedOne) {
  const Permissions permissions;
  EXPECT_EQ(permissions.url_to_open("HTTPS://Wa.Me:443/a/./b/../905321234567"), "https://wa.me/a/905321234567");
  EXPECT_EQ(permissions.url_to_open("https://takip.tamrel.app/r/%7e1"), "https://takip.tamrel.app/r/~1");
  EXPECT_EQ(permissions.url_to_open("https://evil.example/"), std::nullopt);
}

TEST(UrlScope, CanonicalForm) {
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
