#include "ui/extension/ToastLine.h"

#include <algorithm>

#include "platform/ui/views/View.h"
#include "ui/extension/ProgressHUDKivExtension.h"
#include "ui/hud/ProgressHUD.h"

namespace ui {

std::vector<ToastLine::Line>& ToastLine::lines() {
  static std::vector<Line> all;
  return all;
}

ToastLine::Line& ToastLine::lineOf(const std::shared_ptr<pf::View>& view) {
  auto& all = lines();
  std::erase_if(all, [](const Line& line) { return line.view.expired(); });
  for (auto& line : all)
    if (line.view.lock() == view) return line;
  return all.emplace_back(Line{.view = view});
}

ToastLine::Hold::Hold(const std::shared_ptr<pf::View>& view) : view_(view) {
  ++lineOf(view).holds;
}

ToastLine::Hold::~Hold() {
  const auto view = view_.lock();
  if (!view) return;
  Line& line = lineOf(view);
  --line.holds;
  if (mayShowNext(line)) showNext(view);
}

bool ToastLine::mayShowNext(const Line& line) {
  // A toast taken off its view without hiding never tells the line it has gone.
  return line.holds == 0 && (!line.showing || !line.showing->superview());
}

void ToastLine::show(const std::shared_ptr<pf::View>& view, const std::string& text,
                     std::weak_ptr<ProgressHUDDelegate> delegate, std::function<void()> then, double seconds) {
  Toast toast{.text = text, .delegate = std::move(delegate), .seconds = seconds};
  if (then) toast.blocks.push_back(std::move(then));
  Line& line = lineOf(view);
  if (joinSameText(line, toast)) return;
  line.waiting.push_back(std::move(toast));
  if (mayShowNext(line)) showNext(view);
}

bool ToastLine::joinSameText(Line& line, const Toast& toast) {
  // A delegate hears of its own toast only.
  if (!toast.delegate.expired()) return false;
  for (auto& waiting : line.waiting) {
    if (waiting.text != toast.text || !waiting.delegate.expired()) continue;
    waiting.blocks.insert(waiting.blocks.end(), toast.blocks.begin(), toast.blocks.end());
    return true;
  }
  // One already leaving would take the text away with it: the new one waits for its own turn.
  if (!line.showing || !line.showing->isShowing() || line.showingText != toast.text || line.showing->delegate())
    return false;
  // The showing toast's own block is its completion block: a joined one runs after it.
  auto earlier = line.showing->completionBlock();
  line.showing->setCompletionBlock([earlier, blocks = toast.blocks] {
    if (earlier) earlier();
    for (const auto& block : blocks) block();
  });
  return true;
}

void ToastLine::showNext(const std::shared_ptr<pf::View>& view) {
  Line& line = lineOf(view);
  line.showing.reset();
  if (line.waiting.empty() || line.holds > 0) return;
  Toast toast = std::move(line.waiting.front());
  line.waiting.pop_front();
  auto hud = ProgressHUD::initWithView(view);
  view->addSubview(hud);
  ProgressHUDKivExtension::applyStyleWithText(*hud, toast.text);
  hud->setDelegate(toast.delegate);
  std::weak_ptr<pf::View> weakView = view;
  hud->setCompletionBlock([blocks = std::move(toast.blocks), weakView] {
    for (const auto& block : blocks) block();
    if (auto shownOn = weakView.lock()) showNext(shownOn);
  });
  line.showing = hud;
  line.showingText = toast.text;
  hud->show(true);
  hud->hide(true, toast.seconds);
}

}  // namespace ui
