// The shell's save route takes save_download's rules from the one table: who may
// post, the largest file, and the command's own refusal of a missing name; a body
// that runs past the limit is cut off with the same refusal.

#include "shell/save_route.hpp"
#include "bridge/command_bridge.hpp"
#include "fakes.hpp"
#include "shell/app_origin.hpp"
#include "shell/page_call.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tamrel::shell {
namespace {

using testing::FakeHost;

// Every native command fails with "not here" except read_print_target, which is the real function.
// The route checks come from the table's rules for save_download, not from its work.
NativeCommands refusing_all() {
  NativeCommands c;
  auto no = [] { return CommandResult::failure("not here"); };
  c.computer_name = no;
  c.list_printers = no;
  c.read_print_target = printer::read_print_target;
  c.print_raw = [no](const auto&, const auto&) { return no(); };
  c.printer_status = [no](const auto&) { return no(); };
  c.secure_get = [no](const auto&) { return no(); };
  c.secure_set = [no](const auto&, const auto&) { return no(); };
  c.secure_delete = [no](const auto&) { return no(); };
  c.save_download = [no](const auto&, const auto&) { return no(); };
  c.edevlet_get = [no](const auto&, const auto&) { return no(); };
  return c;
}

SavePost from_app(std::string query) {
  // A POST from the app root's analytics page in the main window, with a 10-byte body. The fields
  // are method, query, referrer, length and window label, in that order.
  return {"POST", std::move(query), std::string(kAppRoot) + "analytics", std::uint64_t{10}, "main"};
}

TEST(SaveRoute, OnlyTheApplicationPagesPostsWithinTheLimitAndWithANameAreTaken) {
  FakeHost host;
  CommandTable table{host.main};
  add_native_commands(table, refusing_all());

  // The name is percent-decoded as UTF-8. When name appears twice, the first one is used.
  auto name = accept_save_post(table, from_app("name=d%C4%B1%C5%9Fa%20aktar%C4%B1m.xlsx&name=other"));
  ASSERT_TRUE(name.ok()) << name.error();
  EXPECT_EQ(name.value(), "dışa aktarım.xlsx");

  const std::string refused_origin = CallDispatcher::refused_origin_text();
  const std::string not_granted = "save_download not allowed for this window";
  struct Case {
    const char* what;
    SavePost post;
    std::string error;
  };
  // Copies the good post and applies one change, so each case differs from an accepted post in a
  // single field.
  auto with = [](SavePost post, auto change) {
    change(post);
    return post;
  };
  // Origin problems get the origin refusal. An empty window label passes the origin check but
  // fails the grant. Method, size and a missing name each have their own text.
  const Case cases[] = {
      {"another origin", with(from_app("name=a.xlsx"), [](SavePost& p) { p.referrer = "https://elsewhere.example/x"; }),
       refused_origin},
      {"a look-alike host",
       with(from_app("name=a.xlsx"), [](SavePost& p) { p.referrer = "shell://localhost.example/"; }), refused_origin},
      {"a frame of the page's own making",
       with(from_app("name=a.xlsx"), [](SavePost& p) { p.referrer = "about:srcdoc"; }), refused_origin},
      {"no referrer", with(from_app("name=a.xlsx"), [](SavePost& p) { p.referrer.reset(); }), refused_origin},
      {"another view", with(from_app("name=a.xlsx"), [](SavePost& p) { p.window_label = ""; }), not_granted},
      {"a GET", with(from_app("name=a.xlsx"), [](SavePost& p) { p.method = "GET"; }), "the save route takes POST only"},
      {"a body above the limit",
       with(from_app("name=a.xlsx"), [](SavePost& p) { p.length = std::uint64_t{kSaveFileLimit} + 1; }),
       too_large_text(kSaveFileLimit + 1, "save_download", kSaveFileLimit)},
      {"no name", from_app("nam=a.xlsx"),
       "invalid args `name` for command `save_download`: command save_download missing required key name"},
  };
  for (const auto& c : cases) {
    auto refused = accept_save_post(table, c.post);
    ASSERT_FALSE(refused.ok()) << c.what;
    EXPECT_EQ(refused.error(), c.error) << c.what;
  }
  // The limit itself is taken.
  EXPECT_TRUE(accept_save_post(table, with(from_app("name=a"), [](SavePost& p) { p.length = kSaveFileLimit; })).ok());
}

TEST(SaveRoute, ABodyThatRunsPastTheLimitIsCutOffWithTheSizeRefusal) {
  // A reader that fills every buffer it is given and never reports an end.
  auto endless = [](std::uint8_t* buffer, std::size_t room) -> Result<std::size_t> {
    std::fill_n(buffer, room, std::uint8_t{1});
    return room;
  };
  // at_most counts bytes across reads. The first two reads bring the total to 1000 and then 2000,
  // both within 2500. The third brings it to 3000 and is refused with that total in the size text.
  auto source = at_most(endless, 2500);
  std::vector<std::uint8_t> buffer(1000);
  EXPECT_EQ(source(buffer.data(), buffer.size()).value(), 1000U);
  EXPECT_EQ(source(buffer.data(), buffer.size()).value(), 1000U);
  auto over = source(buffer.data(), buffer.size());
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "the message is 3000 bytes; save_download takes at most 2500");

  // The wrapped reader's own error passes through unchanged; it is not turned into a size refusal.
  auto failing = at_most([](std::uint8_t*, std::size_t) -> Result<std::size_t> { return make_error("cut"); }, 10);
  EXPECT_EQ(failing(buffer.data(), buffer.size()).error(), "cut");
}

}  // namespace
}  // namespace tamrel::shell
