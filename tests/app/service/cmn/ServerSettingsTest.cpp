/*
 * Checks how ServerSettings chooses the server host. Each case writes its settings file in a fresh
 * temporary folder. It then sets the environment variable and command-line host, calls load or
 * unreachableHint, and resets both right away so the next case starts clean. Other tests cover the
 * hint text shown when the server cannot be reached, edits made through SettingsFile::setValue,
 * and how a typed address is parsed into a host.
 */
#include "app/service/cmn/ServerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/TemporaryFolder.h"

namespace app {

namespace {

// This is the host named by the bundle's Server.plist, used when nothing else names one.
constexpr char kShippedHost[] = "127.0.0.1:8080";

// One case row. Empty strings mean "not given" for the command line, the environment and the file.
// expected holds either the chosen host or the start of the hint.
struct ServerChoiceCase {
  const char* name;
  const char* commandLine;  // empty: not given
  const char* environment;
  const char* file;
  const char* expected;
};

// Each place wins over those after it: the command line, the environment, the settings file, the
// bundle's Server.plist.
TEST(ServerSettingsTest, TheServerComesFromTheFirstPlaceThatNamesIt) {
  const ServerChoiceCase cases[] = {
      {"bundle only", "", "", "", kShippedHost},
      {"file over bundle", "", "", "file.localhost:1", "file.localhost:1"},
      {"environment over file", "", "env.localhost:2", "file.localhost:1", "env.localhost:2"},
      {"command line over environment", "cli.localhost:3", "env.localhost:2", "file.localhost:1", "cli.localhost:3"},
      {"command line over bundle", "cli.localhost:3", "", "", "cli.localhost:3"},
  };
  const pf::Bundle bundle(MARLUNE_APP_RESOURCES);
  for (const ServerChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    pf_test::TemporaryFolder folder;
    const SettingsFile file(folder.file("marlune.conf"));
    // The test `*c.file` is true only for a non-empty name. The file also carries a comment line,
    // which the reader must skip.
    if (*c.file) std::ofstream(file.path()) << "# the company's server\nserver = " << c.file << "\n";
    if (*c.environment) setenv("MARLUNE_SERVER_HOST", c.environment, 1);
    ServerSettings::setCommandLineHost(c.commandLine);
    const ServiceConfiguration configuration = ServerSettings::load(bundle, file);
    ServerSettings::setCommandLineHost("");
    unsetenv("MARLUNE_SERVER_HOST");
    EXPECT_EQ(configuration.baseUrl, c.expected);
    // Whichever place names the host, the app key still comes from the bundle at 32 characters.
    EXPECT_EQ(configuration.appKey.size(), 32u);
  }
}

// A learner who cannot reach the server is told which one it was and both ways to name another;
// one who never named any is told so, and how to start the demo server the default names. While
// MARLUNE_SERVER_HOST is set, an edit of the file would change nothing: the hint names the variable.
TEST(ServerSettingsTest, TheUnreachableHintNamesTheServerAndHowToChooseOne) {
  const ServerChoiceCase cases[] = {
      {"none named", "", "", "", "还没有设置服务器"},
      {"the file's", "", "", "file.localhost:1", "服务器 learn.localhost:9 连不上"},
      {"the environment's", "", "env.localhost:2", "", "服务器 learn.localhost:9 连不上"},
      {"the command line's", "cli.localhost:3", "", "", "服务器 learn.localhost:9 连不上"},
      {"the command line's beside the environment", "cli.localhost:3", "env.localhost:2", "file.localhost:1",
       "服务器 learn.localhost:9 连不上"},
  };
  for (const ServerChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    pf_test::TemporaryFolder folder;
    const SettingsFile file(folder.file("marlune.conf"));
    if (*c.file) std::ofstream(file.path()) << "server = " << c.file << "\n";
    if (*c.environment) setenv("MARLUNE_SERVER_HOST", c.environment, 1);
    ServerSettings::setCommandLineHost(c.commandLine);
    const std::string hint = ServerSettings::unreachableHint("learn.localhost:9", file);
    ServerSettings::setCommandLineHost("");
    unsetenv("MARLUNE_SERVER_HOST");
    EXPECT_TRUE(hint.starts_with(c.expected)) << hint;
    // In the last case the environment is set beside the command line. fromEnvironment is
    // therefore true, and the hint names the variable rather than the file.
    const bool fromEnvironment = *c.environment != '\0';
    for (const std::string& part : {std::string("learn.localhost:9"), std::string("marlune --server")})
      EXPECT_NE(hint.find(part), std::string::npos) << part << " missing from " << hint;
    EXPECT_EQ(hint.find(file.path()) != std::string::npos, !fromEnvironment) << hint;
    EXPECT_EQ(hint.find("MARLUNE_SERVER_HOST") != std::string::npos, fromEnvironment) << hint;
    const bool builtIn = std::string(c.name) == "none named";
    // The demo server's start command appears only when no place named a server.
    EXPECT_EQ(hint.find("marlune-devserver --open") != std::string::npos, builtIn) << hint;
  }
}

// What --server keeps is what the next launch reads, and the file's other lines stay.
TEST(ServerSettingsTest, SettingTheServerKeepsTheFilesOtherLines) {
  pf_test::TemporaryFolder folder;
  SettingsFile file(folder.file("conf/marlune.conf"));
  std::string error;
  // This setValue succeeds even though conf/ does not yet exist in the fresh folder.
  ASSERT_TRUE(file.setValue("server", "one.localhost", &error)) << error;
  std::ofstream(file.path(), std::ios::app) << "# note\nappKey = 0123456789ABCDEF0123456789ABCDEF\n";
  // The second setValue replaces the server line but keeps the note and appKey lines appended
  // after it.
  ASSERT_TRUE(file.setValue("server", "two.localhost:81", &error)) << error;
  EXPECT_EQ(file.value("server"), "two.localhost:81");
  EXPECT_EQ(file.value("appKey"), "0123456789ABCDEF0123456789ABCDEF");
  const ServiceConfiguration configuration = ServerSettings::load(pf::Bundle(MARLUNE_APP_RESOURCES), file);
  EXPECT_EQ(configuration.baseUrl, "two.localhost:81");
  // The file's appKey overrides the one in the bundle.
  EXPECT_EQ(configuration.appKey, "0123456789ABCDEF0123456789ABCDEF");
}

TEST(ServerSettingsTest, AServerAddressIsReadAsAUserTypesIt) {
  const struct {
    const char* typed;
    const char* host;  // empty: refused
  } cases[] = {
      {"learn.localhost", "learn.localhost"},
      {"http://learn.localhost:8080/", "learn.localhost:8080"},
      {"http://127.0.0.1:18097/open", "127.0.0.1:18097"},
      {"https://learn.localhost", ""},
      {"learn.localhost/path/x", ""},
      {"http://", ""},
      {"two words", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string error;
    const std::optional<std::string> host = ServerSettings::hostFromAddress(c.typed, &error);
    EXPECT_EQ(host.value_or(""), c.host);
    // The error is filled exactly when the address is refused.
    EXPECT_EQ(error.empty(), host.has_value());
  }
}

}  // namespace

}  // namespace app
