/*
 * Converts between Value trees and property-list bytes, XML or binary, through the plist C
 * library, and reads and writes them as files. Before the library parses, xmlNestingDepth or
 * BinaryProbe refuses input nested deeper than kPlistMaxDepth, and BinaryProbe also refuses binary
 * keys holding NUL. NodeReader then turns the library's nodes into values. Going the other way,
 * Builder checks each value as it makes nodes, and writeAtomically puts the bytes in place through
 * a synced temporary file and a rename. Failures return nil, nullopt or false and fill the
 * caller's ErrorPtr when one is given.
 */
#include "platform/foundation/PropertyList.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/FileContents.h"
#include "platform/foundation/Utf8.h"

namespace pf {
namespace {

constexpr char kPlistDomain[] = "NSCocoaErrorDomain";
// The library reads and writes containers recursively; deeper input would overflow the stack.
constexpr std::size_t kPlistMaxDepth = 512;
// The format counts dates from 2001-01-01 UTC, in a 32-bit number of whole seconds.
constexpr double kSecondsFrom1970To2001 = 978307200;

void reportPlistError(ErrorPtr* error, long code, std::string description) {
  if (error) *error = Error::make(kPlistDomain, code, std::move(description));
}

// Frees library nodes, so a Node owns its whole subtree. A child handed to a parent is released
// from its Node first.
struct NodeFree {
  void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// ---- Probes, run before the library sees the input ----

std::size_t xmlNestingDepth(std::string_view text) {
  // Counts only array and dict tags: each opening one goes a level deeper and each closing one a
  // level up, never below zero. For <dict><array><array/></array></dict> the self-closing tag is
  // skipped and the result is 2.
  std::size_t depth = 0, deepest = 0;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    std::string_view tag = text.substr(at + 1);
    const bool closing = tag.starts_with('/');
    if (closing) tag.remove_prefix(1);
    if (!tag.starts_with("array") && !tag.starts_with("dict")) continue;
    const std::size_t end = text.find('>', at);
    if (end != std::string_view::npos && text[end - 1] == '/') continue;  // <array/>
    if (closing) {
      depth -= depth > 0;
    } else {
      deepest = std::max(deepest, ++depth);
    }
  }
  return deepest;
}

// Reads size bytes at offset at as an unsigned big-endian number; bytes 01 02 give 258. The bounds
// test subtracts rather than adds, so a huge at cannot wrap around and pass.
std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::uint64_t at, std::uint64_t size) {
  if (size == 0 || size > 8 || at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint64_t v = 0;
  for (std::uint64_t i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Walks the object table of a binary list from its top object, without recursion, looking for what the
// library cannot survive: containers nested deeper than the limit (references that loop included) and
// dictionary keys holding NUL (an assertion in the library aborts the process on those). Whatever else
// is wrong is left for the library to refuse.
class BinaryProbe {
 public:
  // Reads the 32-byte trailer at the end of the input. Byte 6 is the width of an offset-table
  // entry and byte 7 the width of an object reference. Then three 8-byte numbers give the object
  // count, the top object and the offset table's start. Input too short leaves every field zero,
  // and problem() then finds nothing.
  explicit BinaryProbe(std::string_view bytes) : bytes_(bytes) {
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (bytes.size() < kHeader + kTrailer) return;
    const std::string_view trailer = bytes.substr(bytes.size() - kTrailer);
    offsetSize_ = static_cast<unsigned char>(trailer[6]);
    refSize_ = static_cast<unsigned char>(trailer[7]);
    count_ = bigEndian(trailer, 8, 8).value_or(0);
    top_ = bigEndian(trailer, 16, 8).value_or(0);
    table_ = bigEndian(trailer, 24, 8).value_or(0);
  }

  std::optional<std::string> problem() const {
    // A top index outside the table is left for the library to refuse. Every object needs at least
    // one byte, so the count check also bounds the vector allocated next.
    if (top_ >= count_) return std::nullopt;
    if (count_ > bytes_.size()) return "The property list claims more objects than it has bytes";
    std::vector<std::uint16_t> deepestSeen(count_, 0);
    std::vector<std::pair<std::uint64_t, std::size_t>> pending{{top_, 1}};
    while (!pending.empty()) {
      const auto [index, depth] = pending.back();
      pending.pop_back();
      if (depth > kPlistMaxDepth)
        return "The property list is nested deeper than " + std::to_string(kPlistMaxDepth) + " levels";
      // An object is walked again only when reached at a greater depth. A loop from A to B and
      // back to A revisits A at depths 3, 5 and so on, until the depth passes the limit and is
      // reported. A shared object reached twice at the same depth is walked once.
      if (deepestSeen[index] >= depth) continue;
      deepestSeen[index] = static_cast<std::uint16_t>(depth);
      const std::optional<Header> container = header(index);
      // Only the three container markers have children to follow. Any other object, or one whose
      // header cannot be read, ends this branch.
      if (!container || (container->type != 0xA && container->type != 0xC && container->type != 0xD))
        continue;
      const bool dictionary = container->type == 0xD;
      // A dictionary stores all its key references and then all its value references, so it has
      // twice items references. Only the first items of them are keys to check.
      for (std::uint64_t i = 0; i < container->items * (dictionary ? 2 : 1); ++i) {
        const auto child = bigEndian(bytes_, container->payload + i * refSize_, refSize_);
        if (!child) break;
        if (*child >= count_) continue;
        if (dictionary && i < container->items && keyHoldsNul(*child)) {
          return "A key of the property list holds a NUL character";
        }
        pending.emplace_back(*child, depth + 1);
      }
    }
    return std::nullopt;
  }

 private:
  struct Header {
    unsigned type;
    std::uint64_t items;
    std::uint64_t payload;
  };

  // Finds the object's marker byte through the offset table: its high nibble is the type and its
  // low nibble the count. A low nibble of 15 sends the reader to a second marker, which must have
  // high nibble 1 and whose low nibble is the count's width as a power of two. So marker 0x11
  // followed by 01 00 gives 256 items, and the payload starts after them.
  std::optional<Header> header(std::uint64_t index) const {
    const auto offset = bigEndian(bytes_, table_ + index * offsetSize_, offsetSize_);
    const auto marker = offset ? bigEndian(bytes_, *offset, 1) : std::nullopt;
    if (!marker) return std::nullopt;
    Header h{static_cast<unsigned>(*marker >> 4), *marker & 0xF, *offset + 1};
    if (h.items == 0xF) {  // the count follows as an integer object
      const auto sizeMarker = bigEndian(bytes_, h.payload, 1);
      if (!sizeMarker || (*sizeMarker >> 4) != 1) return std::nullopt;
      const std::uint64_t size = std::uint64_t{1} << (*sizeMarker & 0xF);
      const auto items = bigEndian(bytes_, h.payload + 1, size);
      if (!items) return std::nullopt;
      h.items = *items;
      h.payload += 1 + size;
    }
    return h;
  }

  // ASCII keys are bytes, Unicode keys UTF-16 units; either kind must not hold a zero.
  bool keyHoldsNul(std::uint64_t index) const {
    // Any other kind of key, or one that runs past the end of the input, is left for the library
    // to judge.
    const std::optional<Header> key = header(index);
    if (!key || (key->type != 0x5 && key->type != 0x6)) return false;
    const std::uint64_t unit = key->type == 0x5 ? 1 : 2;
    for (std::uint64_t i = 0; i < key->items; ++i) {
      const auto value = bigEndian(bytes_, key->payload + i * unit, unit);
      if (!value) return false;
      if (*value == 0) return true;
    }
    return false;
  }

  std::string_view bytes_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t top_ = 0;
  std::uint64_t table_ = 0;
};

// ---- Library nodes to values ----

class NodeReader {
 public:
  // Returns nil on failure, with problem_ set. None of the successful cases yields nil, so callers
  // test isNil to see failure.
  Value read(void* node, std::size_t depth) {
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Number(b != 0);
      }
      case PLIST_UINT: {
        std::uint64_t n = 0;
        plist_get_uint_val(node, &n);
        // A stored -1 arrives as 18446744073709551615, and the cast turns it back into -1.
        return Number(static_cast<long long>(n));  // the library keeps signed integers in these bits
      }
      case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Number(d);
      }
      case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text ? Value(std::string(text, length)) : Value(std::string());
      }
      case PLIST_DATE:
        return readDate(node);
      case PLIST_DATA: {
        std::uint64_t length = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
        return bytes ? Data(bytes, bytes + length) : Data();
      }
      case PLIST_ARRAY:
        return readArray(node, depth);
      case PLIST_DICT:
        return readDictionary(node, depth);
      default:
        return fail("The property list holds an element of a kind that is not supported");
    }
  }

