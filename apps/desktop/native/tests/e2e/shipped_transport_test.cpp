// tamrel-desktop keeps the relay's fixed address and the system's trust store: the
// test transport (a CA and a rerouting taken from outside) is compiled into test
// hosts only. Read from the binaries' symbol tables and texts; the e-Devlet test
// host shows that the check sees the transport where it is.

#include "../support/needs.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool have(const char* tool) { return output_of(std::string("command -v ") + tool).find('/') != std::string::npos; }

struct Binary {
  std::string symbols;  // demangled, defined symbols
  std::string texts;    // printable strings
};

Binary read(const std::string& path) {
  return {output_of("nm -C --defined-only '" + path + "'"), output_of("strings -a '" + path + "'")};
}

TEST(ShippedProgram, HoldsNoneOfTheTestTransport) {
  if (!have("nm") || !have("strings")) TAMREL_MISSING() << "needs nm and strings (binutils)";
  auto shipped = read(TAMREL_DESKTOP);
  auto host = read(TAMREL_EDEVLET_HOST);

  // The shipped program: its own relay over the shipped HTTP layer, nothing else.
  ASSERT_NE(shipped.symbols.find("tamrel::net::shipped::make_http_client()"), std::string::npos)
      << "no symbols to read in " << TAMREL_DESKTOP;
  EXPECT_NE(shipped.symbols.find("tamrel::edevlet::edevlet_get("), std::string::npos);
  for (const char* trace : {"tamrel::net::testable::", "TestTransport"}) {
    EXPECT_EQ(shipped.symbols.find(trace), std::string::npos) << trace << " in tamrel-desktop";
  }
  for (const char* trace : {"TAMREL_E2E_CA", "TAMREL_E2E_CONNECT_TO", "TAMREL_NET_TESTABLE"}) {
    EXPECT_EQ(shipped.texts.find(trace), std::string::npos) << trace << " in tamrel-desktop";
  }

  // The test host carries exactly what the shipped program must not.
  EXPECT_NE(host.symbols.find("tamrel::net::testable::make_http_client(tamrel::net::testable::TestTransport)"),
            std::string::npos);
  EXPECT_NE(host.texts.find("TAMREL_E2E_CONNECT_TO"), std::string::npos);
}

}  // namespace
