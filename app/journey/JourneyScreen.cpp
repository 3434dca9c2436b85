/*
 * Drives a window the way a learner would. A repeating timer and every wait call look, which
 * records the texts of showing progress boxes and answers each visible alert, so no modal box
 * blocks a step. Reading walks the view tree from the window and keeps text-bearing views that
 * show and lie inside every clipping ancestor, then appends alert titles and messages. A tap goes
 * through the headless host at the middle of the visible frame, but only after checking that the
 * view shows and that a hit test there lands on it. Waits run the main run loop against its own
 * clock.
 */
#include "app/journey/JourneyScreen.h"

#include <algorithm>
#include <chrono>

#include "app/components/richlabel/RichLabel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/IndexPath.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

namespace {

std::optional<std::string> journeyScreenTextOf(const pf::View& view) {
  if (auto label = dynamic_cast<const pf::Label*>(&view)) return label->text();
  if (auto button = dynamic_cast<const pf::Button*>(&view)) return button->currentTitle();
  if (auto field = dynamic_cast<const pf::TextField*>(&view))
    return field->text().empty() ? field->placeholder() : std::optional<std::string>(field->text());
  if (auto area = dynamic_cast<const pf::TextView*>(&view)) return area->text();
  if (auto rich = dynamic_cast<const RichLabel*>(&view)) return rich->plainText() ? rich->plainText() : rich->text();
  return std::nullopt;
}

// Walks the views that show: not hidden, not transparent, inside every clipping ancestor.
void journeyScreenCollect(const std::shared_ptr<pf::View>& view, const pf::Rect& visible,
                          std::vector<JourneyScreen::ShownText>& texts) {
  // Anything at 1% opacity or less counts as transparent, and its subviews are skipped with it.
  if (view->isHidden() || view->alpha() <= 0.01) return;
  // Converting to nullptr gives the frame in window coordinates.
  const pf::Rect frame = view->convertRectToView(view->bounds(), nullptr);
  const pf::Rect shown = frame.intersection(visible);
  if (shown.isNull() || shown.isEmpty()) {
    // A view wholly outside the visible area can still have subviews drawn outside its bounds, so
    // only a clipping view ends the walk there.
    if (view->clipsToBounds()) return;
  } else if (auto text = journeyScreenTextOf(*view); text && !text->empty()) {
    texts.push_back({*text, shown, view});
  }
  // Tab bar titles come from the bar's items, each with its item's rect in window coordinates and
  // the bar as its view; they are not cut to the visible area.
  if (auto bar = std::dynamic_pointer_cast<pf::TabBar>(view)) {
    for (size_t i = 0; i < bar->items().size(); ++i) {
      const auto& title = bar->items()[i]->title();
      if (title && !title->empty())
        texts.push_back({*title, bar->convertRectToView(bar->rectForItemAtIndex(i), nullptr), view});
    }
  }
  // Clipping narrows where children may show: a 100-point-tall clipping view at y 200 limits its
  // subviews to y 200–300, even if their content runs further.
  const pf::Rect inner = view->clipsToBounds() ? shown : visible;
  for (const auto& sub : view->subviews()) journeyScreenCollect(sub, inner, texts);
}

void journeyScreenBoxes(const std::shared_ptr<pf::View>& view, std::vector<std::shared_ptr<ProgressHUD>>& boxes) {
  for (const auto& sub : view->subviews()) {
    // A box that shows is searched below as well, so boxes nested at any depth are found.
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub); hud && hud->isShowing() && !hud->isHidden())
      boxes.push_back(hud);
    journeyScreenBoxes(sub, boxes);
  }
}

}  // namespace

JourneyScreen::JourneyScreen(std::shared_ptr<pf::Window> window)
    : window_(std::move(window)), alertAnswer_([](const std::string&) { return 0L; }) {
  // Looking every 0.1 s notes boxes that come and go between steps; the timer captures this, which
  // is why the destructor invalidates it.
  watcher_ = pf::Timer::scheduled(0.1, true, [this](pf::Timer&) { look(); });
}

JourneyScreen::~JourneyScreen() {
  if (watcher_) watcher_->invalidate();
}

