/*
 * Parses JSON text with the nlohmann SAX parser straight into the program's Value tree through
 * ValueBuilder, and writes Values back out through JsonWriter or JsonDataWriter. ValueBuilder
 * keeps a stack of open containers: each value becomes the root, or joins the innermost array, or
 * goes under the last key of the innermost dictionary. With a sink, each element of a top-level
 * array is handed over as it completes. Failures become an Error with code kReadCorrupt and a
 * description, and a parser error also carries its byte index.
 */
#include "platform/foundation/JsonSerialization.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/foundation/JsonWriter.h"

namespace pf {
namespace {

using Json = nlohmann::json;

constexpr char kDomain[] = "NSCocoaErrorDomain";
constexpr long kReadCorrupt = 3840;
// Deeper documents are refused: whatever reads the values back recurses.
constexpr std::size_t kMaxDepth = 512;

// A null error means the caller wants no details. The description is written under
// kLocalizedDescriptionKey, replacing any value extra had there.
void report(ErrorPtr* error, long code, std::string description, Dictionary extra = {}) {
  if (!error) return;
  extra[kLocalizedDescriptionKey] = Value(std::move(description));
  *error = std::make_shared<Error>(kDomain, code, std::move(extra));
}

// Builds the value while the parser walks the text, so no intermediate document is kept.
class ValueBuilder {
 public:
  ValueBuilder() = default;
  // Elements of a top-level array go to sink as each is complete instead of into the root.
  explicit ValueBuilder(const std::function<bool(Value)>* sink) : sink_(sink) {}

