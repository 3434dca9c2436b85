#include "app/ProgramOptions.h"

#include <gtest/gtest.h>

namespace app {

namespace {

// Faults caught: an option taken as the value of the one before it (`--server --headless` naming the
// server "--headless", `--server -h`), a value dropped, a mode lost to a later option.
TEST(ProgramOptionsTest, AnOptionIsNeverTheValueOfTheOneBefore) {
  struct Case {
    std::vector<std::string> args;
    bool parses;
    ProgramOptions::Mode mode = ProgramOptions::Mode::Window;
    std::string serverHost = {};
  } cases[] = {
      {{"--server", "--headless"}, false},
      {{"--server", "-h"}, false},
      {{"--headless", "--server"}, false},
      {{"--tour", "--headless"}, false},
      {{"--snapshot", "-h"}, false},
      {{"--server", ""}, false},
      {{"--server", "127.0.0.1:8080", "--headless"}, true, ProgramOptions::Mode::Headless, "127.0.0.1:8080"},
      {{"--headless", "--server", "http://learn.test/open/"}, true, ProgramOptions::Mode::Headless, "learn.test"},
      {{"-h", "--server", "learn.test"}, true, ProgramOptions::Mode::Help, "learn.test"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& arg : c.args) joined += "[" + arg + "]";
    SCOPED_TRACE(joined);
    std::string error;
    const auto options = ProgramOptions::parse(c.args, &error);
    ASSERT_EQ(options.has_value(), c.parses) << (options ? options->serverHost : error);
    if (!options) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options->mode, c.mode);
    EXPECT_EQ(options->serverHost, c.serverHost);
  }
}

}  // namespace

}  // namespace app
