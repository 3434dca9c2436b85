/*
 * Records the screens of a tour per profile and builds one HTML page from them. writeShots stores
 * a section's shots and main-loop turn totals as folder/profile/shots.json. writeIndex reads every
 * profile folder back through readSections and renders the sections with html. readSections
 * accepts older list-only records and missing or mistyped fields. writeIndex then writes
 * index.html beside the profile folders, so the relative picture URLs resolve from there.
 */
#include "app/tour/ContactSheet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/util/StringUtil.h"
#include "platform/foundation/TurnMonitor.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr char kContactSheetShotsFile[] = "shots.json";

// A relative URL of a file in the profile's folder: each path segment's unsafe bytes percent-encoded.
std::string contactSheetUrl(const std::string& profile, const std::string& file) {
  // Profile and file are joined by one slash, and a slash inside either is encoded as %2F. With an
  // empty profile no slash is added and the URL is the file alone.
  std::string url;
  for (const std::string* part : {&profile, &file}) {
    if (!url.empty()) url += '/';
    for (unsigned char c : *part) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@') {
        url += static_cast<char>(c);
      } else {
        static const char kHex[] = "0123456789ABCDEF";
        url += '%';
        // Each byte is encoded on its own, high nibble first: a space becomes %20, and a two-byte
        // UTF-8 character becomes two escapes.
        url += kHex[c >> 4];
        url += kHex[c & 15];
      }
    }
  }
  return url;
}

bool contactSheetWrite(const fs::path& path, const std::string& text) {
  std::error_code error;
  // A failure to create the folders is ignored here; the open then fails and the flush reports
  // false.
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The result is the stream's state after flushing, so a failed open or a failed write both give
  // false.
  return static_cast<bool>(out.flush());
}

// Fields of a record written by hand or by an older tour may be missing or of another type.
std::string contactSheetText(const nlohmann::json& item, const char* key) {
  const auto found = item.find(key);
  return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

double contactSheetNumber(const nlohmann::json& item, const char* key) {
  const auto found = item.find(key);
  return found != item.end() && found->is_number() ? found->get<double>() : 0;
}

std::vector<std::string> contactSheetTexts(const nlohmann::json& item, const char* key) {
  std::vector<std::string> texts;
  if (const auto found = item.find(key); found != item.end() && found->is_array())
    for (const auto& text : *found)
      if (text.is_string()) texts.push_back(text.get<std::string>());
  return texts;
}

std::string contactSheetTurnsLine(const ContactSheet::Turns& turns) {
  // Count 120, label "scroll", overLong 3 and one slow entry give "turns of the main loop: 120,
  // longest <ms> (scroll), 3 over 50 ms, 1 over 200 ms". An empty label leaves out the
  // parentheses. The thresholds are fixed words in the text.
  return "turns of the main loop: " + std::to_string(turns.count) + ", longest " +
         pf::TurnMonitor::milliseconds(turns.longest) + (turns.longestLabel.empty() ? "" : " (" + turns.longestLabel + ")") +
         ", " + std::to_string(turns.overLong) + " over 50 ms, " + std::to_string(turns.slow.size()) + " over 200 ms";
}

}  // namespace

