/*
 * Keeps one process-wide optional picture name in a function-local static and installs a maker so
 * the platform creates this bar class. When drawing, the bar paints that picture over its bounds,
 * or falls back to the platform's drawing when no name is set.
 */
#include "app/controller/cmn/MyNavigationBar.h"

#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/NavigationBarMaker.h"
#include "platform/ui/layers/CurrentContext.h"

namespace app {

namespace {

std::optional<std::string>& currentNavName() {
  // Made on first use and shared by every bar.
  static std::optional<std::string> name;
  return name;
}

}  // namespace

const std::optional<std::string>& MyNavigationBar::navName() {
  return currentNavName();
}

void MyNavigationBar::setNavName(std::optional<std::string> name) {
  currentNavName() = std::move(name);
}

void MyNavigationBar::installAsNavigationBarClass() {
  pf::NavigationBarMaker::setMaker([] {
    auto bar = std::make_shared<MyNavigationBar>();
    // The white titles and buttons of the screens sit on a dark blue bar.
    bar->setBarStyle(pf::NavigationBar::BarStyle::Black);
    bar->setTintColor(pf::Color::fromRgba(0.16, 0.3, 0.5));
    return bar;
  });
}

void MyNavigationBar::drawRect(const pf::Rect& rect) {
  const auto& name = navName();
  // With no name set, the platform bar draws itself.
  if (!name) {
    pf::NavigationBar::drawRect(rect);
    return;
  }
  auto* context = pf::CurrentContext::get();
  // A name with no matching picture, or no current drawing context, draws nothing, not even the
  // platform bar.
  if (auto picture = pf::Image::named(*name, pf::Screen::mainScreen().scale()); picture && context) {
    picture->draw(*context, pf::Rect(0, 0, bounds().width(), bounds().height()));
  }
}

}  // namespace app