  const std::string& problem() const { return problem_; }

 private:
  static Value readDate(void* node) {
    std::int32_t seconds = 0, micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    // The library cuts towards zero and hands out the fraction without its sign.
    const double fraction = micros / 1e6;
    // For example, 1.5 seconds before 2001 arrives as seconds -1 and micros 500000, giving -1 -
    // 0.5 = -1.5 before the shift to 1970.
    return Date{kSecondsFrom1970To2001 + seconds + (seconds < 0 ? -fraction : fraction)};
  }

  Value readArray(void* node, std::size_t depth) {
    // The root is read at depth 0, so containers are accepted on at most kPlistMaxDepth levels.
    if (depth >= kPlistMaxDepth) return tooDeep();
    auto array = std::make_shared<Array>();
    const std::uint32_t size = plist_array_get_size(node);
    for (std::uint32_t i = 0; i < size; ++i) {
      Value item = read(plist_array_get_item(node, i), depth + 1);
      if (item.isNil()) return {};
      array->push_back(std::move(item));
    }
    return array;
  }

  Value readDictionary(void* node, std::size_t depth) {
    if (depth >= kPlistMaxDepth) return tooDeep();
    auto dictionary = std::make_shared<Dictionary>();
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    // The iterator and each key are freed with std::free when they leave scope, the early return
    // below included.
    std::unique_ptr<void, decltype(&std::free)> ownedIterator(iterator, &std::free);
    for (;;) {
      char* rawKey = nullptr;
      void* item = nullptr;
      plist_dict_next_item(node, iterator, &rawKey, &item);
      std::unique_ptr<char, decltype(&std::free)> key(rawKey, &std::free);
      if (!item) break;
      Value value = read(item, depth + 1);
      if (value.isNil()) return {};
      (*dictionary)[key ? key.get() : ""] = std::move(value);
    }
    return dictionary;
  }

