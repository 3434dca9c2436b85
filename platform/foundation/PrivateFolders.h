#pragma once
// Keeps the learner's folders his alone: the database (with the password's digest), preferences,
// cookies and caches are read by nobody else on the machine. A folder becomes 0700 and a file 0600;
// links are left as they are and not followed, so nothing outside the folders changes.
// Not thread-safe: run at launch, before other threads write there.

#include <string>
#include <vector>

namespace pf {

class PrivateFolders {
 public:
  // The roots and everything under them that this user owns; false when some entry could not be
  // changed (logged), the rest changed all the same. A missing root is skipped.
  static bool tighten(const std::vector<std::string>& roots);
};

}  // namespace pf