  bool null() { return add(Null{}); }
  bool boolean(bool b) { return add(Number(b)); }
  bool number_integer(Json::number_integer_t n) { return add(Number(static_cast<long long>(n))); }
  // Values up to the largest long long stay signed. Only larger ones, such as
  // 18446744073709551615, keep the unsigned type.
  bool number_unsigned(Json::number_unsigned_t n) {
    if (n <= static_cast<Json::number_unsigned_t>(std::numeric_limits<long long>::max())) {
      return add(Number(static_cast<long long>(n)));
    }
    return add(Number(static_cast<unsigned long long>(n)));
  }
  // The parser itself refuses numbers beyond the range of a double.
  bool number_float(Json::number_float_t d, const std::string&) { return add(Number(d)); }
  bool string(std::string& s) { return add(Value(std::move(s))); }
  bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }
  // Called only inside an object, so frames_ is not empty. The next value added goes under this
  // key.
  bool key(std::string& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool start_object(std::size_t) { return open(Value(std::make_shared<Dictionary>())); }
  bool start_array(std::size_t) { return open(Value(std::make_shared<Array>())); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // position becomes the error index that the callers report. Returning false stops the parse.
  bool parse_error(std::size_t position, const std::string&, const Json::exception& e) {
    // The library's text starts with its own tag ("[json.exception.parse_error.101] ").
    std::string what = e.what();
    std::size_t tagEnd = what.find("] ");
    problem_ = "Invalid JSON at byte " + std::to_string(position) + ": " +
               (tagEnd == std::string::npos ? what : what.substr(tagEnd + 2));
    position_ = position;
    return false;
  }

  const Value& root() const { return root_; }
  const std::string& problem() const { return problem_; }
  std::optional<std::size_t> position() const { return position_; }

 private:
  struct Frame {
    Value container;
    std::string key;
  };

  // In streaming mode the top-level array stays empty as the root, so finishArrayElements still
  // sees an array.
  bool add(Value v) {
    if (frames_.empty()) {
      root_ = std::move(v);
    } else if (streamsElements()) {
      return (*sink_)(std::move(v)) || fail("reading stopped");
    } else if (const ArrayPtr& array = frames_.back().container.array()) {
      array->push_back(std::move(v));
    } else {
      (*frames_.back().container.dictionary())[frames_.back().key] = std::move(v);
    }
    return true;
  }
  // With kMaxDepth 512, the 513th nested container fails. The container is added to its parent
  // when opened and filled through its frame afterwards.
  bool open(Value container) {
    if (frames_.size() >= kMaxDepth)
      return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    // A container opened directly inside the streamed array is not added here. close hands it to
    // the sink once it is complete.
    if (!streamsElements()) add(container);
    frames_.push_back({std::move(container), {}});
    return true;
  }
  // For `[[1,2],3]` with a sink, closing the inner array brings frames_ back to one, so the sink
  // gets the whole `[1,2]`. A value nested deeper was already added to its parent when opened.
  bool close() {
    Value done = std::move(frames_.back().container);
    frames_.pop_back();
    return !streamsElements() || add(std::move(done));
  }
  bool streamsElements() const {
    return sink_ && frames_.size() == 1 && frames_.front().container.array();
  }
  // Returning false stops the parse. No position is recorded, so such errors carry no index.
  bool fail(std::string problem) {
    problem_ = "Invalid JSON: " + std::move(problem);
    return false;
  }

  const std::function<bool(Value)>* sink_ = nullptr;
  Value root_;
  std::vector<Frame> frames_;
  std::string problem_;
  std::optional<std::size_t> position_;
};

// The end of reading a list element by element: the parser's error, or a text that was no list.
bool finishArrayElements(const ValueBuilder& builder, bool parsed, ErrorPtr* error) {
  // A text like `5` or `{"a":1}` parses but never calls the sink, and is reported as not an array.
  if (!parsed) {
    Dictionary extra;
    if (builder.position())
      extra["NSJSONSerializationErrorIndex"] = Value(static_cast<long long>(*builder.position()));
    report(error, kReadCorrupt, builder.problem(), std::move(extra));
    return false;
  }
  if (!builder.root().isArray()) {
    report(error, kReadCorrupt, "Invalid JSON: the text is not an array");
    return false;
  }
  return true;
}

}  // namespace

// The bytes are viewed as characters without copying.
Value JsonSerialization::JSONObjectWithData(const Data& data, unsigned options, ErrorPtr* error) {
  return JSONObjectWithString(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                              options, error);
}

bool JsonSerialization::forEachArrayElement(std::string_view text, const std::function<bool(Value)>& take,
                                            ErrorPtr* error) {
  // The builder keeps only the address of take, which outlives it in this call.
  ValueBuilder builder(&take);
  return finishArrayElements(builder, Json::sax_parse(text.begin(), text.end(), &builder), error);
}

bool JsonSerialization::forEachArrayElement(std::istream& text, const std::function<bool(Value)>& take,
                                            ErrorPtr* error) {
  ValueBuilder builder(&take);
  return finishArrayElements(builder, Json::sax_parse(text, &builder), error);
}

Value JsonSerialization::JSONObjectWithString(std::string_view text, unsigned options, ErrorPtr* error) {
  ValueBuilder builder;
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    Dictionary extra;
    if (builder.position())
      extra["NSJSONSerializationErrorIndex"] = Value(static_cast<long long>(*builder.position()));
    report(error, kReadCorrupt, builder.problem(), std::move(extra));
    return {};
  }
  const Value& root = builder.root();
  // Without ReadingAllowFragments the text `42` is refused; with it the call returns the number
  // 42.
  if (!(options & ReadingAllowFragments) && !root.isArray() && !root.isDictionary()) {
    report(error, kReadCorrupt,
           "Invalid JSON at byte 0: JSON text did not start with array or object and option to allow "
           "fragments not set");
    return {};
  }
  return root;
}

std::optional<Data> JsonSerialization::dataWithJSONObject(const Value& value, unsigned options,
                                                          ErrorPtr* error) {
  JsonDataWriter writer(options);
  writer.value(value);
  return writer.finish(error);
}

std::optional<std::string> JsonSerialization::stringWithJSONObject(const Value& value, unsigned options,
                                                                   ErrorPtr* error) {
  JsonWriter writer(options);
  writer.value(value);
  return writer.finish(error);
}

}  // namespace pf
