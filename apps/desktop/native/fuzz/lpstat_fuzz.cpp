// The readers of the CUPS tools' answers, driven through the real status and print
// paths over scripted tools. The input is split at NUL bytes into: the queue name,
// then what `lpstat -p`, `lpstat -v`, `lpstat -o`, `lpstat -e` and `lp` print, the
// USB serial file and /etc/machine-info.

#include "fakes.hpp"
#include "fuzz_support.hpp"
#include "lib/utf8.hpp"
#include "printer/cups.hpp"
#include "printer/print_path.hpp"
#include "printer/status.hpp"

#include <array>

using namespace tamrel;
using namespace tamrel::printer;

namespace {

constexpr std::size_t kParts = 8;

std::array<std::string, kParts> split(std::string_view input) {
  std::array<std::string, kParts> parts;
  for (std::size_t i = 0; i < kParts && !input.empty(); ++i) {
    auto end = input.find('\0');
    parts[i] = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [name, status, device, queued, listing, lp, serial, machine_info] = split(fuzz::as_text(data, size));

  testing::FakePlatform fake;
  fake.tools.on("lpstat -p", status);
  fake.tools.on("lpstat -v", device);
  fake.tools.on("lpstat -o", queued);
  fake.tools.on("lpstat -e", listing);
  fake.tools.on("lp ", lp);
  fake.tools.on("cancel", "");
  fake.files.folders["/sys/bus/usb/devices"] = {"1-1"};
  fake.files.files["/sys/bus/usb/devices/1-1/serial"] = serial;
  fake.files.files["/etc/machine-info"] = machine_info;

  (void)status_of(fake.platform, {PrintTarget::Kind::System, name});
  (void)os::print(fake.platform, name, "^XA^XZ");

  if (auto names = queue_names(fake.platform)) {
    for (const auto& queue : names.value()) {
      fuzz::require(!queue.empty() && utf8::trim(queue) == queue, "queue names come trimmed");
      fuzz::require(utf8::is_valid(queue), "queue names are text");
    }
  }
  if (auto address = os::usb_address_in(device)) {
    fuzz::require(address->starts_with("usb://"), "a USB address is a usb:// word");
    (void)os::usb_key(*address);
  }
  auto shown = shown_computer_name(fake.platform);
  fuzz::require(utf8::is_valid(shown) && utf8::trim(shown) == shown, "the shown name is trimmed text");
  return 0;
}
