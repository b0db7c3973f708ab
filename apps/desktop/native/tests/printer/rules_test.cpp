// The pure rules of printing, as tables: queue problems from `lpstat -p`, the USB
// key, job ids, queue names, lossy decoding, trimming, host names, target reading.

#include "lib/utf8.hpp"
#include "printer/cups.hpp"
#include "printer/print_path.hpp"
#include "printer/printer.hpp"
#include "printer/status.hpp"
#include "printer/texts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tamrel::printer {
namespace {

using nlohmann::json;
// kNone stands for "no problem found". kPaused and kOffline wrap the shown sentences in optionals
// so table rows compare directly with what problem_in_status returns.
const std::optional<std::string> kNone;
const std::optional<std::string> kPaused{std::string(texts::kPaused)};
const std::optional<std::string> kOffline{std::string(texts::kOffline)};

// The sentences the page shows as they are, word for word.
TEST(Texts, PrinterSentences) {
  // The sentences are pinned word for word, so any change to their wording in texts must be made
  // here as well. The status tests compare against these constants rather than repeating the
  // literals.
  EXPECT_EQ(texts::kPaused, "Yazıcı bu bilgisayarda durdurulmuş. Ayarlar → Yazıcılar'dan devam ettirin.");
  EXPECT_EQ(texts::kOffline, "Yazıcı bağlı değil ya da kapalı. Kablosunu ve gücünü kontrol edin.");
  EXPECT_EQ(texts::kTooLarge, "Etiket verisi çok büyük.");
  EXPECT_EQ(texts::kBadName, "Yazıcı adı geçersiz.");
  EXPECT_EQ(texts::kNotPrinted, "Yazıcı etiketi basmadı; iş iptal edildi.");
}

// problem_in_status reads the status words of the lpstat -p text. Any "disabled" gives the paused
// sentence, even when offline words follow. Waiting-for-printer, not-connected and offline words
// give the offline sentence in any letter case, as WAITING FOR PRINTER shows. "Disabled" with a
// capital is not the disabled word. The queue's own name and job ids such as offline-12 are
// skipped, so a queue named offline is not reported offline by its name alone.
TEST(QueueProblem, ReadsTheStatusWordsOfLpstatP) {
  struct Case {
    const char* queue;
    const char* said;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"Q", "printer Q is idle.  enabled since Thu Dec 17 04:28:32 2026\n", kNone},
      {"Q", "printer Q disabled since Thu Dec 17 04:28:32 2026 -\n\tPaused\n", kPaused},
      {"Q", "printer Q disabled since Thu -\n\tprinter is offline\n", kPaused},  // disabled wins
      {"Q", "printer Q now printing Q-3.  enabled since Thu\n\tWaiting for printer to become available.\n", kOffline},
      {"Q", "printer Q is idle.\n\tWAITING FOR PRINTER\n", kOffline},
      {"Q", "printer Q is idle.\n\tThe printer is not connected.\n", kOffline},
      {"Q", "printer Q is idle.\n\tOffline\n", kOffline},
      {"Q", "printer Q is idle.\n\tDisabled by the admin\n", kNone},  // "disabled" is case-sensitive
      {"Q", "", kNone},
      // The queue's own name and job ids are not status words.
      {"Zebra_offline", "printer Zebra_offline is idle.  enabled since Thu\n", kNone},
      {"disabled_labels", "printer disabled_labels is idle.  enabled since Thu\n", kNone},
      {"offline", "printer offline now printing offline-12.  enabled since Thu\n", kNone},
      {"offline", "printer offline disabled since Thu -\n\tPaused\n", kPaused},
      {"Zebra_offline", "printer Zebra_offline is idle.\n\tWaiting for printer to become available.\n", kOffline},
      {"offline", "printer offline is idle.  enabled since Thu\n\tThe printer is offline.\n", kOffline},
      {"Q", "printer Q now printing Q-3.  enabled since Thu\n\tprinter Q-3 offline\n", kOffline},
  };
  // Many rows share queue "Q", so the message carries both the queue and the text to show which
  // row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(os::problem_in_status(c.said, c.queue), c.problem) << c.queue << " / " << c.said;
  }
}

