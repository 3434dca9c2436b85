/*
 * Records a tour one shot at a time. The constructor makes the profile's folder and drains image
 * misses from before the tour. Each shoot names the picture, moves the turn figures onto the shot,
 * renders and inspects the window, records finding lines and prints progress. It then calls
 * finish, which rewrites shots.json and the index after every shot. shotTurns_ is reset at each
 * shot while allTurns_ runs for the whole walk.
 */
#include "app/tour/ScreenTour.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/tour/ScreenInspector.h"
#include "app/tour/TourTurns.h"
#include "platform/graphics/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace app {

namespace {

// Only this many bytes of the step go into a picture's file name.
constexpr std::size_t kScreenTourStepChars = 48;

}  // namespace

ScreenTour::ScreenTour(std::string folder, std::string profile)
    : folder_(std::move(folder)), section_{std::move(profile), {}, {}} {
  std::error_code error;
  // A failure here is not reported itself; it shows up later as a picture that could not be
  // written.
  std::filesystem::create_directories(std::filesystem::path(folder_) / section_.profile, error);
  // Misses from before the tour belong to no step.
  pf::Image::takeNamedMisses();
}

std::string ScreenTour::pictureName(std::size_t number, const std::string& step) {
  // Numbers below 10 get a leading zero: pictureName(3, "open exam") gives "03-open-exam.png".
  // From 100 on the number has three digits.
  std::string name = (number < 10 ? "0" : "") + std::to_string(number) + "-";
  // The byte loop turns each byte of a multibyte character into its own '-'. The unsigned char
  // keeps isalnum defined for those bytes.
  for (unsigned char c : step.substr(0, kScreenTourStepChars))
    name += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '-';
  return name + ".png";
}

std::string ScreenTour::turnLine(const pf::LongTurn& turn) {
  std::string line = pf::TurnMonitor::milliseconds(turn.seconds) + "  " + turn.label;
  for (std::size_t i = 0; i < turn.waits.size(); ++i)
    line += (i == 0 ? "  (waits: " : ", ") + turn.waits[i].name + " " + pf::TurnMonitor::milliseconds(turn.waits[i].seconds);
  return line + (turn.waits.empty() ? "" : ")");
}

std::string ScreenTour::waitsLine(const pf::TurnFigures& turns) {
  std::string line;
  for (const auto& [name, seconds] : turns.longestWaits)
    line += (line.empty() ? "" : ", ") + name + " " + pf::TurnMonitor::milliseconds(seconds);
  return line;
}

void ScreenTour::noteTurns(ContactSheet::Shot& shot) {
  const auto& since = shotTurns_.figures();
  shot.turns.longest = since.longest;
  shot.turns.longestLabel = since.longestLabel;
  shot.turns.overLong = since.overLong;
  const auto& all = allTurns_.figures();
  auto& turns = section_.turns;
  turns.count = all.turns;
  turns.longest = all.longest;
  turns.longestLabel = all.longestLabel;
  turns.overLong = all.overLong;
  turns.waits = waitsLine(all);
  // How long a turn took depends on the machine: a figure on the sheet. Which calls the main thread
  // waited for does not: one the list does not allow is a finding of the step.
  for (const auto& turn : since.veryLong) turns.slow.push_back(shot.step + ": " + turnLine(turn));
  // Unallowed waits are added before the picture and inspector findings, so they lead the shot's
  // list.
  for (auto& line : TourTurns::unallowed(since.heldWaits)) shot.findings.push_back(std::move(line));
  // Resetting here makes the next shot's figures cover only the turns after this one.
  shotTurns_.reset();
}

void ScreenTour::shoot(const std::string& step, const std::shared_ptr<pf::ViewController>& screen,
                       const std::shared_ptr<pf::Window>& window) {
  ContactSheet::Shot shot;
  shot.step = step;
  shot.screenClass = screen ? screen->className() : std::string("(no screen)");
  // The number is the shot count plus one, so the first picture is 01.
  shot.picture = pictureName(section_.shots.size() + 1, step);
  // The figures are taken before rendering, while the shot's findings list is still empty.
  noteTurns(shot);
  const auto shown = window ? window : pf::Application::sharedApplication().keyWindow();
  pf::HeadlessHost host(shown);
  const std::string path = (std::filesystem::path(folder_) / section_.profile / shot.picture).string();
  // Short-circuit: with no window, writePng is never called and the same finding is recorded.
  if (!shown || !host.writePng(path)) shot.findings.push_back("no picture: no window, or " + path + " not written");
  // takeNamedMisses drains the misses, so each shot gets only the names missed since the shot
  // before. With no window, only those misses are reported.
  for (const ScreenFinding& finding : ScreenInspector::inspect(shown, pf::Image::takeNamedMisses()))
    shot.findings.push_back(finding.line());
  for (const std::string& finding : shot.findings)
    lines_.push_back(section_.profile + "  " + step + "  " + shot.screenClass + "  " + finding);
  std::printf("%s %s  %s  %s\n", section_.profile.c_str(), shot.picture.c_str(), shot.screenClass.c_str(),
              shot.findings.empty() ? "ok" : (std::to_string(shot.findings.size()) + " finding(s)").c_str());
  std::fflush(stdout);
  section_.shots.push_back(std::move(shot));
  // A walk that stops half-way still leaves its pictures on the sheet.
  finish();
}

std::string ScreenTour::finish() {
  // When the shots cannot be written, no index is written and "" is returned.
  if (!ContactSheet::writeShots(folder_, section_)) return "";
  return ContactSheet::writeIndex(folder_);
}

}  // namespace app