std::vector<JourneyScreen::ShownText> JourneyScreen::shownTexts() const {
  std::vector<ShownText> texts;
  // Without a window, alert texts are not read either.
  if (!window_) return texts;
  journeyScreenCollect(window_, window_->bounds(), texts);
  for (const auto& alert : pf::AlertView::visibleAlerts()) {
    // Alert texts carry an empty frame and no view, so reachable rejects them and tapText never
    // taps one.
    if (alert->title()) texts.push_back({*alert->title(), {}, {}});
    if (alert->message()) texts.push_back({*alert->message(), {}, {}});
  }
  return texts;
}

bool JourneyScreen::shows(const std::string& piece) const {
  const auto texts = shownTexts();
  return std::any_of(texts.begin(), texts.end(),
                     [&](const ShownText& shown) { return shown.text.find(piece) != std::string::npos; });
}

std::string JourneyScreen::describe() const {
  std::string line;
  for (const auto& shown : shownTexts()) {
    // A title, a button and a field give, for instance, "Title | OK | Name".
    if (!line.empty()) line += " | ";
    line += shown.text;
  }
  return line;
}

bool JourneyScreen::tap(const std::shared_ptr<pf::View>& view) {
  if (!view || !view->window()) return false;
  // Only the part of the view inside the window is tapped.
  const pf::Rect frame = view->convertRectToView(view->bounds(), nullptr).intersection(window_->bounds());
  if (frame.isNull() || frame.isEmpty()) return false;
  // A hidden or covered view is not there for a finger: the tap would land on whatever shows.
  if (!showing(*view) || !reachable({"", frame, view})) return false;
  pf::HeadlessHost(window_).tap({frame.midX(), frame.midY()});
  // The 0.3 s wait lets the tap's effects, such as animations or a pushed screen, run before the
  // next step reads the screen.
  wait(0.3);
  return true;
}

bool JourneyScreen::reachable(const ShownText& shown) const {
  auto view = shown.view.lock();
  if (!view || shown.frame.isEmpty()) return false;
  auto hit = window_->hitTest({shown.frame.midX(), shown.frame.midY()}, nullptr);
  if (!hit) return false;
  // The hit counts when it is the view itself, one of its ancestors, or one of its descendants.
  if (hit == view || view->isDescendantOfView(hit.get()) || hit->isDescendantOfView(view.get())) return true;
  // A bar draws its titles on views that take no touches under a clear button of the same bar: the
  // finger lands on that button.
  auto bar = hit->superview();
  return std::dynamic_pointer_cast<pf::Button>(hit) && bar && view->isDescendantOfView(bar.get()) &&
         !takesTouches(*view, *bar);
}

bool JourneyScreen::showing(const pf::View& view) {
  for (const pf::View* at = &view; at; at = at->superview().get())
    if (at->isHidden() || at->alpha() <= 0.01) return false;
  return true;
}

bool JourneyScreen::takesTouches(const pf::View& view, const pf::View& upTo) {
  // The walk stops before upTo, so upTo's own setting is not checked.
  for (const pf::View* at = &view; at && at != &upTo; at = at->superview().get())
    if (!at->isUserInteractionEnabled()) return false;
  return true;
}

bool JourneyScreen::tapText(const std::string& text, const std::shared_ptr<pf::View>& within) {
  auto texts = shownTexts();
  if (within) {
    // Texts whose view has gone or lies outside within are dropped before choosing.
    std::erase_if(texts, [&](const ShownText& shown) {
      auto view = shown.view.lock();
      return !view || !view->isDescendantOfView(within.get());
    });
  }
  const ShownText* chosen = nullptr;
  for (const auto& shown : texts)
    if (shown.text == text && reachable(shown)) chosen = &shown;
  // A containing text counts only when no exact one is reachable: asking for "Save" taps a "Save"
  // button before a "Save draft" label, but takes "Save draft" when no exact one is reachable.
  if (!chosen)
    for (const auto& shown : texts)
      if (shown.text.find(text) != std::string::npos && reachable(shown)) chosen = &shown;
  if (!chosen) return false;
  pf::HeadlessHost(window_).tap({chosen->frame.midX(), chosen->frame.midY()});
  wait(0.3);
  return true;
}

