#include "platform/foundation/PrivateFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace pf {
namespace {

// One entry to its private mode; links and others' entries stay as they are.
bool tightenEntry(const fs::path& entry) {
  struct stat status {};
  if (::lstat(entry.c_str(), &status) != 0) return true;  // gone meanwhile
  if (status.st_uid != ::geteuid()) return true;
  mode_t wanted;
  if (S_ISDIR(status.st_mode)) {
    wanted = S_IRWXU;
  } else if (S_ISREG(status.st_mode)) {
    wanted = (status.st_mode & S_IXUSR) | S_IRUSR | S_IWUSR;
  } else {
    return true;
  }
  if ((status.st_mode & 07777) == wanted) return true;
  if (::chmod(entry.c_str(), wanted) == 0) return true;
  logf("PrivateFolders: %@ stays readable by others", entry.string());
  return false;
}

}  // namespace

bool PrivateFolders::tighten(const std::vector<std::string>& roots) {
  bool whole = true;
  for (const std::string& root : roots) {
    std::error_code error;
    // A root may be a link the user made to another disk: its folder is the one tightened.
    const fs::path folder = fs::canonical(root, error);
    if (error || !fs::is_directory(folder, error)) continue;
    whole = tightenEntry(folder) && whole;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      whole = tightenEntry(it->path()) && whole;
    }
    if (error) {
      logf("PrivateFolders: %@ not read through: %@", root, error.message());
      whole = false;
    }
  }
  return whole;
}

}  // namespace pf
