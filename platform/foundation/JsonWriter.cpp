#include "platform/foundation/JsonWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/foundation/JsonSerialization.h"
#include "platform/foundation/Utf8.h"
#include "platform/runtime/Object.h"

namespace pf {
namespace {

constexpr char kWriteErrorDomain[] = "NSCocoaErrorDomain";
constexpr long kWriteInvalid = 3851;
// Deeper documents are refused: a container holding itself would never end.
constexpr std::size_t kMaxWriteDepth = 512;

// Strings longer than this make room for themselves before they are written.
constexpr std::size_t kReserveAbove = 4096;

enum class ByteKind : unsigned char { Plain, Escaped, NonAscii };

// What each byte of a string needs: a request body holds whole documents as strings, so this runs
// over megabytes.
constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (unsigned c = 0; c < 256; ++c) {
    if (c >= 0x80) kinds[c] = ByteKind::NonAscii;
    else if (c < 0x20 || c == '"' || c == '\\') kinds[c] = ByteKind::Escaped;
    else kinds[c] = ByteKind::Plain;
  }
  return kinds;
}();

ByteKind kindOf(char c) {
  return kByteKinds[static_cast<unsigned char>(c)];
}

// Shortest text that reads back to the same float or double, always marked as a real.
std::string realText(const Number& n) {
  char buffer[64];
  std::to_chars_result written = n.typeLetter() == 'f'
                                     ? std::to_chars(buffer, buffer + sizeof buffer, n.floatValue())
                                     : std::to_chars(buffer, buffer + sizeof buffer, n.doubleValue());
  std::string text(buffer, written.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// The escape of a byte that JSON does not take as it is; a control character's is written into room.
std::string_view escapeOf(unsigned char c, char (&room)[8]) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
  }
  std::snprintf(room, sizeof room, "\\u%04x", c);
  return room;
}

std::string typeName(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Nil: return "nil";
    case Value::Kind::Date: return "NSDate";
    case Value::Kind::Data: return "NSData";
    case Value::Kind::Object: return v.object()->className();
    default: return "unknown";
  }
}

}  // namespace

template <typename Text>
BasicJsonWriter<Text>::BasicJsonWriter(unsigned options)
    : pretty_(options & JsonSerialization::WritingPrettyPrinted),
      fragmentsAllowed_(options & JsonSerialization::WritingFragmentsAllowed) {}

template <typename Text>
void BasicJsonWriter<Text>::beginArray() {
  beginContainer('[', ']');
}

template <typename Text>
void BasicJsonWriter<Text>::beginObject() {
  beginContainer('{', '}');
}

template <typename Text>
void BasicJsonWriter<Text>::end() {
  if (failed()) return;
  const Level level = levels_.back();
  levels_.pop_back();
  if (level.count > 0) newline(levels_.size());
  put(level.closing);
}

template <typename Text>
void BasicJsonWriter<Text>::key(std::string_view name) {
  if (failed()) return;
  if (levels_.back().count++ > 0) put(',');
  newline(levels_.size());
  writeString(name);
  put(pretty_ ? " : " : ":");
  afterKey_ = true;
}

template <typename Text>
void BasicJsonWriter<Text>::value(const Value& v) {
  if (v.isArray()) {
    beginArray();
    // Past the depth limit a container may hold itself: stop at once.
    if (failed()) return;
    for (const Value& element : *v.array()) value(element);
    end();
    return;
  }
  if (v.isDictionary()) {
    beginObject();
    if (failed()) return;
    for (const auto& [name, member] : *v.dictionary()) {
      key(name);
      value(member);
    }
    end();
    return;
  }
  if (!startElement(false)) return;
  switch (v.kind()) {
    case Value::Kind::Null: put("null"); return;
    case Value::Kind::Number: writeNumber(*v.number()); return;
    case Value::Kind::String: writeString(*v.string()); return;
    default: fail("Invalid type in JSON write (" + typeName(v) + ")");
  }
}

template <typename Text>
void BasicJsonWriter<Text>::reserve(std::size_t more) {
  // A byte vector's reserve takes exactly what is asked: estimates that fall short one after another
  // must still grow the text geometrically, not copy it for each.
  const std::size_t wanted = out_.size() + more;
  if (wanted > out_.capacity()) out_.reserve(std::max(wanted, 2 * out_.capacity()));
}