  Value tooDeep() {
    return fail("The property list is nested deeper than " + std::to_string(kPlistMaxDepth) + " levels");
  }
  Value fail(std::string problem) {
    problem_ = std::move(problem);
    return {};
  }

  std::string problem_;
};

// ---- Values to library nodes ----

bool isWellFormedText(std::string_view text) {
  // Decodes one character at a time. A NUL is refused anywhere. A replacement character decoded
  // from a single byte counts as broken UTF-8, while a U+FFFD written out in its three bytes
  // passes.
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    if (c.codePoint == 0 || (c.codePoint == utf8::kReplacementCharacter && c.size == 1)) return false;
    at += c.size;
  }
  return true;
}

class Builder {
 public:
  // Returns null on failure, with problem_ set. A child's failure makes each enclosing container
  // return null too, and the partly built nodes are freed by their Node.
  Node build(const Value& v, std::size_t depth) {
    switch (v.kind()) {
      case Value::Kind::Number:
        return buildNumber(*v.number());
      case Value::Kind::String:
        if (!isWellFormedText(*v.string())) return fail("A string holds NUL or broken UTF-8");
        return Node(plist_new_string(v.string()->c_str()));
      case Value::Kind::Date:
        return buildDate(*v.date());
      case Value::Kind::Data:
        return Node(plist_new_data(reinterpret_cast<const char*>(v.data()->data()), v.data()->size()));
      case Value::Kind::Array:
        return buildArray(*v.array(), depth);
      case Value::Kind::Dictionary:
        return buildDictionary(*v.dictionary(), depth);
      case Value::Kind::Nil:
        return fail("Property lists cannot hold nil");
      case Value::Kind::Null:
        return fail("Property lists cannot hold the null marker");
      case Value::Kind::Object:
        return fail("Property lists cannot hold objects (" + v.description() + ")");
    }
    return nullptr;
  }

