/*
 * Builds the lecture's two HTML pages, its style sheet and its diagram, as HTML text and PNG
 * bytes. Both pages begin with lectureHead, which links the style sheet by kStyleSheetName, so
 * whatever serves these pages must also serve styleSheet() under that name and diagramPng() under
 * kDiagramName beside them. The first page links to <scoId>-2.html, and secondPageOf turns that
 * file name back into the unit. The second page links back to <scoId>.html and to that page's
 * #points heading.
 */
#include "tools/devserver/demo/DemoLecture.h"

#include <algorithm>

#include "tools/devserver/demo/DemoPicture.h"

namespace devserver {

namespace {

// Only <, > and & are replaced, which is enough for text between tags; the title is only ever
// placed there, never inside an attribute. Example: "A&B<1>" becomes "A&amp;B&lt;1&gt;".
std::string lectureEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else if (c == '&') escaped += "&amp;";
    else escaped += c;
  }
  return escaped;
}

// The head both pages share; it escapes the title itself, so callers pass the title raw.
std::string lectureHead(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=640\"><title>" +
         lectureEscaped(title) + "</title><link rel=\"stylesheet\" href=\"" + DemoLecture::kStyleSheetName +
         "\"></head>\n";
}

}  // namespace

std::string DemoLecture::firstPage(const std::string& scoId, const std::string& title) {
  // Escaped once here and reused in the banner and the introduction, while lectureHead escapes its
  // own copy.
  const std::string shown = lectureEscaped(title);
  return lectureHead(title) +
         "<body>\n<div class=\"banner\" id=\"banner\"><h1>" + shown +
         "</h1><p class=\"meta\">讲义 · Lecture notes</p></div>\n"
         "<h2 id=\"goals\">一、学习目标 <span class=\"en\">Objectives</span></h2>\n"
         "<p id=\"intro\">本讲围绕<strong>“" + shown +
         "”</strong>展开，帮助学员在工作中建立清晰的思路，并把方法落实到每天的具体任务里。"
         "学完之后，你应当能够用自己的话说明核心概念，并在团队中加以运用。</p>\n"
         "<p class=\"en\">This unit walks through the core ideas step by step. Read the key points, study the "
         "diagram, then try the exercises on the next page.</p>\n"
         "<ol class=\"steps\" id=\"steps\"><li>理解概念 <span class=\"en\">Understand the concepts</span></li>"
         "<li>分析案例 <span class=\"en\">Analyse a case</span></li>"
         "<li>动手练习 <span class=\"en\">Practise</span></li></ol>\n"
         "<h2 id=\"points\">二、要点对照 <span class=\"en\">Key points</span></h2>\n"
         "<table class=\"grid\" id=\"grid\"><tr><th>阶段</th><th>Stage</th><th>要点</th></tr>"
         "<tr><td>准备</td><td>Prepare</td><td>明确目标与范围</td></tr>"
         "<tr><td>实施</td><td>Act</td><td>按计划推进，及时沟通</td></tr>"
         "<tr><td>复盘</td><td>Review</td><td>总结经验，持续改进</td></tr></table>\n"
         "<div class=\"figure\"><img id=\"diagram\" src=\"" + kDiagramName + "\" width=\"" + std::to_string(kDiagramWidth) +
         "\" height=\"" + std::to_string(kDiagramHeight) +
         "\" alt=\"流程示意图 Process diagram\"><p class=\"caption\">图 1　准备、实施、复盘 "
         "<span class=\"en\">Figure 1: prepare, act, review</span></p></div>\n"
         "<p class=\"note\" id=\"note\">提示：点击下方链接进入练习页。</p>\n"
         "<p class=\"nav\"><a id=\"next\" href=\"" + scoId + "-2.html\">下一页：练习 Next: exercises &rarr;</a></p>\n"
         "</body></html>\n";
}

std::string DemoLecture::secondPage(const std::string& scoId, const std::string& title) {
  // The suffix lets the browser's tab tell the two pages apart.
  std::string page = lectureHead(title + " · 练习") +
                     "<body>\n<p class=\"nav\"><a id=\"back\" href=\"" + scoId +
                     ".html\">&larr; 返回讲义 Back to the lecture</a></p>\n<h1>练习 <span class=\"en\">Exercises</span></h1>\n";
  static const char* const kQuestions[] = {
      "用一句话说明本讲的核心概念。", "举一个你工作中的例子，说明“准备”阶段最容易忽略什么。",
      "如果计划被打乱，你会先和谁沟通？为什么？", "复盘时应当记录哪三类信息？",
      "请比较两种不同做法的优点与风险。", "写下下周你准备尝试的一个改进。"};
  // Five sets of the same six questions make thirty list items and five notes, which is what makes
  // the page taller than one screen.
  for (int round = 0; round < 5; ++round) {
    page += "<h2>第 " + std::to_string(round + 1) + " 组 <span class=\"en\">Set " + std::to_string(round + 1) +
            "</span></h2>\n<ol>";
    for (const char* question : kQuestions) page += std::string("<li>") + question + "</li>";
    page += "</ol>\n<p>参考要点：先写出自己的答案，再与同事交流。回答时尽量结合具体的时间、人物和结果，"
            "这样更容易发现可以改进的地方。<span class=\"en\">Write your own answer first, then compare "
            "notes with a colleague.</span></p>\n";
  }
  // #points is the id of the key-points heading on the first page, so this link lands on the table
  // rather than at the top.
  page += "<p class=\"nav\"><a href=\"" + scoId + ".html#points\">&larr; 回到要点对照 Back to the key points</a></p>\n"
          "</body></html>\n";
  return page;
}

