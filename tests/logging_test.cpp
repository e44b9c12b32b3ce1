/*
 * Checks the logging layer. default_filter builds a filter spec from the -v count, and
 * Filter::parse turns a spec into per-target level rules. use_colour decides colour from the style
 * variable, NO_COLOR and TERM, and format_line builds each record. setup_logger ties these
 * together, writing the default spec to the filter variable only when the user has not set one;
 * records sent before it are dropped.
 */
#include "logging.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/capture.hpp"

namespace vantorctl::logging {
namespace {

// Each verbosity step enables one more debugN target, and levels above 5 add nothing.
TEST(DefaultFilter, GrowsWithTheVerbosity) {
  EXPECT_EQ(default_filter(0), "error,warn");
  EXPECT_EQ(default_filter(1), "error,warn,info,debug1=debug");
  EXPECT_EQ(default_filter(2), "error,warn,info,debug1=debug,debug2=debug");
  EXPECT_EQ(default_filter(5), "error,warn,info,debug1=debug,debug2=debug,debug3=debug,debug4=debug,debug5=trace");
  EXPECT_EQ(default_filter(9), default_filter(5));
}

TEST(Filter, LaterBareLevelReplacesEarlierAndNamesNarrow) {
  const auto v0 = Filter::parse("error,warn");
  EXPECT_TRUE(v0.enabled(Level::Warn, "vantorctl"));
  EXPECT_FALSE(v0.enabled(Level::Info, "vantorctl"));

  // At verbosity 2, info shows for every target, but debug shows only for the debug1 and debug2
  // targets, and trace not even there.
  const auto v2 = Filter::parse(default_filter(2));
  EXPECT_TRUE(v2.enabled(Level::Info, "vantorctl::interface::open::open"));
  EXPECT_FALSE(v2.enabled(Level::Debug, "vantorctl::commands::chassis"));
  EXPECT_TRUE(v2.enabled(Level::Debug, "debug2"));
  EXPECT_FALSE(v2.enabled(Level::Trace, "debug2"));

  // A named directive covers the targets below its path, so vantorctl::ipmi=debug enables
  // vantorctl::ipmi::oem. Other targets keep the bare warn level.
  const auto named = Filter::parse("warn,vantorctl::ipmi=debug");
  EXPECT_TRUE(named.enabled(Level::Debug, "vantorctl::ipmi::oem"));
  EXPECT_FALSE(named.enabled(Level::Info, "vantorctl::commands::sel"));

  const auto off = Filter::parse("off");
  EXPECT_FALSE(off.enabled(Level::Error, "vantorctl"));

  // An empty filter shows errors only.
  const auto empty = Filter::parse("");
  EXPECT_TRUE(empty.enabled(Level::Error, "vantorctl"));
  EXPECT_FALSE(empty.enabled(Level::Warn, "vantorctl"));
}

// Clears the filter, style and terminal variables after each test so that one test's environment
// cannot steer the next.
class LoggingTest : public testing::ProcessTest {
 protected:
  void TearDown() override {
    for (const char* v : {kFilterVar, kStyleVar, "NO_COLOR", "TERM"}) ::unsetenv(v);
    ProcessTest::TearDown();
  }
};

TEST_F(LoggingTest, InvalidDirectiveIsReportedAndIgnored) {
  // The bad level in debug1=loud is reported on standard error and dropped, while the valid warn
  // directive still applies.
  const auto f = Filter::parse("warn,debug1=loud");
  EXPECT_EQ(captured_.err, "warning: invalid logging spec 'loud', ignoring it\n");
  EXPECT_TRUE(f.enabled(Level::Warn, "vantorctl"));
}

TEST(Colour, FollowsStyleNoColorAndTerm) {
  struct Case {
    const char* style;
    const char* no_color;
    const char* term;
    bool colour;
  };
  // With no style, colour needs a TERM other than dumb and no NO_COLOR, not even an empty one.
  // always wins over NO_COLOR, never turns colour off, and an unknown style behaves like auto.
  const std::vector<Case> cases = {
      {nullptr, nullptr, "xterm", true},  {nullptr, "", "xterm", false},     {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "dumb", false},  {"auto", nullptr, "xterm", true},  {"always", "1", nullptr, true},
      {"never", nullptr, "xterm", false}, {"bogus", nullptr, "xterm", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(use_colour(c.style, c.no_color, c.term), c.colour)
        << (c.style ? c.style : "-") << " " << (c.no_color ? c.no_color : "-") << " " << (c.term ? c.term : "-");
  }
}

TEST(LineFormat, LevelWordsColoursAndBareTargets) {
  // The level word is padded to five characters. With colour, only the bracketed word is wrapped
  // in its level's ANSI code.
  EXPECT_EQ(format_line(Level::Error, "vantorctl", "Error: boom", false), "[ERROR] Error: boom\n");
  EXPECT_EQ(format_line(Level::Warn, "x", "m", false), "[WARN ] m\n");
  EXPECT_EQ(format_line(Level::Info, "x", "m", false), "[INFO ] m\n");
  EXPECT_EQ(format_line(Level::Debug, "x", "m", false), "[DEBUG] m\n");
  EXPECT_EQ(format_line(Level::Trace, "x", "m", false), "[TRACE] m\n");
  EXPECT_EQ(format_line(Level::Error, "x", "m", true), "\x1b[31m[ERROR]\x1b[0m m\n");
  EXPECT_EQ(format_line(Level::Warn, "x", "m", true), "\x1b[33m[WARN ]\x1b[0m m\n");
  EXPECT_EQ(format_line(Level::Info, "x", "m", true), "\x1b[32m[INFO ]\x1b[0m m\n");
  EXPECT_EQ(format_line(Level::Debug, "x", "m", true), "\x1b[36m[DEBUG]\x1b[0m m\n");
  EXPECT_EQ(format_line(Level::Trace, "x", "m", true), "\x1b[35m[TRACE]\x1b[0m m\n");
  // Records for the debug3 target print bare, without a level word, while debug6 is treated as an
  // ordinary target.
  EXPECT_EQ(format_line(Level::Debug, "debug3", "plain", true), "plain\n");
  EXPECT_EQ(format_line(Level::Debug, "debug6", "m", false), "[DEBUG] m\n");
}

TEST_F(LoggingTest, SetupWritesTheDefaultFilterWhenUnset) {
  ::unsetenv(kFilterVar);
  ::setenv("TERM", "dumb", 1);
  // Verbosity 1 yields a spec with info and debug1, so the info record prints and the debug record
  // on the vantorctl target does not.
  setup_logger(1);
  EXPECT_STREQ(std::getenv(kFilterVar), "error,warn,info,debug1=debug");
  info("vantorctl", "Discovered Target IPMB-0 address 0x{:02x}", 0x82);
  debug("vantorctl", "hidden");
  EXPECT_EQ(captured_.err, "[INFO ] Discovered Target IPMB-0 address 0x82\n");
}

TEST_F(LoggingTest, UserFilterIsKeptWhateverTheVerbosity) {
  ::setenv(kFilterVar, "off", 1);
  setup_logger(5);
  // A preset filter is left untouched, and off silences even errors.
  EXPECT_STREQ(std::getenv(kFilterVar), "off");
  error("vantorctl", "Error: {}", "x");
  EXPECT_EQ(captured_.err, "");
}

TEST_F(LoggingTest, ColourFromEnvironment) {
  ::unsetenv(kFilterVar);
  ::setenv("TERM", "xterm", 1);
  setup_logger(0);
  error("vantorctl", "x");
  ::setenv("NO_COLOR", "", 1);
  setup_logger(0);
  error("vantorctl", "y");
  EXPECT_EQ(captured_.err, "\x1b[31m[ERROR]\x1b[0m x\n[ERROR] y\n");
}

TEST_F(LoggingTest, NoRecordsBeforeSetup) {
  error("vantorctl", "dropped");
  EXPECT_EQ(captured_.err, "");
}

}  // namespace
}  // namespace vantorctl::logging
