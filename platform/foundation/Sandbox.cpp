/*
 * Works out which folder layout the process uses and hands out its paths. One lazily filled
 * FolderChoice sits behind a mutex in a function-local static. The first reader computes it from
 * the process environment. setHome replaces it with one home at a given root, or with the
 * environment's choice again when given an empty path. Readers copy the whole choice under the
 * lock, so the folders, the root and the desktop flag always come from the same choice.
 */
#include "platform/foundation/Sandbox.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/foundation/FilePath.h"
#include "platform/foundation/Log.h"

namespace pf {
namespace {

// The layout in use, together with the root that home() answers and whether it is the desktop
// layout.
struct FolderChoice {
  Sandbox::Folders folders;
  std::string root;  // the one home, or the data folder
  bool desktop = false;
};

struct FolderSetting {
  std::mutex mutex;
  std::optional<FolderChoice> choice;  // none until first asked for or set
};

FolderSetting& setting() {
  static FolderSetting instance;
  return instance;
}

// Absolute and without a trailing "/", so that joined paths read the same however the root was given.
std::string cleanRoot(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // A path that absolute cannot resolve is kept as given. lexically_normal keeps a trailing
  // separator ("/a/b/" stays "/a/b/"), so the loop strips it but stops at a lone "/"; "data/" from
  // /w becomes "/w/data".
  std::string root = error ? path : absolute.lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string userHome(const Sandbox::Environment& environment) {
  // An empty HOME counts as unset; with no password entry either, the home is "/tmp".
  if (const char* home = environment("HOME"); home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the default under the home.
std::string baseFolder(const Sandbox::Environment& environment, const char* variable, const char* fallback) {
  // With HOME=/h, XDG_CACHE_HOME=cache gives /h/.cache, not a folder under the current one.
  if (const char* value = environment(variable); value && value[0] == '/') return cleanRoot(value);
  return path::appendingPathComponent(userHome(environment), fallback);
}

bool namesOneHome(const Sandbox::Environment& environment) {
  // An empty MARLUNE_HOME counts as unset, so the desktop layout is chosen.
  const char* home = environment("MARLUNE_HOME");
  return home && *home;
}

const char* processVariable(const char* name) {
  return std::getenv(name);
}

FolderChoice chosenFolders(const std::string& oneHomeRoot) {
  // A non-empty argument comes from setHome and takes the place of MARLUNE_HOME; it is never the
  // desktop layout.
  if (!oneHomeRoot.empty()) {
    const std::string root = cleanRoot(oneHomeRoot);
    return FolderChoice{Sandbox::oneHome(root), root, false};
  }
  const Sandbox::Folders folders = Sandbox::foldersFor(processVariable);
  const bool desktop = !namesOneHome(processVariable);
  // Under MARLUNE_HOME, documents is <root>/Documents, so dropping its last component gives the
  // root back; on the desktop the data folder itself is the root.
  return FolderChoice{folders, desktop ? folders.documents : path::deletingLastPathComponent(folders.documents), desktop};
}

FolderChoice currentChoice() {
  std::lock_guard lock(setting().mutex);
  // Once fixed here, later changes to the process environment go unseen until setHome("") is
  // called.
  if (!setting().choice) setting().choice = chosenFolders("");
  return *setting().choice;
}

Sandbox::Folders currentFolders() {
  return currentChoice().folders;
}

std::string madeFolder(const std::string& path) {
  std::error_code error;
  // create_directories makes every missing parent; a folder that already exists sets no error.
  std::filesystem::create_directories(path, error);
  if (error) logf("Sandbox: could not make the folder %@: %@", path, error.message());
  return path;
}

}  // namespace

Sandbox::Folders Sandbox::oneHome(const std::string& root) {
  const std::string library = path::appendingPathComponent(root, "Library");
  return Folders{.documents = path::appendingPathComponent(root, "Documents"),
                 .library = library,
                 .caches = path::appendingPathComponent(library, "Caches"),
                 .settings = path::appendingPathComponent(library, "Preferences"),
                 .temporary = path::appendingPathComponent(root, "tmp")};
}

Sandbox::Folders Sandbox::foldersFor(const Environment& environment) {
  if (namesOneHome(environment)) return oneHome(cleanRoot(environment("MARLUNE_HOME")));
  const std::string data = path::appendingPathComponent(baseFolder(environment, "XDG_DATA_HOME", ".local/share"), "marlune");
  const std::string caches = path::appendingPathComponent(baseFolder(environment, "XDG_CACHE_HOME", ".cache"), "marlune");
  return Folders{.documents = data,
                 .library = data,
                 .caches = caches,
                 .settings = path::appendingPathComponent(baseFolder(environment, "XDG_CONFIG_HOME", ".config"), "marlune"),
                 .temporary = path::appendingPathComponent(caches, "tmp")};
}

// Matches the desktop data folder under the default XDG_DATA_HOME, but is built from the home
// alone, ignoring XDG_DATA_HOME.
std::string Sandbox::earlierDefaultHome(const Environment& environment) {
  return path::appendingPathComponent(userHome(environment), ".local/share/marlune");
}

void Sandbox::setHome(const std::string& path) {
  // Built before locking, including cleanRoot's filesystem call, so the lock covers only the
  // assignment.
  FolderChoice choice = chosenFolders(path);
  std::lock_guard lock(setting().mutex);
  setting().choice = std::move(choice);
}

Sandbox::Folders Sandbox::folders() {
  return currentFolders();
}

std::string Sandbox::home() {
  return currentChoice().root;
}

bool Sandbox::usesDesktopFolders() {
  return currentChoice().desktop;
}

std::string Sandbox::documentsPath() {
  return madeFolder(currentFolders().documents);
}

std::string Sandbox::libraryPath() {
  return madeFolder(currentFolders().library);
}

std::string Sandbox::cachesPath() {
  return madeFolder(currentFolders().caches);
}

std::string Sandbox::settingsPath() {
  return madeFolder(currentFolders().settings);
}

std::string Sandbox::temporaryPath() {
  return madeFolder(currentFolders().temporary);
}

}  // namespace pf
