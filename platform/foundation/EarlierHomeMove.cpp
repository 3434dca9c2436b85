#include "platform/foundation/EarlierHomeMove.h"

#include <filesystem>
#include <set>
#include <vector>

#include "platform/foundation/FilePath.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace pf {
namespace {

// A copy for another file system: made under a temporary name beside the target, renamed once whole,
// and only then is the original removed.
bool copyAcross(const fs::path& from, const fs::path& to) {
  const fs::path partial = to.string() + ".moving";
  std::error_code error;
  fs::remove_all(partial, error);
  fs::copy(from, partial, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (!error) fs::rename(partial, to, error);
  if (error) {
    logf("EarlierHomeMove: could not copy %@ to %@: %@", from.string(), to.string(), error.message());
    std::error_code ignored;
    fs::remove_all(partial, ignored);
    return false;
  }
  fs::remove_all(from, error);
  if (error) logf("EarlierHomeMove: %@ was copied but stays: %@", from.string(), error.message());
  return true;
}

// The entries of a folder, listed before any of them moves.
std::vector<fs::path> entriesOf(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry.path());
  return entries;
}

// Moves one entry to its place; a folder whose place holds a folder is merged entry by entry. Entries
// listed in keep (the old home's own folders, when the new folders lie inside it) are not moved.
bool moveEntry(const fs::path& from, const fs::path& to, const std::set<fs::path>& keep) {
  std::error_code error;
  if (keep.contains(from)) return true;
  const fs::file_status target = fs::symlink_status(to, error);
  if (fs::exists(target)) {
    if (!fs::is_directory(target) || !fs::is_directory(fs::symlink_status(from, error))) {
      logf("EarlierHomeMove: %@ stays: %@ is taken", from.string(), to.string());
      return false;
    }
    bool whole = true;
    for (const fs::path& entry : entriesOf(from)) whole = moveEntry(entry, to / entry.filename(), keep) && whole;
    fs::remove(from, error);  // only when emptied
    return whole;
  }
  fs::create_directories(to.parent_path(), error);
  if (error) {
    logf("EarlierHomeMove: %@ stays: cannot make %@: %@", from.string(), to.parent_path().string(), error.message());
    return false;
  }
  fs::rename(from, to, error);
  if (!error) return true;
  if (error == std::errc::cross_device_link) return copyAcross(from, to);
  logf("EarlierHomeMove: %@ stays: %@", from.string(), error.message());
  return false;
}

}  // namespace

std::vector<EarlierHomeMove::Destination> EarlierHomeMove::destinations(const std::string& earlierHome,
                                                                        const Sandbox::Folders& folders) {
  const Sandbox::Folders old = Sandbox::oneHome(earlierHome);
  return {{old.settings, folders.settings},
          {old.caches, folders.caches},
          {old.library, folders.library},
          {old.documents, folders.documents},
          {old.temporary, folders.temporary}};
}

bool EarlierHomeMove::run(const std::string& earlierHome, const Sandbox::Folders& folders) {
  const std::vector<Destination> moves = destinations(earlierHome, folders);
  std::set<fs::path> keep;
  for (const Destination& move : moves) keep.insert(fs::path(move.from));
  bool whole = true;
  std::error_code error;
  for (const Destination& move : moves) {
    if (!fs::is_directory(move.from, error)) continue;
    for (const fs::path& entry : entriesOf(move.from)) whole = moveEntry(entry, fs::path(move.to) / entry.filename(), keep) && whole;
    fs::remove(move.from, error);  // only when emptied
  }
  if (!whole) logf("EarlierHomeMove: some of %@ stays there; the next launch tries again", earlierHome);
  return whole;
}

}  // namespace pf
