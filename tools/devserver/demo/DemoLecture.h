#pragma once
// The demo's lecture pages, as a course's lecture is written: a style sheet, headings, Chinese and
// English paragraphs, an ordered list, a table with borders, a diagram drawn here as a PNG, and a link
// to the lecture's second page (a long one that scrolls, with exercises) and back.

#include <optional>
#include <string>

namespace devserver {

class DemoLecture {
 public:
  // The first page of the unit's lecture.
  static std::string firstPage(const std::string& scoId, const std::string& title);
  // The second page, long enough to scroll, linking back to the first.
  static std::string secondPage(const std::string& scoId, const std::string& title);
  static std::string styleSheet();
  // A flow of three steps: coloured boxes joined by arrows.
  static std::string diagramPng();
  // The unit whose second page a lecture file name names ("SCO-1-2" names "SCO-1"); nullopt otherwise.
  static std::optional<std::string> secondPageOf(const std::string& name);

  static constexpr char kStyleSheetName[] = "lecture.css";
  static constexpr char kDiagramName[] = "diagram.png";
  static constexpr int kDiagramWidth = 480;
  static constexpr int kDiagramHeight = 160;
};

}  // namespace devserver
