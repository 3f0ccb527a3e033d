// The overlays' numbers under a user locale with a decimal comma: the
// program runs with the user's locale (the application object takes it
// from the environment), and the readout and the scale bar still write
// "42.00" and "2.4km".
//
// The locale is built for this run into a private folder (LOCPATH), so the
// machine needs only the locale sources of the Debian "locales" package.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mapctrl/engine/marks/simple_overlays.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/support/sandbox.h"

extern char** environ;

using namespace plat::literals;

namespace {

constexpr const char* kLocale = "de_DE.UTF-8";

// Runs a program with arguments (no shell); true when it exits with 0.
bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Printed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Builds the decimal-comma locale, makes it the user's, and starts the
// application object under it.
class DecimalCommaEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(box_.ok());
    const std::string folder = box_.Path("locale");
    ASSERT_TRUE(plat::fs::MakeDirectories(folder));
    ASSERT_TRUE(Run({"localedef", "-i", "de_DE", "-f", "UTF-8", folder + "/" + kLocale}))
        << "localedef could not build " << kLocale << " (scripts/install-deps.sh installs the locale sources)";
    setenv("LOCPATH", folder.c_str(), 1);
    setenv("LC_ALL", kLocale, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The locale really writes a decimal comma, so the tests below can fail.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    ASSERT_EQ(Printed(42.0), "42,00");
    std::setlocale(LC_ALL, "C");
    app_ = std::make_unique<plat::Application>();
  }
  void TearDown() override { app_.reset(); }

 private:
  pntest::Sandbox box_;
  std::unique_ptr<plat::Application> app_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DecimalCommaEnvironment);

TEST(OverlayLocale, TheUsersLocaleDoesNotChangeTheNumbersDrawn) {
  // The user's locale is in force for everything but numbers and dates.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), kLocale);

  std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  plat::draw::Bitmap bitmap = plat::draw::Bitmap::CreateDibSection(400, 300);
  dc->SelectBitmap(bitmap);
  // 139 deg 46' 42" E, 35 deg 40' 28.68" N at 1:10,000.
  const OverlayView view{503'202'000, 128'428'680, 10000.0, RECT{0, 0, 400, 300}};
  OverlayBox readout;
  ASSERT_EQ(DrawPositionReadout(*dc, view, 10000.0, 1.0, 1.0, nullptr, &readout), 0);
  EXPECT_EQ(readout.text, "経度：139°46′42.00″\n緯度： 35°40′28.68″\n縮尺：1/10,000"_sj);
  EXPECT_EQ(FormatScaleBarText(2480), "2.4km");

  // The C library's own formatting and parsing follow the same rules.
  EXPECT_EQ(Printed(42.0), "42.00");
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
}

}  // namespace
