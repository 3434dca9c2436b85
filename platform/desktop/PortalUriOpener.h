#pragma once
// Opens an address in the desktop's handler for its scheme through the XDG desktop portal
// (org.freedesktop.portal.OpenURI), where a portal runs: the portal picks and starts the handler,
// asking the user when the desktop has several. Main thread only (the call waits for the portal's
// receipt, not for the handler).

#include <string>

namespace pf {

class PortalUriOpener {
 public:
  // Whether a portal runs on the session bus, or the bus starts one when called (and the bus is on).
  static bool available();
  // False, with why in *failure, when the portal refused the address.
  static bool open(const std::string& url, std::string* failure);
};

}  // namespace pf