template <typename Text>
void BasicJsonWriter<Text>::string(std::string_view text) {
  if (startElement(false)) writeString(text);
}

template <typename Text>
void BasicJsonWriter<Text>::beginString() {
  if (startElement(false)) put('"');
}

template <typename Text>
void BasicJsonWriter<Text>::stringPiece(std::string_view text) {
  if (!failed()) writeStringContent(text);
}

template <typename Text>
void BasicJsonWriter<Text>::endString() {
  if (!failed()) put('"');
}

template <typename Text>
Text BasicJsonWriter<Text>::drain() {
  return std::exchange(out_, Text{});
}

template <typename Text>
std::optional<Text> BasicJsonWriter<Text>::finish(ErrorPtr* error) {
  if (!failed()) return std::move(out_);
  if (error) {
    *error = std::make_shared<Error>(kWriteErrorDomain, kWriteInvalid,
                                     Dictionary{{kLocalizedDescriptionKey, Value(problem_)}});
  }
  return std::nullopt;
}

// Separates an element from the one before it; at the top, checks what may stand there.
template <typename Text>
bool BasicJsonWriter<Text>::startElement(bool container) {
  if (failed()) return false;
  if (levels_.empty()) {
    if (container || fragmentsAllowed_) return true;
    fail("Invalid top-level type in JSON write");
    return false;
  }
  if (afterKey_) {
    afterKey_ = false;
    return true;
  }
  if (levels_.back().count++ > 0) put(',');
  newline(levels_.size());
  return true;
}

template <typename Text>
void BasicJsonWriter<Text>::beginContainer(char opening, char closing) {
  if (levels_.size() >= kMaxWriteDepth) {
    fail("JSON write nested deeper than " + std::to_string(kMaxWriteDepth) + " levels (does a container hold itself?)");
  }
  if (!startElement(true)) return;
  put(opening);
  levels_.push_back(Level{closing, 0});
}

template <typename Text>
void BasicJsonWriter<Text>::writeNumber(const Number& n) {
  if (n.isBoolean()) {
    put(n.boolValue() ? "true" : "false");
  } else if (n.isFloating()) {
    if (std::isnan(n.doubleValue())) return fail("Invalid number value (NaN) in JSON write");
    if (std::isinf(n.doubleValue())) return fail("Invalid number value (infinite) in JSON write");
    put(realText(n));
  } else {
    put(n.stringValue());
  }
}

// Escapes as JSON requires and keeps valid UTF-8 as it is; broken UTF-8 cannot be written.
template <typename Text>
void BasicJsonWriter<Text>::writeString(std::string_view s) {
  // A request body holds whole documents as strings: room for a long one is made once.
  if (s.size() > kReserveAbove) reserve(s.size() + s.size() / 4 + 2);
  put('"');
  writeStringContent(s);
  if (!failed()) put('"');
}

template <typename Text>
void BasicJsonWriter<Text>::writeStringContent(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t end = i;
    while (end < s.size() && kindOf(s[end]) == ByteKind::Plain) ++end;
    put(s.substr(i, end - i));
    i = end;
    if (i == s.size()) break;
    if (kindOf(s[i]) == ByteKind::Escaped) {
      char room[8];
      put(escapeOf(static_cast<unsigned char>(s[i]), room));
      ++i;
      continue;
    }
    const utf8::Character ch = utf8::decode(s, i);
    if (ch.codePoint == utf8::kReplacementCharacter && ch.size == 1) return fail("Invalid UTF-8 in string in JSON write");
    put(s.substr(i, ch.size));
    i += ch.size;
  }
}

template <typename Text>
void BasicJsonWriter<Text>::newline(std::size_t depth) {
  if (!pretty_) return;
  put('\n');
  out_.insert(out_.end(), 2 * depth, ' ');
}

template <typename Text>
void BasicJsonWriter<Text>::fail(std::string problem) {
  if (problem_.empty()) problem_ = std::move(problem);
}

template class BasicJsonWriter<std::string>;
template class BasicJsonWriter<Data>;

}  // namespace pf