// usb_key prefers the serial= value. It stops at "&" and at a second "serial=", so "A1serial=B2"
// gives "A1". An empty serial stays empty and does not fall back to the model.
TEST(UsbKey, IsTheSerialElseTheModel) {
  struct Case {
    const char* address;
    const char* key;
  };
  const Case cases[] = {
      {"usb://Zebra%20Technologies/ZTC%20GK420d?serial=28J1234", "28J1234"},
      {"usb://Zebra/ZD220?serial=D4J&interface=1", "D4J"},
      {"usb://Zebra/ZD220?serial=A1serial=B2", "A1"},
      {"usb://Zebra/ZD220?serial=", ""},
      {"usb://Zebra%20Technologies/ZTC%20GK420d", "ZTC GK420d"},
      {"usb://Zebra/ZTC%20GK420d?location=1234", "ZTC GK420d"},
      {"usb://usb://Zebra/ZD220", "ZD220"},
      {"usb://Zebra", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(os::usb_key(c.address), c.key) << c.address;
}

TEST(UsbKey, FirstUsbWordOfLpstatV) {
  EXPECT_EQ(os::usb_address_in("device for Q: usb://Zebra/ZD220?serial=1\n"), "usb://Zebra/ZD220?serial=1");
  EXPECT_EQ(os::usb_address_in("device for Q: socket://10.0.0.5:9100\n"), std::nullopt);
  EXPECT_EQ(os::usb_address_in("usb:// usb://A/B"), "usb://");  // the bare scheme is a word too
  EXPECT_EQ(os::usb_address_in("device for Q: usb:/"), std::nullopt);
}

// job_id_in takes the word after the first standalone "is". In "this is is odd" that word is the
// second "is". "isnt" is not the word, and "is" at the very end has nothing after it, so both give
// nullopt.
TEST(JobId, IsTheWordAfterIs) {
  struct Case {
    const char* said;
    std::optional<std::string> job;
  };
  const Case cases[] = {
      {"request id is Q-1 (0 file(s))\n", "Q-1"},
      {"request id is\tLabels-42\n", "Labels-42"},
      {"this is is odd", "is"},
      {"request id is", std::nullopt},
      {"", std::nullopt},
      {"request isnt Q-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(job_id_in(c.said), c.job) << c.said;
}

// has_word matches whole words only, across spaces and newlines: "Q-1" is not found inside "Q-12",
// though "Q-12" is found after a newline.
TEST(Words, CompareWhole) {
  EXPECT_TRUE(os::has_word("Q-1   root 1024 Thu\nQ-12 root", "Q-12"));
  EXPECT_FALSE(os::has_word("Q-12 root 1024", "Q-1"));
  EXPECT_FALSE(os::has_word("", "Q-1"));
}

// A name is refused when it is blank under Unicode trimming, the no-break space included, or when
// it begins with "-", which lpstat would read as an option. " -x" passes because its first
// character is a space. Non-ASCII names such as "Yazıcı" are accepted.
TEST(QueueName, BlankOrOptionLikeNamesAreRefused) {
  struct Case {
    const char* name;
    bool bad;
  };
  const Case cases[] = {
      {"", true},   {"   ", true}, {"\t\n", true}, {"\xC2\xA0", true},  // no-break space only
      {"-d", true}, {"-", true},   {" -x", false}, {"Zebra", false},   {"Zebra-1", false}, {"Yazıcı", false},
  };
  for (const auto& c : cases) EXPECT_EQ(os::is_bad_queue_name(c.name), c.bad) << "[" << c.name << "]";
}

TEST(Lossy, EachMaximalInvalidSubpartBecomesOneReplacement) {
  // r is the replacement sequence that lossy emits. Each row counts how many copies a bad run of
  // bytes yields, traced against the row's own comment.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"Yaz\xC4\xB1"
       "c\xC4\xB1",
       "Yaz\xC4\xB1"
       "c\xC4\xB1"},
      {"\xF0\x9F\x96\xA8", "\xF0\x9F\x96\xA8"},  // a four-byte character
      {"a\xFF"
       "b",
       "a" + r + "b"},                      // never a lead byte
      {"\xC0\xAF", r + r},                  // overlong lead: each byte
      {"\xE0\x80\xAF", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xE2\x82", r},                      // truncated at the end: one
      {"\xE2\x82"
       "A",
       r + "A"},  // truncated, the next byte kept
      {"\xF0\x9F\x96"
       "\xF0\x9F\x96\xA8",
       r + "\xF0\x9F\x96\xA8"},  // a truncated four-byte form
      {"\x80\x80", r + r},       // lone continuations
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Valid input must come back byte for byte, including the embedded NUL that the three-byte
  // std::string row carries.
  for (const auto& c : cases) EXPECT_EQ(utf8::lossy(c.bytes), c.text);
}

// trim removes Unicode blanks character by character, not byte by byte. So "à", whose last byte
// equals the no-break space's last byte, is left whole, while the leading no-break space and the
// trailing ideographic space are stripped.
TEST(Trim, RemovesUnicodeBlanksFromBothEnds) {
  EXPECT_EQ(utf8::trim(" \t Zebra \r\n"), "Zebra");
  EXPECT_EQ(utf8::trim("\xC2\xA0"
                       "Zebra GK\xE3\x80\x80"),
            "Zebra GK");
  EXPECT_EQ(utf8::trim("\xC3\xA0"), "\xC3\xA0");  // à ends in 0xA0 but is no blank
  EXPECT_EQ(utf8::trim("   "), "");
}

// pretty_host_name finds the PRETTY_HOSTNAME line among other keys. Double quotes unescape \",
// single quotes keep the backslash as written ("Ali\\'nin"), and unquoted values are taken as they
// are. A value that is blank after trimming, a missing key, or empty input gives nullopt.
TEST(MachineInfo, PrettyHostNameInEveryQuoting) {
  struct Case {
    const char* info;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"PRETTY_HOSTNAME=\"Kasa 1\"\n", "Kasa 1"},
      {"ICON_NAME=computer\nPRETTY_HOSTNAME='Ali\\'nin'\n", "Ali\\'nin"},
      {"PRETTY_HOSTNAME=\"Ali \\\"Usta\\\"\"\n", "Ali \"Usta\""},
      {"PRETTY_HOSTNAME=Tezgah\n", "Tezgah"},
      {"PRETTY_HOSTNAME=\"  \"\n", std::nullopt},
      {"CHASSIS=desktop\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pretty_host_name(c.info), c.name) << c.info;
}

// The object form is tagged by "kind" and needs "name" for system and "host" for network. Other
// fields are ignored, even wrongly typed ones such as host: 5 on a system target. Values are
// neither trimmed nor checked for emptiness. The array form is the tag followed by exactly one
// string.
TEST(PrintTargetReading, AcceptsBothTagsAndTheArrayForm) {
  struct Case {
    json value;
    PrintTarget::Kind kind;
    const char* name;
  };
  const Case cases[] = {
      {{{"kind", "system"}, {"name", "Zebra"}}, PrintTarget::Kind::System, "Zebra"},
      {{{"kind", "network"}, {"host", "10.0.0.5"}}, PrintTarget::Kind::Network, "10.0.0.5"},
      {{{"kind", "system"}, {"name", ""}, {"host", 5}, {"x", nullptr}}, PrintTarget::Kind::System, ""},
      {{{"kind", "network"}, {"host", " "}, {"name", "Q"}}, PrintTarget::Kind::Network, " "},
      {json::array({"system", "Q"}), PrintTarget::Kind::System, "Q"},
      {json::array({"network", "printer.local"}), PrintTarget::Kind::Network, "printer.local"},
  };
  for (const auto& c : cases) {
    auto read = read_print_target(c.value);
    // The dumped JSON names the failing row, since the rows have no labels of their own.
    ASSERT_TRUE(read.ok()) << c.value.dump() << ": " << read.error();
    EXPECT_EQ(read.value().kind, c.kind);
    EXPECT_EQ(read.value().name, c.name);
  }
}

// The exact reader messages are pinned. Tags are case-sensitive, so "System" is refused; a missing
// field is named; a wrong type quotes the offending value. An empty array reports a missing kind.
// Array lengths count only the elements after the tag, so ["system"] has length 0 and
// ["network","a","b"] has length 2.
TEST(PrintTargetReading, RefusesWithTheReadersMessages) {
  struct Case {
    json value;
    const char* message;
  };
  const Case cases[] = {
      {json::object(), "missing field `kind`"},
      {{{"name", "Q"}}, "missing field `kind`"},
      {{{"kind", "System"}, {"name", "Q"}}, "unknown variant `System`, expected `system` or `network`"},
      {{{"kind", "usb"}}, "unknown variant `usb`, expected `system` or `network`"},
      {{{"kind", 1}, {"name", "Q"}}, "invalid type: integer `1`, expected variant identifier"},
      {{{"kind", "system"}}, "missing field `name`"},
      {{{"kind", "system"}, {"host", "h"}}, "missing field `name`"},
      {{{"kind", "network"}, {"name", "h"}}, "missing field `host`"},
      {{{"kind", "system"}, {"name", 5}}, "invalid type: integer `5`, expected a string"},
      {{{"kind", "network"}, {"host", nullptr}}, "invalid type: null, expected a string"},
      {"Zebra", "invalid type: string \"Zebra\", expected internally tagged enum PrintTarget"},
      {nullptr, "invalid type: null, expected internally tagged enum PrintTarget"},
      {json::array(), "missing field `kind`"},
      {json::array({"system"}), "invalid length 0, expected struct variant PrintTarget::System with 1 element"},
      {json::array({"network", "a", "b"}),
       "invalid length 2, expected struct variant PrintTarget::Network with 1 element"},
      {json::array({"system", 3}), "invalid type: integer `3`, expected a string"},
  };
  // ASSERT_FALSE ends the loop at a row that unexpectedly parses, so error() is read only on a
  // failed result.
  for (const auto& c : cases) {
    auto read = read_print_target(c.value);
    ASSERT_FALSE(read.ok()) << c.value.dump();
    EXPECT_EQ(read.error(), c.message) << c.value.dump();
  }
}

}  // namespace
}  // namespace tamrel::printer
