#pragma once
// Captions beside some demo units' videos, as a course author uploads them: WebVTT for some units,
// SubRip for others, a line every few seconds naming the unit and the time, so a learner sees them
// change as the video plays.

#include <optional>
#include <string>

namespace devserver {

class DemoCaptions {
 public:
  // The captions file of the unit in the format (".vtt" or ".srt") when the unit has one in it.
  static std::optional<std::string> file(const std::string& scoId, const std::string& extension, const std::string& title,
                                         int seconds);
};

}  // namespace devserver
