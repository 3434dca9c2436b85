/*
 * Turns a layout file into live objects in two passes. The Loader constructor walks the parsed
 * document and checks each object's class, attributes, subviews, outlets and actions against
 * NibRegistry, recording them as plans; any failure throws a ContractViolation that names the file
 * and line. run then makes the objects, sets their properties, adds subviews, checks and sets
 * outlets, wires actions and calls awakeFromNib. Nib reads the document on first use and keeps it,
 * and every instantiate call builds a fresh Loader and so fresh objects.
 */
#include "platform/ui/nib/Nib.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "platform/foundation/Error.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/nib/NibDocument.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/View.h"

namespace pf {

namespace {

using Node = NibNode;

// Reserved id that connections use for the object passed in as the owner; no object in the file
// may take it.
constexpr char kOwnerId[] = "owner";

// The platform's control event numbers.
const std::map<std::string, long long>& controlEvents() {
  // Keyed by the names a file may write in an action's event attribute; any other event must be
  // given as an integer.
  static const std::map<std::string, long long> events{
      {"touchDown", 1},           {"touchDownRepeat", 2},
      {"touchDragInside", 4},     {"touchDragOutside", 8},
      {"touchDragEnter", 16},     {"touchDragExit", 32},
      {"touchUpInside", 64},      {"touchUpOutside", 128},
      {"touchCancel", 256},       {"valueChanged", 4096},
      {"editingDidBegin", 65536}, {"editingChanged", 131072},
      {"editingDidEnd", 262144},  {"editingDidEndOnExit", 524288},
      {"allTouchEvents", 0xFFF},  {"allEditingEvents", 0xF0000},
      {"allEvents", 0xFFFFFFFF}};
  return events;
}

const std::map<std::string, Color (*)()>& namedColours() {
  // Names a colour attribute may use instead of a hex value; each maps to the Color factory of
  // that name.
  static const std::map<std::string, Color (*)()> colours{
      {"clear", &Color::clear},       {"black", &Color::black},
      {"darkGray", &Color::darkGray}, {"lightGray", &Color::lightGray},
      {"white", &Color::white},       {"gray", &Color::gray},
      {"red", &Color::red},           {"green", &Color::green},
      {"blue", &Color::blue},         {"cyan", &Color::cyan},
      {"yellow", &Color::yellow},     {"magenta", &Color::magenta},
      {"orange", &Color::orange},     {"purple", &Color::purple},
      {"brown", &Color::brown},       {"lightText", &Color::lightText},
      {"darkText", &Color::darkText}, {"groupTableViewBackground", &Color::groupTableViewBackground}};
  return colours;
}

class LoadError {
 public:
  // Keeps a reference to the path, so the string must outlive the LoadError; the Loader's path
  // comes from the Nib that owns it.
  LoadError(const std::string& path, int line) : path_(path), line_(line) {}
  [[noreturn]] void fail(const std::string& message) const {
    // Every load failure reads "path:line: message".
    throw ContractViolation(path_ + ":" + std::to_string(line_) + ": " + message);
  }