std::string DemoLecture::styleSheet() {
  return "body { font-family: sans-serif; font-size: 18px; line-height: 1.6; color: #222; margin: 0; "
         "padding: 0 24px 24px 24px; background: #fdfcf8; }\n"
         ".banner { background: #2f6f9f; color: #fff; margin: 0 -24px 16px -24px; padding: 16px 24px; "
         "border-radius: 0 0 12px 12px; }\n"
         ".banner h1 { margin: 0; font-size: 30px; }\n"
         ".meta { margin: 4px 0 0 0; font-size: 14px; color: #d8e8f4; }\n"
         "h2 { font-size: 22px; color: #2f6f9f; border-bottom: 2px solid #9cc3de; padding-bottom: 4px; }\n"
         ".en { color: #667; font-style: italic; }\n"
         ".banner .en, h2 .en { color: inherit; }\n"
         "ol.steps li { margin: 4px 0; }\n"
         "table.grid { border-collapse: collapse; width: 100%; margin: 8px 0 16px 0; }\n"
         "table.grid th, table.grid td { border: 1px solid #7a9bb5; padding: 6px 10px; text-align: left; }\n"
         "table.grid th { background: #e3eef7; }\n"
         ".figure { text-align: center; margin: 16px 0; }\n"
         ".figure img { border: 1px solid #ccc; }\n"
         ".caption { font-size: 14px; color: #555; margin: 4px 0; }\n"
         ".note { background: #fff6d6; border: 1px dashed #d9b44a; border-radius: 6px; padding: 8px 12px; }\n"
         ".nav { margin: 16px 0; font-size: 20px; }\n"
         "a { color: #1b5e9a; }\n";
}

std::string DemoLecture::diagramPng() {
  const int width = kDiagramWidth, height = kDiagramHeight;
  // Starts all white, three bytes per pixel row after row as encodeRgb expects: 480 × 160 × 3 =
  // 230400 bytes.
  std::string rgb(static_cast<std::size_t>(width * height * 3), static_cast<char>(0xFF));
  auto fill = [&](int x0, int y0, int x1, int y1, unsigned char r, unsigned char g, unsigned char b) {
    // The rectangle is half-open, [x0, x1) × [y0, y1), and clipped to the picture, so any part
    // drawn past an edge is dropped rather than written outside rgb.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
        const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
        rgb[at] = static_cast<char>(r), rgb[at + 1] = static_cast<char>(g), rgb[at + 2] = static_cast<char>(b);
      }
  };
  const unsigned char colours[3][3] = {{0x4a, 0x90, 0xc8}, {0x5d, 0xb0, 0x6a}, {0xe0, 0x98, 0x3a}};
  for (int step = 0; step < 3; ++step) {
    // Boxes are 120 wide and 160 apart, with lefts at 20, 180 and 340, which leaves 40 pixels
    // between boxes for an arrow.
    const int left = 20 + step * 160;
    fill(left, 40, left + 120, 120, colours[step][0], colours[step][1], colours[step][2]);
    fill(left + 10, 50, left + 110, 60, 0xFF, 0xFF, 0xFF);  // a title bar
    // The last box has no step after it, so it gets no arrow.
    if (step == 2) continue;
    // The arrow to the next step: a shaft and a head narrowing to its tip.
    fill(left + 120, 77, left + 150, 83, 0x44, 0x44, 0x44);
    // Each of the 12 one-pixel columns is one pixel shorter at each end than the one before:
    // column 0 spans y 68 to 91 (24 pixels) and column 11 spans 79 to 80. The tip therefore sits
    // at left + 159, one pixel before the next box at left + 160.
    for (int i = 0; i < 12; ++i) fill(left + 148 + i, 68 + i, left + 149 + i, 92 - i, 0x44, 0x44, 0x44);
  }
  return DemoPicture::encodeRgb(width, height, rgb);
}

std::optional<std::string> DemoLecture::secondPageOf(const std::string& name) {
  // A name of two characters or fewer has no room for a unit before the suffix, so "-2" alone
  // gives nullopt; "SCO-1-2" loses its last two characters and gives "SCO-1".
  if (name.size() <= 2 || name.compare(name.size() - 2, 2, "-2") != 0) return std::nullopt;
  return name.substr(0, name.size() - 2);
}

}  // namespace devserver
