// A session bus that goes away under the program (a private one ended, one a test's display started
// for it) does not end the program: GIO raises SIGTERM in a process whose shared connection closes with
// exit-on-close set, its default. Here a bus of the test's own is ended, by its pid, after a link was
// opened through the desktop's handler (a GIO call that reaches the bus by itself) in a child process.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ui/application/Application.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/TemporaryFolder.h"

namespace session_bus_loss_test {
namespace {

constexpr char kChildSetting[] = "MARLUNE_TEST_BUS_LOSS";

// A message bus daemon of the test's own, listening in a folder of its own; ended (by the pid it was
// started with, never reaped before) when the test says or when it goes.
class OwnBus {
 public:
  explicit OwnBus(const pf_test::TemporaryFolder& folder) {
    const std::string config = folder.file("bus.conf");
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder.path()
                          << "</listen><auth>EXTERNAL</auth><policy context='default'>"
                             "<allow send_destination='*' eavesdrop='true'/><allow eavesdrop='true'/>"
                             "<allow own='*'/></policy></busconfig>\n";
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = "dbus-daemon";
    std::string configArgument = "--config-file=" + config;
    std::string noFork = "--nofork";
    std::string print = "--print-address=1";
    char* argv[] = {program.data(), configArgument.data(), noFork.data(), print.data(), nullptr};
    if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    address_ = firstLine(out[0]);
    close(out[0]);
  }
  ~OwnBus() { end(); }
  OwnBus(const OwnBus&) = delete;
  OwnBus& operator=(const OwnBus&) = delete;

  // Empty when the daemon did not start.
  const std::string& address() const { return address_; }
  void end() {
    if (pid_ <= 0) return;
    const pid_t pid = pid_;
    pid_ = -1;
    kill(pid, SIGTERM);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

 private:
  static std::string firstLine(int descriptor) {
    std::string line;
    char byte = 0;
    pollfd readable{descriptor, POLLIN, 0};
    while (poll(&readable, 1, 60'000) == 1 && read(descriptor, &byte, 1) == 1 && byte != '\n') line += byte;
    return byte == '\n' ? line : "";
  }

  pid_t pid_ = -1;
  std::string address_;
};

// Runs as the child of the test below, on its bus and its fake desktop: opens a link through the
// desktop's handler, holds GIO's shared connection as GIO's own users do, waits until the bus has
// gone and GIO has seen the connection close, and ends by itself.
TEST(SessionBusLossChild, OutlivesItsBus) {
  if (!std::getenv(kChildSetting)) GTEST_SKIP() << "runs only as the child of SessionBusLossTest";
  auto& application = pf::Application::sharedApplication();
  application.setOpensURLsThroughDesktop(true);
  EXPECT_TRUE(application.openURL("marlunemail://:open"));
  application.setOpensURLsThroughDesktop(false);
  GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(shared, nullptr);
  pf_test::ChildProcess::signalReady();
  // The closing is told in the main context, as any GLib main loop of the process would run it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!g_dbus_connection_is_closed(shared) && std::chrono::steady_clock::now() < giveUp) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(g_dbus_connection_is_closed(shared));
  for (int turn = 0; turn < 100; ++turn) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  g_object_unref(shared);
}

// Fault caught: the program ended by SIGTERM when its session bus went away, after a GIO call had
// made the process's shared connection with exit-on-close set.
TEST(SessionBusLossTest, ABusThatGoesAwayDoesNotEndTheProgram) {
  pf_test::TemporaryFolder folder;
  OwnBus bus(folder);
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to run a bus of the test's own";
  pf_test::FakeDesktop desktop("marlunemail");
  pf_test::ChildProcess::Settings settings = desktop.settings();
  std::erase_if(settings, [](const auto& setting) { return setting.first == "DBUS_SESSION_BUS_ADDRESS"; });
  settings.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus.address());
  settings.emplace_back(kChildSetting, "1");
  pf_test::ChildProcess child("SessionBusLossChild.OutlivesItsBus", settings);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitReady(120)) << "the child ended before it reached the bus";
  EXPECT_EQ(desktop.opened(30), std::optional<std::string>("marlunemail://:open"));
  bus.end();
  EXPECT_EQ(child.waitExit(120), 0) << "the child did not outlive its bus (-1: ended by a signal)";
}

}  // namespace
}  // namespace session_bus_loss_test