 private:
  const std::string& path_;
  int line_;
};

// Splits on any separator character; a run of separators yields no empty tokens, so "1, 2" split
// on " ," gives "1" and "2".
std::vector<std::string> tokens(const std::string& text, const std::string& separators) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::optional<double> number(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one finite number: trailing characters, "inf" and "nan" are rejected,
  // and from_chars accepts no leading spaces or plus sign.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> integer(const std::string& text) {
  // A "0x" prefix switches to base 16; "0x" alone leaves nothing to parse and fails.
  const bool hex = text.rfind("0x", 0) == 0;
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  if (begin == end) return std::nullopt;
  long long value = 0;
  auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<std::vector<double>> numbers(const std::string& text, size_t count) {
  auto parts = tokens(text, " ,\t\n");
  // The count must match exactly, so "1 2 3" fails for a rectangle.
  if (parts.size() != count) return std::nullopt;
  std::vector<double> out;
  for (auto& part : parts) {
    auto value = number(part);
    if (!value) return std::nullopt;
    out.push_back(*value);
  }
  return out;
}

std::optional<Color> colour(const std::string& text) {
  // Names are tried first, then #RRGGBB or #RRGGBBAA; when no alpha is given it stays 255, fully
  // opaque.
  if (auto named = namedColours().find(text); named != namedColours().end()) return named->second();
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  unsigned channels[4] = {0, 0, 0, 255};
  // Reads one two-digit hex pair per channel: 7 characters give 3 pairs and 9 give 4. Example:
  // "#FF8000" gives 255, 128, 0 and alpha 255, that is red 1, green about 0.5, blue 0 and alpha 1.
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    auto [end, error] = std::from_chars(text.data() + 1 + i * 2, text.data() + 3 + i * 2, channels[i], 16);
    if (error != std::errc() || end != text.data() + 3 + i * 2) return std::nullopt;
  }
  return Color::fromRgba(channels[0] / 255.0, channels[1] / 255.0, channels[2] / 255.0, channels[3] / 255.0);
}

std::shared_ptr<const Font> font(const std::string& text) {
  auto parts = tokens(text, " \t");
  if (parts.empty()) return nullptr;
  // The last word is the size and must be positive; the words before it name the font. "14" or
  // "system 14" gives the system font, "bold 14" the bold one, and "Helvetica Neue 12" joins the
  // family back together with single spaces.
  auto size = number(parts.back());
  if (!size || *size <= 0) return nullptr;
  parts.pop_back();
  if (parts.empty() || (parts.size() == 1 && parts[0] == "system")) return Font::systemFont(*size);
  if (parts.size() == 1 && parts[0] == "bold") return Font::boldSystemFont(*size);
  if (parts.size() == 1 && parts[0] == "italic") return Font::italicSystemFont(*size);
  std::string family = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) family += " " + parts[i];
  return Font::withNameOrSystem(family, *size);
}

// Pictures of the main bundle, shared while in use; the @2x file first on a screen of scale 2.
std::shared_ptr<Image> image(const std::string& name) {
  // Holds weak pointers keyed by the resolved file path, so an image is shared only while
  // something keeps it; once it is freed, the next request reads the file again.
  static std::map<std::string, std::weak_ptr<Image>> cache;
  auto bundle = Bundle::mainBundle();
  std::optional<std::string> path;
  if (Screen::mainScreen().scale() >= 2) {
    const auto dot = name.rfind('.');
    const std::string doubled =
        dot == std::string::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
    path = bundle->pathForResource(doubled, "");
  }
  if (!path) path = bundle->pathForResource(name, "");
  if (!path) return nullptr;
  if (auto cached = cache[*path].lock()) return cached;
  auto loaded = Image::withContentsOfFile(*path);
  cache[*path] = loaded;
  return loaded;
}

// Wording for the expected kind in a load error.
std::string kindName(NibKind kind) {
  switch (kind) {
    case NibKind::Text:
      return "a text";
    case NibKind::Number:
      return "a number";
    case NibKind::Integer:
      return "an integer";
    case NibKind::Flag:
      return "true or false";
    case NibKind::Colour:
      return "a colour";
    case NibKind::Font:
      return "a font";
    case NibKind::Image:
      return "an image of the bundle";
    case NibKind::Rect:
      return "a rectangle";
    case NibKind::Point:
      return "a point";
    case NibKind::Size:
      return "a size";
  }
  return "a value";
}

std::optional<NibValue> parseValue(const NibProperty& property, const std::string& text) {
  switch (property.kind) {
    case NibKind::Text:
      return NibValue(text);
    case NibKind::Number:
      if (auto n = number(text)) return NibValue(*n);
      return std::nullopt;
    case NibKind::Integer: {
      // A combinable property takes several words joined by "|" or spaces; each word is one of the
      // property's names or an integer, and they are OR-ed together. With names a = 1 and b = 4,
      // "a | b" gives 5.
      const auto parts = property.combines ? tokens(text, "| ") : std::vector<std::string>{text};
      if (parts.empty()) return std::nullopt;
      long long value = 0;
      for (auto& part : parts) {
        auto named = property.names.find(part);
        auto n = named != property.names.end() ? std::optional<long long>(named->second) : integer(part);
        if (!n) return std::nullopt;
        value |= *n;
      }
      return NibValue(value);
    }
    case NibKind::Flag:
      // Only these spellings count: "True" or "on" fails.
      if (text == "true" || text == "YES" || text == "yes" || text == "1") return NibValue(true);
      if (text == "false" || text == "NO" || text == "no" || text == "0") return NibValue(false);
      return std::nullopt;
    case NibKind::Colour:
      if (auto c = colour(text)) return NibValue(*c);
      return std::nullopt;
    case NibKind::Font:
      if (auto f = font(text)) return NibValue(f);
      return std::nullopt;
    case NibKind::Image:
      // A name with no file in the main bundle fails like any other bad value.
      if (auto i = image(text)) return NibValue(i);
      return std::nullopt;
    case NibKind::Rect:
      if (auto n = numbers(text, 4)) return NibValue(Rect((*n)[0], (*n)[1], (*n)[2], (*n)[3]));
      return std::nullopt;
    case NibKind::Point:
      if (auto n = numbers(text, 2)) return NibValue(Point{(*n)[0], (*n)[1]});
      return std::nullopt;
    case NibKind::Size:
      if (auto n = numbers(text, 2)) return NibValue(Size{(*n)[0], (*n)[1]});
      return std::nullopt;
  }
  return std::nullopt;
}

// What a file asks for, checked against the registry before anything is made.
struct PlannedObject {
  const Node* node = nullptr;
  const NibClass* cls = nullptr;
  // Parsed values in the order of the node's attributes; run sets them in that order.
  std::vector<std::pair<const NibProperty*, NibValue>> values;
  // Indices into the Loader's objects_ for the node's child objects.
  std::vector<size_t> subviews;
  // Empty until run makes the object.
  ObjectPtr made;
};

struct PlannedOutlet {
  const Node* node;
  size_t source;  // kOwner for the owner
  const NibOutlet* outlet;
  size_t destination;
};

struct PlannedAction {
  const Node* node;
  size_t source;
  unsigned events;
  size_t target;
  // Points at the callable that the target's class found under the action's name.
  const std::function<void(Object&, const ObjectPtr&)>* action;
};

// The largest size_t is never a valid index, so it stands for the owner as a source, destination
// or target.
constexpr size_t kOwner = static_cast<size_t>(-1);

// Where a file's subviews of the view go: a cell's go into its content view, as they do on the
// platform, so its own views (content, accessory) never cover their controls.
View& nibSubviewHolder(View& view) {
  if (auto* cell = dynamic_cast<TableViewCell*>(&view)) return cell->placedContentView();
  return view;
}

class Loader {
 public:
  Loader(const std::string& path, const Node& root, const ObjectPtr& owner)
      : path_(path),
        owner_(owner),
        ownerClass_(owner ? NibRegistry::nearest(&owner->objectClass()) : nullptr) {
    // All checking happens in the constructor; a file that fails here never reaches run.
    if (root.name != "interface") at(root).fail("the root element is <" + root.name + ">, not <interface>");
    for (auto& child : root.children) {
      if (child.name == "object") {
        // Every object is planned before any connection, so a connection can name an object by id
        // wherever in the file that object appears.
        topLevel_.push_back(plan(child));
      } else if (child.name != "connections") {
        at(child).fail("unknown element <" + child.name + ">");
      }
    }
    for (auto& child : root.children) {
      if (child.name != "connections") continue;
      for (auto& connection : child.children) {
        if (connection.name == "outlet") {
          planOutlet(connection);
        } else if (connection.name == "action") {
          planAction(connection);
        } else {
          at(connection).fail("unknown element <" + connection.name + ">");
        }
      }
    }
  }

