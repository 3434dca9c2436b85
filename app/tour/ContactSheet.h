#pragma once

#include "app/Namespace.h"
// The tour's contact sheet: one page, index.html, showing every screen's picture with the step that
// led there, the screen's class and what was found wrong on it. Each profile's tour keeps its shots
// in <folder>/<profile>/shots.json beside its pictures, so the phone and the tablet may be toured by
// separate runs and the page shows both. Names and texts are escaped for the page; picture paths
// are relative, so the folder can be moved or opened from anywhere. Each shot and each profile also
// carry the main loop's turns: the longest and how many went over 50 ms, and the turns over 200 ms
// with what ran in them. Main thread only.

#include <string>
#include <vector>

namespace app {

class ContactSheet {
 public:
  struct Shot {
    std::string step;
    std::string screenClass;
    std::string picture;  // file name in the profile's folder
    std::vector<std::string> findings;
    struct Turns {
      double longest = 0;
      std::string longestLabel;
      long overLong = 0;  // over 50 ms
      bool operator==(const Turns&) const = default;
    };
    Turns turns;  // the main loop's, from the shot before to this one
    bool operator==(const Shot&) const = default;
  };
  // The main loop's turns of a whole profile's walk.
  struct Turns {
    long count = 0;
    double longest = 0;
    std::string longestLabel;
    long overLong = 0;                // over 50 ms
    std::vector<std::string> slow;    // one line per turn over 200 ms
    std::string waits;                // the longest of each named wait: "name 12 ms, ..."
  };
  struct Section {
    std::string profile;  // also the folder name under the sheet's folder
    std::vector<Shot> shots;
    Turns turns;
  };

  // Writes <folder>/<profile>/shots.json; false when it cannot be written.
  static bool writeShots(const std::string& folder, const Section& section);
  // The sections written under the folder, by profile name; a damaged shots.json is skipped.
  static std::vector<Section> readSections(const std::string& folder);
  // The page for the sections.
  static std::string html(const std::vector<Section>& sections);
  // Writes <folder>/index.html from every section under the folder; answers its path, or "" on failure.
  static std::string writeIndex(const std::string& folder);
};

}  // namespace app