bool ContactSheet::writeShots(const std::string& folder, const Section& section) {
  // Holds one object per shot. The section's turn totals sit beside the list under "turns", which
  // is the object form readSections reads first.
  nlohmann::json shots = nlohmann::json::array();
  for (const Shot& shot : section.shots) {
    shots.push_back({{"step", shot.step},
                     {"class", shot.screenClass},
                     {"picture", shot.picture},
                     {"findings", shot.findings},
                     {"longestTurn", shot.turns.longest},
                     {"longestTurnLabel", shot.turns.longestLabel},
                     {"longTurns", shot.turns.overLong}});
  }
  const nlohmann::json record = {{"shots", shots},
                                 {"turns",
                                  {{"count", section.turns.count},
                                   {"longest", section.turns.longest},
                                   {"longestLabel", section.turns.longestLabel},
                                   {"overLong", section.turns.overLong},
                                   {"slow", section.turns.slow},
                                   {"waits", section.turns.waits}}}};
  // Replace keeps a step name that is not valid UTF-8 from failing the whole sheet.
  return contactSheetWrite(fs::path(folder) / section.profile / kContactSheetShotsFile,
                           record.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::vector<ContactSheet::Section> ContactSheet::readSections(const std::string& folder) {
  std::vector<Section> sections;
  std::error_code error;
  // The error_code overload turns a missing or unreadable folder into no entries rather than an
  // exception, so the result is an empty list.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    // Every entry is tried as a profile folder. Plain files such as index.html have no shots.json
    // inside, so the open fails and they are skipped.
    const fs::path file = entry.path() / kContactSheetShotsFile;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    // Parsing without exceptions turns malformed JSON into a discarded value, which is neither
    // object nor array and is skipped below.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    // A record of an earlier tour is the list of shots alone.
    const auto shots = json.is_object() ? json.value("shots", nlohmann::json()) : json;
    if (!shots.is_array()) continue;
    // The profile is the folder name, so writeShots and readSections agree through the path alone.
    Section section{entry.path().filename().string(), {}, {}};
    for (const auto& item : shots) {
      if (!item.is_object()) continue;
      Shot shot;
      shot.step = contactSheetText(item, "step");
      shot.screenClass = contactSheetText(item, "class");
      shot.picture = contactSheetText(item, "picture");
      shot.findings = contactSheetTexts(item, "findings");
      shot.turns.longest = contactSheetNumber(item, "longestTurn");
      shot.turns.longestLabel = contactSheetText(item, "longestTurnLabel");
      // Counts are read as doubles and truncated to long.
      shot.turns.overLong = static_cast<long>(contactSheetNumber(item, "longTurns"));
      section.shots.push_back(std::move(shot));
    }
    if (json.is_object()) {
      // Only the object form carries totals; a list-only record leaves the section's turns as this
      // code never set them.
      const auto turns = json.value("turns", nlohmann::json::object());
      if (turns.is_object()) {
        section.turns.count = static_cast<long>(contactSheetNumber(turns, "count"));
        section.turns.longest = contactSheetNumber(turns, "longest");
        section.turns.longestLabel = contactSheetText(turns, "longestLabel");
        section.turns.overLong = static_cast<long>(contactSheetNumber(turns, "overLong"));
        section.turns.slow = contactSheetTexts(turns, "slow");
        section.turns.waits = contactSheetText(turns, "waits");
      }
    }
    sections.push_back(std::move(section));
  }
  // Sorting by profile name keeps the page order independent of the order in which the directory
  // is listed.
  std::sort(sections.begin(), sections.end(),
            [](const Section& a, const Section& b) { return a.profile < b.profile; });
  return sections;
}

std::string ContactSheet::html(const std::vector<Section>& sections) {
  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Marlune tour</title>\n<style>\n"
          "body{font-family:sans-serif;background:#eee;margin:16px}\n"
          "figure{display:inline-block;vertical-align:top;margin:8px;padding:8px;background:#fff;max-width:340px}\n"
          "figure img{max-width:320px;border:1px solid #999}\n"
          "figcaption{font-size:13px}\n.class{font-family:monospace}\n.finding{color:#b00}\n"
          ".turns{font-size:12px;color:#555}\n"
          "</style></head><body>\n<h1>Marlune tour</h1>\n";
  for (const Section& section : sections) {
    std::size_t withFindings = 0;
    // Counts the shots that have at least one finding, not the findings themselves.
    for (const Shot& shot : section.shots) withFindings += shot.findings.empty() ? 0 : 1;
    page << "<h2>" << StringUtil::htmlEscaped(section.profile) << "</h2>\n<p>" << section.shots.size() << " screens, "
         << withFindings << " with findings</p>\n<p class=\"turns\">"
         << StringUtil::htmlEscaped(contactSheetTurnsLine(section.turns));
    if (!section.turns.waits.empty())
      page << "<br>waits on the main thread, longest of each: " << StringUtil::htmlEscaped(section.turns.waits);
    for (const std::string& slow : section.turns.slow) page << "<br>" << StringUtil::htmlEscaped(slow);
    page << "</p>\n";
    for (const Shot& shot : section.shots) {
      // The percent-encoded URL is HTML-escaped too before it goes into the attributes; the same
      // URL serves as both link and image.
      const std::string url = StringUtil::htmlEscaped(contactSheetUrl(section.profile, shot.picture));
      page << "<figure><a href=\"" << url << "\"><img src=\"" << url << "\" alt=\"" << StringUtil::htmlEscaped(shot.step)
           << "\"></a>\n<figcaption><b>" << StringUtil::htmlEscaped(shot.step) << "</b><br><span class=\"class\">"
           << StringUtil::htmlEscaped(shot.screenClass) << "</span><br><span class=\"turns\">longest turn "
           << StringUtil::htmlEscaped(pf::TurnMonitor::milliseconds(shot.turns.longest));
      // The label is shown only when the shot's longest turn exceeds kLongTurn.
      if (shot.turns.longest > pf::TurnMonitor::kLongTurn) page << " (" << StringUtil::htmlEscaped(shot.turns.longestLabel) << ")";
      page << ", " << shot.turns.overLong << " over 50 ms</span>";
      for (const std::string& finding : shot.findings)
        page << "<br><span class=\"finding\">" << StringUtil::htmlEscaped(finding) << "</span>";
      page << "</figcaption></figure>\n";
    }
  }
  page << "</body></html>\n";
  return page.str();
}

std::string ContactSheet::writeIndex(const std::string& folder) {
  const fs::path path = fs::path(folder) / "index.html";
  // An empty string tells the caller that index.html could not be written; otherwise the caller
  // gets its path.
  if (!contactSheetWrite(path, html(readSections(folder)))) return "";
  return path.string();
}

}  // namespace app