  std::vector<ObjectPtr> run() {
    for (auto& object : objects_) {
      // Objects are made in planning order, parents before their subviews, and each gets its
      // properties before any subview is added.
      object.made = object.cls->make();
      for (auto& [property, value] : object.values) property->set(*object.made, value);
    }
    for (auto& object : objects_) {
      for (size_t child : object.subviews) {
        nibSubviewHolder(static_cast<View&>(*object.made))
            .addSubview(std::static_pointer_cast<View>(objects_[child].made));
      }
    }
    // Every outlet's destination is checked before any outlet is set, so a mismatch leaves no
    // outlets connected.
    for (auto& outlet : outlets_) {
      auto target = objectAt(outlet.destination);
      if (!outlet.outlet->accepts(target)) {
        at(*outlet.node)
            .fail("outlet " + *outlet.node->attribute("name") + " of " + classNameAt(outlet.source) +
                  " cannot hold a " + classNameAt(outlet.destination));
      }
    }
    for (auto& outlet : outlets_) outlet.outlet->set(*objectAt(outlet.source), objectAt(outlet.destination));
    for (auto& action : actions_) {
      auto source = objectAt(action.source);
      // The target is held weakly, so the sender's stored handler does not keep it alive; once the
      // target is gone, the event does nothing.
      std::weak_ptr<Object> weakTarget = objectAt(action.target);
      auto call = *action.action;
      // The source's class supplies how to register a handler for the event bits; planAction made
      // sure that class has one.
      objects_[action.source].cls->actionSource()->operator()(*source, action.events,
                                                              [weakTarget, call](const ObjectPtr& sender) {
                                                                if (auto target = weakTarget.lock())
                                                                  call(*target, sender);
                                                              });
    }
    for (auto& object : objects_) {
      // Runs only after every object, subview, outlet and action is in place, in planning order.
      if (auto* responder = dynamic_cast<Responder*>(object.made.get())) responder->awakeFromNib();
    }
    std::vector<ObjectPtr> top;
    for (size_t index : topLevel_) top.push_back(objects_[index].made);
    return top;
  }

