/*
 * Keeps one process-wide table from the class names interface files use to their NibClass
 * descriptions, and answers lookups by exact name or by nearest registered runtime ancestor. The
 * platform's views, controls and controllers are registered lazily: find and nearest both run
 * ensurePlatformClasses first. Because define itself calls nearest, an application's own define
 * also brings them in before its class is linked. Order of registration matters, since define
 * takes its superclass from nearest at that moment, so View goes in before the controls and other
 * views, and those before the controllers. Redefining a name overwrites the existing entry in
 * place.
 */
#include "platform/ui/nib/NibRegistry.h"

#include <cctype>
#include <map>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/controls/Toolbar.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressView.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/WebView.h"

namespace pf {

namespace {

// The map is built on first call rather than at namespace scope, so a define run from another
// file's static initialiser still finds it constructed. Entries are held by unique_ptr, so each
// NibClass keeps its address as the map grows; the superclass pointers taken from nearest and the
// references define returns rely on that.
std::map<std::string, std::unique_ptr<NibClass>>& classes() {
  static std::map<std::string, std::unique_ptr<NibClass>> registered;
  return registered;
}

// Shared name tables for Label's named properties: the file writes the name and the setter
// receives its number, e.g. "center" gives 2 and "truncatingTail" gives 4.
const std::map<std::string, long long> kTextAlignments{
    {"left", 0}, {"right", 1}, {"center", 2}, {"justified", 3}, {"natural", 4}};
const std::map<std::string, long long> kLineBreakModes{{"wordWrap", 0},       {"charWrap", 1},
                                                       {"clip", 2},           {"truncatingHead", 3},
                                                       {"truncatingTail", 4}, {"truncatingMiddle", 5}};

// A button property kept per state: the file sets the state its name says.
template <typename Setter>
void perState(NibClassBuilder<Button>& b, const std::string& name, NibKind kind, Setter setter) {
  // The normal state takes the bare name; the others prefix the state and capitalise the name's
  // first letter, so "titleColor" registers titleColor, highlightedTitleColor, selectedTitleColor
  // and disabledTitleColor.
  const std::pair<const char*, unsigned> states[] = {{"", Control::kNormal},
                                                     {"highlighted", Control::kHighlighted},
                                                     {"selected", Control::kSelected},
                                                     {"disabled", Control::kDisabled}};
  for (const auto& entry : states) {
    const unsigned state = entry.second;
    std::string key = entry.first;
    // name must be non-empty, as its first character is read unchecked.
    key += key.empty() ? name : std::string(1, static_cast<char>(std::toupper(name[0]))) + name.substr(1);
    // Each registered property captures its own state, so one setter serves all four keys and is
    // told which state a file value belongs to.
    b.property(key, kind,
               [setter, state](Button& button, const NibValue& value) { setter(button, value, state); });
  }
}

void defineControls() {
  NibRegistry::define<Control>([](NibClassBuilder<Control>& b) {
    b.property("enabled", &Control::setEnabled)
        .property("selected", &Control::setSelected)
        .property("highlighted", &Control::setHighlighted)
        .named("contentHorizontalAlignment", &Control::setContentHorizontalAlignment,
               {{"center", 0}, {"left", 1}, {"right", 2}, {"fill", 3}})
        .named("contentVerticalAlignment", &Control::setContentVerticalAlignment,
               {{"center", 0}, {"top", 1}, {"bottom", 2}, {"fill", 3}})
        .sendsActions([](Control& control, unsigned events, std::function<void(const ObjectPtr&)> handler) {
          // Adapts a file's action handler, which takes the sender as an ObjectPtr, to Control's
          // action callback: the event mask handed back to the callback is dropped and the sender
          // is passed on as its shared_from_this.
          control.addAction([handler = std::move(handler)](Control& sender,
                                                           unsigned) { handler(sender.shared_from_this()); },
                            events);
        });
  });
  NibRegistry::define<Button>([](NibClassBuilder<Button>& b) {
    perState(b, "title", NibKind::Text, [](Button& button, const NibValue& v, unsigned state) {
      button.setTitle(std::get<std::string>(v), state);
    });
    perState(b, "titleColor", NibKind::Colour, [](Button& button, const NibValue& v, unsigned state) {
      button.setTitleColor(std::get<Color>(v), state);
    });
    perState(b, "image", NibKind::Image, [](Button& button, const NibValue& v, unsigned state) {
      button.setImage(std::get<std::shared_ptr<Image>>(v), state);
    });
    perState(b, "backgroundImage", NibKind::Image, [](Button& button, const NibValue& v, unsigned state) {
      button.setBackgroundImage(std::get<std::shared_ptr<Image>>(v), state);
    });
    // Font is not kept per state: it goes straight to the title label.
    b.property("font", NibKind::Font, [](Button& button, const NibValue& v) {
      button.titleLabel()->setFont(std::get<std::shared_ptr<const Font>>(v));
    });
    b.property("showsTouchWhenHighlighted", &Button::setShowsTouchWhenHighlighted)
        .property("adjustsImageWhenHighlighted", &Button::setAdjustsImageWhenHighlighted);
  });
  NibRegistry::define<Label>([](NibClassBuilder<Label>& b) {
    b.property("text", &Label::setText)
        .property("font", &Label::setFont)
        .property("textColor", &Label::setTextColor)
        .property("highlightedTextColor", &Label::setHighlightedTextColor)
        .named("textAlignment", &Label::setTextAlignment, kTextAlignments)
        .named("lineBreakMode", &Label::setLineBreakMode, kLineBreakModes)
        .property("numberOfLines", &Label::setNumberOfLines)
        .property("shadowColor", &Label::setShadowColor)
        .property("shadowOffset", &Label::setShadowOffset)
        .property("highlighted", &Label::setHighlighted)
        .property("enabled", &Label::setEnabled)
        .property("adjustsFontSizeToFitWidth", &Label::setAdjustsFontSizeToFitWidth)
        .property("minimumFontSize", &Label::setMinimumFontSize);
  });
  NibRegistry::define<ImageView>([](NibClassBuilder<ImageView>& b) {
    b.property("image", &ImageView::setImage)
        .property("highlightedImage", &ImageView::setHighlightedImage)
        .property("highlighted", &ImageView::setHighlighted);
  });
}

// Views a file makes as they are, and the text views and cells it fills in.
void defineOtherViews() {
  NibRegistry::define<ScrollView>([](NibClassBuilder<ScrollView>& b) {
    b.property("pagingEnabled", &ScrollView::setPagingEnabled)
        .property("showsHorizontalScrollIndicator", &ScrollView::setShowsHorizontalScrollIndicator)
        .property("bounces", &ScrollView::setBounces);
  });
  // Registered with no properties of its own, so a file may still name it and its superclass in
  // files is found through nearest; it gets a factory only if it is default-constructible and not
  // abstract.
  NibRegistry::define<TableView>();
  NibRegistry::define<TableViewCell>([](NibClassBuilder<TableViewCell>& b) {
    b.property("reuseIdentifier", &TableViewCell::setReuseIdentifier);
  });
  NibRegistry::define<TextView>([](NibClassBuilder<TextView>& b) {
    b.property("text", &TextView::setText)
        .property("font", &TextView::setFont)
        .property("textColor", &TextView::setTextColor)
        .property("editable", &TextView::setEditable);
  });
  NibRegistry::define<TextField>([](NibClassBuilder<TextField>& b) {
    b.property("text", &TextField::setText)
        .property("placeholder", &TextField::setPlaceholder)
        .property("font", &TextField::setFont)
        .property("textColor", &TextField::setTextColor)
        .property("secureTextEntry", &TextField::setSecureTextEntry);
  });
  NibRegistry::define<NavigationBar>();
  NibRegistry::define<TabBar>();
  NibRegistry::define<Toolbar>();
  NibRegistry::define<SearchBar>();
  NibRegistry::define<WebView>();
  NibRegistry::define<ActivityIndicatorView>();
  NibRegistry::define<ProgressView>();
  NibRegistry::define<Switch>();
  NibRegistry::define<Slider>();
  NibRegistry::define<SegmentedControl>();
  NibRegistry::define<PageControl>();
}

void definePlatformClasses() {
  NibRegistry::define<View>([](NibClassBuilder<View>& b) {
    b.property("frame", &View::setFrame)
        .property("backgroundColor", &View::setBackgroundColor)
        .property("alpha", &View::setAlpha)
        .property("hidden", &View::setHidden)
        .property("tag", &View::setTag)
        .property("clipsToBounds", &View::setClipsToBounds)
        .property("opaque", &View::setOpaque)
        .property("userInteractionEnabled", &View::setUserInteractionEnabled)
        .property("multipleTouchEnabled", &View::setMultipleTouchEnabled)
        .property("exclusiveTouch", &View::setExclusiveTouch)
        .property("autoresizesSubviews", &View::setAutoresizesSubviews)
        .named("autoresizingMask", &View::setAutoresizingMask,
               {{"none", View::kAutoresizingNone},
                {"flexibleLeftMargin", View::kFlexibleLeftMargin},
                {"flexibleWidth", View::kFlexibleWidth},
                {"flexibleRightMargin", View::kFlexibleRightMargin},
                {"flexibleTopMargin", View::kFlexibleTopMargin},
                {"flexibleHeight", View::kFlexibleHeight},
                {"flexibleBottomMargin", View::kFlexibleBottomMargin}},
               true)
        .named("contentMode", &View::setContentMode,
               {{"scaleToFill", 0},
                {"scaleAspectFit", 1},
                {"scaleAspectFill", 2},
                {"redraw", 3},
                {"center", 4},
                {"top", 5},
                {"bottom", 6},
                {"left", 7},
                {"right", 8},
                {"topLeft", 9},
                {"topRight", 10},
                {"bottomLeft", 11},
                {"bottomRight", 12}});
  });
  // Called after View's definition and before the controllers, so each class defined in these
  // helpers finds its registered ancestor through nearest at definition time.
  defineControls();
  defineOtherViews();
  NibRegistry::define<ViewController>([](NibClassBuilder<ViewController>& b) {
    b.outlet("view", &ViewController::setView)
        .property("title", &ViewController::setTitle)
        .property("hidesBottomBarWhenPushed", &ViewController::setHidesBottomBarWhenPushed)
        .named("modalTransitionStyle", &ViewController::setModalTransitionStyle,
               {{"coverVertical", 0}, {"flipHorizontal", 1}, {"crossDissolve", 2}, {"partialCurl", 3}});
  });
  NibRegistry::define<NavigationController>([](NibClassBuilder<NavigationController>& b) {
    b.outlet("delegate", &NavigationController::setDelegate)
        .property("navigationBarHidden", NibKind::Flag, [](NavigationController& n, const NibValue& v) {
          n.setNavigationBarHidden(std::get<bool>(v), false);
        });
  });
  NibRegistry::define<TabBarController>(
      [](NibClassBuilder<TabBarController>& b) { b.outlet("delegate", &TabBarController::setDelegate); });
}

void ensurePlatformClasses() {
  // The flag is set before definePlatformClasses runs because every define in it calls nearest,
  // which comes back here; setting it afterwards would recurse without end.
  static bool defined = false;
  if (defined) return;
  defined = true;
  definePlatformClasses();
}

}  // namespace

// Exact names only, with no walk up the class chain; a name never defined gives nullptr.
const NibClass* NibRegistry::find(const std::string& name) {
  ensurePlatformClasses();
  auto at = classes().find(name);
  return at == classes().end() ? nullptr : at->second.get();
}

// Walks the runtime class chain upward and returns the first class registered under its name; e.g.
// an unregistered subclass of TextField resolves to TextField's entry. A null runtime, or a chain
// with nothing registered, gives nullptr.
const NibClass* NibRegistry::nearest(const Class* runtime) {
  ensurePlatformClasses();
  for (; runtime; runtime = runtime->superclass()) {
    auto at = classes().find(runtime->name());
    if (at != classes().end()) return at->second.get();
  }
  return nullptr;
}

const NibClass& NibRegistry::add(std::unique_ptr<NibClass> cls) {
  // A class defined again keeps its place, so subclasses keep finding it.
  auto& slot = classes()[cls->name()];
  // operator[] leaves an empty slot for a new name. Moving into the existing object instead of
  // replacing the pointer keeps earlier pointers to it valid, such as the superclass links of
  // classes defined since.
  if (slot) {
    *slot = std::move(*cls);
  } else {
    slot = std::move(cls);
  }
  return *slot;
}

}  // namespace pf
