#pragma once
// Writes JSON text a piece at a time, in JsonSerialization's layout (pretty: two blanks an indent and
// "key" : value). Callers that walk their own data, such as model objects, write through it directly
// instead of building a value tree to hand to JsonSerialization. The first failure (a value JSON cannot
// hold, broken UTF-8, nesting past the limit) sticks: later calls do nothing and finish() reports it.
// Not thread-safe; one writer per document. JsonWriter writes a string, JsonDataWriter bytes (a request
// body), so neither is copied into the other.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

template <typename Text>
class BasicJsonWriter {
 public:
  // JsonSerialization's writing options.
  explicit BasicJsonWriter(unsigned options);

  // Containers: a key in an object, then its value or container; elements of an array one after another.
  void beginArray();
  void beginObject();
  void end();
  void key(std::string_view name);
  // Null, numbers, strings, and arrays and dictionaries of these, written whole.
  void value(const Value& value);
  void string(std::string_view text);
  // A string written in pieces, each of whole UTF-8 characters: a document held as a string (a
  // request's parameter) leaves as it is made.
  void beginString();
  void stringPiece(std::string_view text);
  void endString();

  // Bytes written so far, and room made for more: a caller that can tell the size saves regrowing.
  std::size_t size() const { return out_.size(); }
  void reserve(std::size_t more);
  // The text written so far, handed over; the writer goes on where it was, so the pieces joined are
  // the text finish() would give.
  Text drain();

  bool failed() const { return !problem_.empty(); }
  // The text, or nullopt with the error (domain "NSCocoaErrorDomain", 3851) when a piece failed.
  std::optional<Text> finish(ErrorPtr* error);

 private:
  struct Level {
    char closing;
    std::size_t count;
  };

  bool startElement(bool container);
  void beginContainer(char opening, char closing);
  void writeNumber(const Number& number);
  void writeString(std::string_view text);
  void writeStringContent(std::string_view text);
  void put(std::string_view text) {
    const auto* bytes = reinterpret_cast<const typename Text::value_type*>(text.data());
    out_.insert(out_.end(), bytes, bytes + text.size());
  }
  void put(char c) { out_.push_back(c); }
  void newline(std::size_t depth);
  void fail(std::string problem);

  bool pretty_;
  bool fragmentsAllowed_;
  bool afterKey_ = false;
  std::vector<Level> levels_;
  Text out_;
  std::string problem_;
};

extern template class BasicJsonWriter<std::string>;
extern template class BasicJsonWriter<Data>;
using JsonWriter = BasicJsonWriter<std::string>;
using JsonDataWriter = BasicJsonWriter<Data>;

}  // namespace pf
