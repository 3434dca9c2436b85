/*
 * Looks up a network interface's hardware address through the interface scanner and normalises it.
 * When no name is given, the scanner's default hardware interface is used. Missing interfaces and
 * unreadable addresses are logged and give nullopt.
 */
#include "core/reachability/NICInformation.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Log.h"
#include "platform/net/InterfaceScanner.h"

namespace core {

std::optional<std::string> NICInformation::macaddress(const std::optional<std::string>& interfaceName) {
  pf::InterfaceScanner scanner;
  std::optional<std::string> name = interfaceName ? interfaceName : scanner.defaultHardwareInterface();
  if (!name || !scanner.exists(*name)) {
    pf::Log::write("Error: if_nametoindex error/n");
    return std::nullopt;
  }
  std::optional<std::string> address = scanner.hardwareAddress(*name);
  if (!address) {
    pf::Log::write("Error: sysctl, take 2");
    return std::nullopt;
  }
  // Drops the separators and upper-cases the rest. For example, "aa:bb:cc:00:11:22" becomes
  // "AABBCC001122".
  std::erase(*address, ':');
  std::transform(address->begin(), address->end(), address->begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return address;
}

}  // namespace core
