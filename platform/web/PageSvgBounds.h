#pragma once
// Internal to platform/web: what an SVG picture may cost before the picture library is handed it.
// The library cannot be stopped once it draws, and its work grows with what the document holds: a
// megabyte of text took 3 GB and more than a minute, a turbulence of a billion octaves as long. So
// the document is read once, in a pass bounded by its size, and refused (drawn as a failed picture)
// past a bound on its elements, on the text it sets, or on the work its filters take at the pixels it
// is drawn at; octaves of turbulence past those a pixel can show are cut. Any thread.

#include <cstddef>
#include <optional>
#include <string>

namespace pf {

class PageSvgBounds {
 public:
  static constexpr std::size_t kMaxElements = 20'000;
  // Bytes of text in <text> elements, and in one: the library's time grows with the square of one
  // element's text (3 KB took half a second, 15 KB six seconds).
  static constexpr std::size_t kMaxTextBytes = 8 << 10;
  static constexpr std::size_t kMaxTextBytesInOne = 2 << 10;
  // Octaves of turbulence past the tenth add less than a step of a pixel's colour.
  static constexpr int kMaxOctaves = 10;
  // Pixels times the steps filters take at each: about a second of drawing.
  static constexpr double kMaxFilterWork = 64'000'000;

  // The document as the library may be handed it when drawn at `pixels` (0: not yet known, filters
  // are then not weighed): octaves past the bound cut; nullopt past the bounds.
  static std::optional<std::string> bounded(const std::string& svg, double pixels);
};

}  // namespace pf