  // These read the first top-level object, so firstNode and firstIsView need empty() to be false.
  const Node& firstNode() const { return *objects_[topLevel_.front()].node; }
  bool firstIsView() const { return objects_[topLevel_.front()].cls->isView(); }
  bool empty() const { return topLevel_.empty(); }

 private:
  LoadError at(const Node& node) const { return LoadError(path_, node.line); }

  // Plans the node and then its children, depth first, and returns the node's index in objects_.
  size_t plan(const Node& node) {
    const std::string* className = node.attribute("class");
    if (!className) at(node).fail("<object> needs a class");
    const NibClass* cls = NibRegistry::find(*className);
    if (!cls) at(node).fail("unknown class " + *className);
    if (!cls->make()) at(node).fail("class " + *className + " cannot be made from a file");
    PlannedObject object;
    object.node = &node;
    object.cls = cls;
    for (auto& [key, text] : node.attributes) {
      if (key == "class") continue;
      if (key == "id") {
        if (text == kOwnerId) at(node).fail("the id owner is kept for the file's owner");
        if (ids_.contains(text)) at(node).fail("the id " + text + " is used twice");
        // The id maps to the index this object will get when it is pushed below.
        ids_[text] = objects_.size();
        continue;
      }
      const NibProperty* property = cls->findProperty(key);
      if (!property) at(node).fail("class " + *className + " has no property " + key);
      auto value = parseValue(*property, text);
      if (!value) {
        at(node).fail("property " + key + " of " + *className + " cannot take \"" + text + "\" (expected " +
                      kindName(property->kind) + ")");
      }
      object.values.emplace_back(property, std::move(*value));
    }
    const size_t index = objects_.size();
    objects_.push_back(std::move(object));
    for (auto& child : node.children) {
      if (child.name != "object") at(child).fail("unknown element <" + child.name + ">");
      // Both the holder and the child must be views.
      if (!cls->isView()) at(child).fail(*className + " is not a view and cannot hold subviews");
      // objects_ is reached by index from here on, because planning a child grows the vector and
      // may move its elements.
      const size_t childIndex = plan(child);
      if (!objects_[childIndex].cls->isView()) {
        at(child).fail(objects_[childIndex].cls->name() + " is not a view and cannot be a subview");
      }
      objects_[index].subviews.push_back(childIndex);
    }
    return index;
  }

  // Turns an id attribute into an index in objects_, or into kOwner for the reserved owner id,
  // which needs an owner to have been given.
  size_t resolve(const Node& node, const char* key) {
    const std::string* id = node.attribute(key);
    if (!id) at(node).fail("<" + node.name + "> needs a " + key);
    if (*id == kOwnerId) {
      if (!owner_) at(node).fail("the file connects its owner, but no owner was given");
      return kOwner;
    }
    auto found = ids_.find(*id);
    if (found == ids_.end()) at(node).fail("no object with the id " + *id);
    return found->second;
  }

  const NibClass* classAt(size_t index) const { return index == kOwner ? ownerClass_ : objects_[index].cls; }
  std::string classNameAt(size_t index) const {
    if (index == kOwner) return owner_->className();
    return objects_[index].cls->name();
  }
  ObjectPtr objectAt(size_t index) const { return index == kOwner ? owner_ : objects_[index].made; }

