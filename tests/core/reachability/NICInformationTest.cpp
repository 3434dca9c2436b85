/*
 * Checks NICInformation::macaddress against the interface scanner. A default hardware interface
 * gives twelve upper-case hex digits, and an unknown name or lo gives nothing.
 */
#include "core/reachability/NICInformation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "platform/foundation/Log.h"
#include "platform/net/InterfaceScanner.h"

namespace core {

namespace {

using testing::ElementsAre;

TEST(NICInformationTest, ReadsThisMachinesHardwareAddress) {
  std::optional<std::string> address = NICInformation::macaddress();
  // What this returns depends on the machine, so the test checks it against the scanner rather
  // than against a fixed value.
  EXPECT_EQ(address.has_value(), pf::InterfaceScanner().defaultHardwareInterface().has_value());
  if (address) {
    EXPECT_TRUE(std::regex_match(*address, std::regex("[0-9A-F]{12}"))) << *address;
  }
}

TEST(NICInformationTest, ExplainsWhyThereIsNone) {
  pf::Log::Capture capture;
  EXPECT_EQ(NICInformation::macaddress("no-such-if0"), std::nullopt);
  if (pf::InterfaceScanner().exists("lo")) {
    EXPECT_EQ(NICInformation::macaddress("lo"), std::nullopt);
    // Both lines come from the lo lookup, so the unknown name must fail without logging anything.
    EXPECT_THAT(capture.lines(), ElementsAre("Error: if_nametoindex error/n", "Error: sysctl, take 2"));
  }
}

}  // namespace

}  // namespace core