  const std::string& problem() const { return problem_; }

 private:
  Node buildNumber(const Number& n) {
    if (n.isBoolean()) return Node(plist_new_bool(n.boolValue()));
    if (n.isFloating()) return Node(plist_new_real(n.doubleValue()));
    // The reader turns every integer back into a signed one, so an unsigned value above the signed
    // maximum is refused; 2^63 would come back negative.
    if (n.isUnsigned64() && n.unsignedLongLongValue() > std::numeric_limits<long long>::max()) {
      return fail("The integer " + n.stringValue() + " is beyond the signed 64-bit range");
    }
    // Signed values go in as their bit pattern, -1 as all ones, matching the cast on reading.
    return Node(plist_new_uint(static_cast<std::uint64_t>(n.longLongValue())));
  }

  Node buildDate(const Date& date) {
    const double since2001 = date.seconds - kSecondsFrom1970To2001;
    // The range test is on the whole seconds, and it is written negated so that NaN fails it too.
    const double whole = std::trunc(since2001);
    if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
          whole <= std::numeric_limits<std::int32_t>::max())) {
      return fail("The date " + Number(date.seconds).stringValue() + " is outside the property-list range");
    }
    // Both parts carry the sign; the library adds them.
    const auto micros = static_cast<std::int32_t>(std::lround((since2001 - whole) * 1e6));
    return Node(plist_new_date(static_cast<std::int32_t>(whole), micros));
  }

  Node buildArray(const Array& array, std::size_t depth) {
    // The depth rule matches reading. A container that holds itself is therefore refused once the
    // chain reaches the limit, instead of being built for ever.
    if (depth >= kPlistMaxDepth) return tooDeep();
    Node node(plist_new_array());
    for (const Value& item : array) {
      Node child = build(item, depth + 1);
      if (!child) return nullptr;
      plist_array_append_item(node.get(), child.release());
    }
    return node;
  }

  Node buildDictionary(const Dictionary& dictionary, std::size_t depth) {
    if (depth >= kPlistMaxDepth) return tooDeep();
    Node node(plist_new_dict());
    for (const auto& [key, value] : dictionary) {
      // Keys reach the library as C strings, so a key holding NUL would be cut short. It is
      // refused along with broken ones.
      if (!isWellFormedText(key)) return fail("A key holds NUL or broken UTF-8");
      Node child = build(value, depth + 1);
      if (!child) return nullptr;
      plist_dict_set_item(node.get(), key.c_str(), child.release());
    }
    return node;
  }

  Node tooDeep() {
    return fail("The value is nested deeper than " + std::to_string(kPlistMaxDepth) +
                " levels (does a container hold itself?)");
  }
  Node fail(std::string problem) {
    problem_ = std::move(problem);
    return nullptr;
  }

  std::string problem_;
};

// ---- Files ----

long writeErrorCode(int error) {
  // Maps the errno of a failed write to the PropertyList codes: a full disk or quota, refused
  // permission or a read-only file system. Anything else is unknown.
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return PropertyList::kFileWriteOutOfSpaceError;
    case EACCES:
    case EPERM:
    case EROFS:
      return PropertyList::kFileWriteNoPermissionError;
    default:
      return PropertyList::kFileWriteUnknownError;
  }
}

// Loops over short writes and retries after EINTR. A write of zero bytes counts as failure, so the
// loop cannot spin.
bool writeAll(int fd, const Data& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable.
void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool writeAtomically(const std::string& path, const Data& bytes, ErrorPtr* error) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // The hidden temporary file sits beside the target, so the rename stays within one file system.
  // mkostemp replaces the six Xs in the string itself, which is why it must be writable.
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const int cause = errno;
    reportPlistError(error, writeErrorCode(cause), "Could not write " + path + ": " + std::strerror(cause));
    return false;
  }
  // errno is taken right after writing or syncing. A close failure replaces it only when
  // everything before it worked, so the first cause is the one reported.
  bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  int cause = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    cause = errno;
  }
  // The rename comes only after the data is synced, so the target holds either its old contents or
  // all of the new ones.
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    cause = errno;
  }
  // On any failure the temporary file is removed and the target is not touched.
  if (!written) {
    ::unlink(temporary.c_str());
    reportPlistError(error, writeErrorCode(cause), "Could not write " + path + ": " + std::strerror(cause));
    return false;
  }
  syncFolder(folder);
  return true;
}

}  // namespace