bool JourneyScreen::tapRow(pf::TableView& table, long row, long section) {
  if (row < 0 || row >= table.numberOfRowsInSection(section)) return false;
  const auto path = pf::IndexPath::forRow(row, section);
  // Scrolling without animation leaves the row's rect final after the short wait.
  table.scrollToRowAtIndexPath(path, pf::TableView::ScrollPosition::Middle, false);
  wait(0.1);
  // A row still partly past the window edge is tapped in the middle of its visible part.
  const pf::Rect rect = table.convertRectToView(table.rectForRowAtIndexPath(path), nullptr)
                            .intersection(window_->bounds());
  if (rect.isNull() || rect.isEmpty()) return false;
  pf::HeadlessHost(window_).tap({rect.midX(), rect.midY()});
  wait(0.3);
  return true;
}

bool JourneyScreen::type(const std::shared_ptr<pf::View>& field, const std::string& text) {
  if (!field) return false;
  tap(field);
  // The tap fails on a hidden or covered field, so focus is forced and the typing still reaches
  // it.
  if (!field->isFirstResponder()) field->becomeFirstResponder();
  // The result is whether the host typed the text; the short wait lets the field update afterward.
  const bool typed = pf::HeadlessHost(window_).typeText(text);
  wait(0.1);
  return typed;
}

void JourneyScreen::drag(pf::Point from, pf::Point to) {
  pf::HeadlessHost(window_).drag({from, to}, 0.3);
  wait(0.5);
}

void JourneyScreen::wait(double seconds) {
  auto loop = pf::RunLoop::main();
  const double until = pf::Clock::now() + seconds;
  // Work under way elsewhere holds a virtual clock, and a run until a time gives up after as many quiet
  // real seconds: it runs again until the clock got there, so the step's time has passed however slowly
  // a loaded machine did that work (within a bound only a stuck step reaches).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pf::Clock::now() < until && std::chrono::steady_clock::now() < giveUp) loop->runUntil(until);
  // Boxes and alerts that came up since the timer's last tick are also noted.
  look();
}

bool JourneyScreen::waitFor(const std::function<bool()>& done, double timeout) {
  auto loop = pf::RunLoop::main();
  const bool held = loop->runUntilTrue(done, timeout);
  wait(0.3);
  // Even after a timeout, done is asked again after the settle, so a condition that came true
  // during the settle still counts.
  return held || done();
}

void JourneyScreen::setAlertAnswer(AlertAnswer answer) {
  // An empty answer brings back button 0, so look never calls an empty function.
  alertAnswer_ = answer ? std::move(answer) : [](const std::string&) { return 0L; };
}

std::vector<std::string> JourneyScreen::takeMessages() {
  // Looks once more, so a box showing right now is among the texts returned.
  look();
  return std::exchange(messages_, {});
}

void JourneyScreen::note(const std::string& text) {
  // Empty texts and repeats of a text already held are dropped, so a box seen on many ticks counts
  // once; after takeMessages, the same text is kept again.
  if (!text.empty() && std::find(messages_.begin(), messages_.end(), text) == messages_.end())
    messages_.push_back(text);
}

void JourneyScreen::look() {
  if (window_) {
    std::vector<std::shared_ptr<ProgressHUD>> boxes;
    journeyScreenBoxes(window_, boxes);
    for (const auto& hud : boxes) {
      // A box's label and its details are noted as separate messages.
      note(hud->labelText().value_or(""));
      note(hud->detailsLabelText().value_or(""));
    }
  }
  for (const auto& alert : pf::AlertView::visibleAlerts()) {
    // An alert without a message stands for its title; that one text is both noted and passed to
    // the answer function.
    const std::string message = alert->message().value_or(alert->title().value_or(""));
    note(message);
    // The answer picks the button index, and the alert is dismissed without animation.
    alert->dismissWithClickedButtonIndex(alertAnswer_(message), false);
  }
}

}  // namespace app
