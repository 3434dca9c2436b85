#pragma once
// The application's folders on disk. Two layouts:
// - one home, as the phone platform laid it out: Documents, Library (Preferences, Caches) and tmp under
//   one root, $MARLUNE_HOME when set (tests and scripts point it at a folder of their own; setHome too);
// - the desktop's, otherwise: data (Documents, Library) in $XDG_DATA_HOME/marlune, caches and tmp in
//   $XDG_CACHE_HOME/marlune, settings in $XDG_CONFIG_HOME/marlune (each variable, when unset or not an
//   absolute path, defaults to ~/.local/share, ~/.cache and ~/.config).
// Each folder is made, with its parents, when asked for; a folder that cannot be made is logged and its
// path answered anyway, so the caller's write reports the fault.
// Thread-safe: setHome may race with readers, who see the old folders or the new ones.

#include <functional>
#include <string>

namespace pf {

class Sandbox {
 public:
  struct Folders {
    std::string documents;
    std::string library;
    std::string caches;
    std::string settings;
    std::string temporary;
  };
  // Answers an environment variable's value, or null when it is unset.
  using Environment = std::function<const char*(const char*)>;

  // The folders an environment chooses (nothing is made).
  static Folders foldersFor(const Environment& environment);
  // The folders of one home of the phone's layout at root (absolute, without a trailing "/").
  static Folders oneHome(const std::string& root);
  // Where earlier releases kept their one home when $MARLUNE_HOME was unset: ~/.local/share/marlune.
  static std::string earlierDefaultHome(const Environment& environment);

  // One home at path; an empty path goes back to the folders the process environment chooses. A
  // relative path is taken from the current folder.
  static void setHome(const std::string& path);
  // The folders in use.
  static Folders folders();
  // The root of the one home, or the data folder of the desktop's layout.
  static std::string home();
  // Whether the folders are the desktop's rather than one home's.
  static bool usesDesktopFolders();

  static std::string documentsPath();
  static std::string libraryPath();
  static std::string cachesPath();
  // The user's settings: the preferences and the settings file a user may edit.
  static std::string settingsPath();
  // Without a trailing "/".
  static std::string temporaryPath();
};

}  // namespace pf
