#pragma once
// Writes a small H.264/AAC MP4 (or an AAC talk without pictures) to stand in for a course video: a test picture whose background colour
// names the second (kSecondColours, in turn), a bar sweeping across each second, the title and a
// running clock burned in, and a tone with a higher beep at each whole second. Tests read the
// colour back to tell which second a shown picture belongs to.

#include <array>
#include <cstdint>
#include <string>

namespace demovideo {

struct Rgb {
  std::uint8_t red, green, blue;
};

// Saturated and far apart, so they survive compression and scaling.
inline constexpr std::array<Rgb, 6> kSecondColours{{
    {200, 30, 30}, {30, 170, 40}, {30, 60, 200}, {210, 190, 20}, {20, 180, 190}, {180, 40, 170}}};

// Where the background colour shows, as fractions of the picture's width and height.
inline constexpr double kColourSampleX = 0.08;
inline constexpr double kColourSampleY = 0.1;

struct VideoPlan {
  std::string title;
  double seconds = 10;
  int width = 320;
  int height = 180;
  int framesPerSecond = 10;
  bool sound = true;
  // False for a talk: sound alone, no picture track.
  bool pictures = true;
  // The movie index after the media, as files not prepared for streaming have it.
  bool indexAtEnd = false;
};

class DemoVideoWriter {
 public:
  // false with *error saying why when the file cannot be made.
  static bool write(const VideoPlan& plan, const std::string& path, std::string* error);
  static const Rgb& colourOfSecond(int second) { return kSecondColours[static_cast<std::size_t>(second) % kSecondColours.size()]; }
};

}  // namespace demovideo