Value PropertyList::propertyListWithData(const Data& data, Format* format, ErrorPtr* error) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  // The library takes the length as a 32-bit number, hence the upper bound.
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    reportPlistError(error, kReadCorruptError,
           bytes.empty() ? "The property list is empty" : "The property list is too large");
    return {};
  }
  const auto size = static_cast<std::uint32_t>(bytes.size());
  const bool binary = plist_is_binary(bytes.data(), size);
  // Binary input goes through the probe and any other input through the depth scan. Either refusal
  // is reported before the library parses anything.
  std::optional<std::string> problem = binary ? BinaryProbe(bytes).problem() : std::nullopt;
  if (!binary && xmlNestingDepth(bytes) > kPlistMaxDepth) {
    problem = "The property list is nested deeper than " + std::to_string(kPlistMaxDepth) + " levels";
  }
  if (problem) {
    reportPlistError(error, kReadCorruptError, *problem);
    return {};
  }
  void* raw = nullptr;
  // root owns whatever the library produced; when it produced nothing, raw keeps its null initial
  // value.
  plist_from_memory(bytes.data(), size, &raw);
  const Node root(raw);
  if (!root) {
    reportPlistError(error, kReadCorruptError, "The data is not a valid property list");
    return {};
  }
  NodeReader reader;
  Value value = reader.read(root.get(), 0);
  if (value.isNil()) {
    reportPlistError(error, kReadCorruptError, reader.problem());
    return {};
  }
  if (format) *format = binary ? Format::Binary : Format::Xml;
  return value;
}

Value PropertyList::propertyListWithContentsOfFile(const std::string& path, ErrorPtr* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::error_code ignored;
    // A failed open is told apart as a missing file or an unreadable one by checking whether the
    // path exists.
    const bool missing = !std::filesystem::exists(path, ignored);
    reportPlistError(error, missing ? kFileNoSuchFileError : kFileReadUnknownError,
           (missing ? "No file at " : "Could not read ") + path);
    return {};
  }
  Data data;
  if (!readAll(file, data)) {
    reportPlistError(error, kFileReadUnknownError, "Could not read " + path);
    return {};
  }
  return propertyListWithData(data, nullptr, error);
}

std::optional<Data> PropertyList::dataWithPropertyList(const Value& value, Format format, ErrorPtr* error) {
  Builder builder;
  const Node root = builder.build(value, 0);
  if (!root) {
    reportPlistError(error, kWriteInvalidError, builder.problem());
    return std::nullopt;
  }
  char* bytes = nullptr;
  std::uint32_t length = 0;
  if (format == Format::Xml) {
    plist_to_xml(root.get(), &bytes, &length);
  } else {
    plist_to_bin(root.get(), &bytes, &length);
  }
  if (!bytes) {
    reportPlistError(error, kWriteInvalidError, "The property list could not be written");
    return std::nullopt;
  }
  // The bytes are copied out, then freed with the free function that matches the chosen format.
  Data data(bytes, bytes + length);
  if (format == Format::Xml) {
    plist_to_xml_free(bytes);
  } else {
    plist_to_bin_free(bytes);
  }
  return data;
}

bool PropertyList::writeToFile(const Value& value, const std::string& path, Format format, ErrorPtr* error) {
  const std::optional<Data> data = dataWithPropertyList(value, format, error);
  return data && writeAtomically(path, *data, error);
}

bool PropertyList::isValidPropertyList(const Value& value) {
  // Builds the whole node tree and throws it away, so the check costs as much as a conversion.
  return Builder().build(value, 0) != nullptr;
}

}  // namespace pf
