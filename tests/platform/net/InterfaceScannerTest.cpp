/*
 * Checks InterfaceScanner against a temporary directory laid out like /sys/class/net, and against
 * the real machine. The fixture writes one folder per interface holding ifindex, flags, address
 * and uevent files. The scanner is then built on that root and asked for link kinds, hardware
 * addresses and the default hardware interface. Flags rewritten after construction change the next
 * defaultHardwareInterface answer, so those files are read when it is called and not only when the
 * scanner is built.
 */
#include "platform/net/InterfaceScanner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/net/InterfaceReachability.h"
#include "tests/support/TemporaryFolder.h"

namespace pf {
namespace {

namespace fs = std::filesystem;
using Kind = NetworkInterface::Kind;

// A small stand-in for /sys/class/net.
class FakeSysfsTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    addInterface("lo", 1, "0x9", "00:00:00:00:00:00");
    addInterface("ifb0", 2, "0x1082", "0e:fd:40:0a:14:13");
    addInterface("eth0", 3, "0x1003", "02:fc:00:00:00:01");
    addInterface("tun0", 4, "0x1091", "");
    addInterface("wlan0", 5, "0x1003", "a4:5e:60:c1:22:0f");
    // In this tree the wireless subdirectory is all that sets wlan0 apart from eth0, whose flags
    // are the same.
    fs::create_directories(root_ / "wlan0" / "wireless");
    addInterface("wwan0", 6, "0x1003", "12:34:56:78:9a:bc");
    // Overwrites the plain uevent that addInterface wrote; the DEVTYPE line is the only thing that
    // sets wwan0 apart here.
    write("wwan0", "uevent", "INTERFACE=wwan0\nIFINDEX=6\nDEVTYPE=wwan\n");
  }

  void addInterface(const std::string& name, int index, const std::string& flags,
                    const std::string& address) {
    fs::create_directories(root_ / name);
    write(name, "ifindex", std::to_string(index) + "\n");
    write(name, "flags", flags + "\n");
    write(name, "address", address + "\n");
    write(name, "uevent", "INTERFACE=" + name + "\n");
  }
  void write(const std::string& name, const std::string& file, const std::string& text) {
    // A temporary ofstream truncates the file and closes at the end of the statement. A rewrite
    // therefore replaces the whole content before the scanner's next call.
    std::ofstream(root_ / name / file) << text;
  }

  // Owns the temporary directory; root_ takes its path in SetUp.
  const pf_test::TemporaryFolder scratch_;
  fs::path root_;
};

TEST_F(FakeSysfsTest, ClassifiesLinks) {
  InterfaceScanner scanner(root_.string());
  EXPECT_EQ(scanner.kindOf("wlan0", false), Kind::Wireless);
  EXPECT_EQ(scanner.kindOf("wwan0", false), Kind::Wwan);
  EXPECT_EQ(scanner.kindOf("eth0", false), Kind::Wired);
  // eth0:1 has no folder in this tree, yet it still classifies as Wired.
  EXPECT_EQ(scanner.kindOf("eth0:1", false), Kind::Wired);
  EXPECT_EQ(scanner.kindOf("lo", true), Kind::Loopback);
}

TEST_F(FakeSysfsTest, ReadsHardwareAddresses) {
  InterfaceScanner scanner(root_.string());
  EXPECT_EQ(scanner.hardwareAddress("wlan0"), "a4:5e:60:c1:22:0f");
  EXPECT_EQ(scanner.hardwareAddress("lo"), std::nullopt);
  EXPECT_EQ(scanner.hardwareAddress("tun0"), std::nullopt);
  EXPECT_EQ(scanner.hardwareAddress("absent"), std::nullopt);
  // Missing names and names containing a path component both yield nullopt.
  EXPECT_EQ(scanner.hardwareAddress("../eth0"), std::nullopt);
  // ifb0 comes first by index but is down.
  EXPECT_EQ(scanner.defaultHardwareInterface(), "eth0");
  write("eth0", "flags", "0x1002\n");
  write("wlan0", "flags", "0x1002\n");
  write("wwan0", "flags", "0x1002\n");
  // Once the flags of eth0, wlan0 and wwan0 are rewritten, the scanner's answer falls back to
  // ifb0.
  EXPECT_EQ(scanner.defaultHardwareInterface(), "ifb0");
}

TEST(SystemInterfacesTest, AnswersForThisMachine) {
  InterfaceScanner scanner;
  std::vector<NetworkInterface> interfaces = scanner.interfaces();
  // onlyLoopback holds when nothing but loopback is running. Only then must a host name report no
  // reachability flags.
  bool onlyLoopback = std::none_of(interfaces.begin(), interfaces.end(), [](const NetworkInterface& i) {
    return i.running && i.kind != Kind::Loopback;
  });
  if (onlyLoopback) {
    EXPECT_EQ(InterfaceReachability::flags(ReachabilityTarget::hostName("example.org"), interfaces), 0u);
  }
  bool hasHardware = false;
  std::error_code error;
  // With the error_code overload, an unopenable directory gives an empty loop. hasHardware then
  // stays false and no default is expected.
  for (const auto& entry : fs::directory_iterator("/sys/class/net", error)) {
    hasHardware = hasHardware || scanner.hardwareAddress(entry.path().filename().string()).has_value();
  }
  std::optional<std::string> name = scanner.defaultHardwareInterface();
  EXPECT_EQ(name.has_value(), hasHardware);
  if (name) {
    std::optional<std::string> address = scanner.hardwareAddress(*name);
    ASSERT_TRUE(address);
    // Six lowercase hex pairs joined by colons.
    EXPECT_TRUE(std::regex_match(*address, std::regex("([0-9a-f]{2}:){5}[0-9a-f]{2}"))) << *address;
  }
}

}  // namespace
}  // namespace pf