  void planOutlet(const Node& node) {
    const size_t source = resolve(node, "source");
    const size_t destination = resolve(node, "destination");
    const std::string* name = node.attribute("name");
    if (!name) at(node).fail("<outlet> needs a name");
    const NibClass* cls = classAt(source);
    // With no class for the source, the outlet is reported as missing.
    const NibOutlet* outlet = cls ? cls->findOutlet(*name) : nullptr;
    if (!outlet) at(node).fail("class " + classNameAt(source) + " has no outlet named " + *name);
    outlets_.push_back({&node, source, outlet, destination});
  }

  void planAction(const Node& node) {
    const size_t source = resolve(node, "source");
    const size_t target =
        node.attribute("destination") ? resolve(node, "destination") : resolve(node, "owner");
    const std::string* name = node.attribute("name");
    const std::string* event = node.attribute("event");
    if (!name) at(node).fail("<action> needs a name");
    if (!event) at(node).fail("<action> needs an event");
    // The owner cannot send actions, and neither can a class that has no action source.
    if (source == kOwner || !objects_[source].cls->actionSource()) {
      at(node).fail("class " + classNameAt(source) + " sends no actions");
    }
    std::optional<long long> events;
    // A named event comes from the table; otherwise the attribute must be an integer above zero,
    // such as "64" or "0x40".
    if (auto named = controlEvents().find(*event); named != controlEvents().end()) {
      events = named->second;
    } else {
      events = integer(*event);
    }
    if (!events || *events <= 0) at(node).fail("unknown event " + *event);
    const NibClass* cls = classAt(target);
    const auto* action = cls ? cls->findAction(*name) : nullptr;
    if (!action) at(node).fail("class " + classNameAt(target) + " has no action named " + *name);
    actions_.push_back({&node, source, static_cast<unsigned>(*events), target, action});
  }

  const std::string& path_;
  ObjectPtr owner_;
  const NibClass* ownerClass_;
  std::vector<PlannedObject> objects_;
  std::vector<size_t> topLevel_;
  std::map<std::string, size_t> ids_;
  std::vector<PlannedOutlet> outlets_;
  std::vector<PlannedAction> actions_;
};

}  // namespace

std::shared_ptr<Nib> Nib::nibWithNibName(const std::string& name, const std::shared_ptr<Bundle>& bundle) {
  // A null bundle means the main bundle.
  auto from = bundle ? bundle : Bundle::mainBundle();
  auto path = from->pathForResource(name, kExtension);
  // When the resource is not found, the path is still built as the bundle path plus name and
  // extension, so the later read uses that path.
  return nibWithPath(path ? *path : from->bundlePath() + "/" + name + "." + kExtension);
}

std::shared_ptr<Nib> Nib::nibWithPath(std::string path) {
  return std::shared_ptr<Nib>(new Nib(std::move(path)));
}

const Nib::Node& Nib::document() const {
  // Read once per Nib, on first use, and reused by every later instantiate call.
  if (!document_) document_ = NibDocument::readFile(path_);
  return *document_;
}

std::vector<ObjectPtr> Nib::instantiateWithOwner(const ObjectPtr& owner) const {
  // Each call plans and builds afresh, so repeated calls give separate objects.
  Loader loader(path_, document(), owner);
  return loader.run();
}

std::shared_ptr<View> Nib::instantiateCell(const std::string& reuseIdentifier, const ObjectPtr& owner) const {
  Loader loader(path_, document(), owner);
  if (loader.empty())
    throw ContractViolation(path_ + ":" + std::to_string(document().line) + ": the file holds no cell");
  const Node& first = loader.firstNode();
  const std::string* declared = first.attribute("reuseIdentifier");
  // A cell that declares no reuseIdentifier is accepted for any identifier. The attribute goes
  // through plan like any other attribute, so the cell's class must have it as a property.
  if (declared && *declared != reuseIdentifier) {
    throw ContractViolation(path_ + ":" + std::to_string(first.line) +
                            ": the cell is declared for the reuse identifier " + *declared + ", not " +
                            reuseIdentifier);
  }
  if (!loader.firstIsView()) {
    throw ContractViolation(path_ + ":" + std::to_string(first.line) + ": the first object is not a view");
  }
  // Returns the first top-level object; any others are made and wired too, but can be reached only
  // through their connections.
  return std::static_pointer_cast<View>(loader.run().front());
}

}  // namespace pf
