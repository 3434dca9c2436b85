/*
 * Reads a JSON list through nlohmann's SAX parser and hands each element to the caller's callback
 * as soon as its last token is read, so only one element is held at a time. ListElementBuilder
 * tracks nesting depth. The outermost array only sets a flag, and scalars directly inside it go
 * straight to take. Containers are built in building_, with a stack of pointers to the containers
 * still open. forEach runs the parse and turns the builder's message into the caller's problem.
 */
#include "tools/devserver/open/JsonElements.h"

#include <vector>

namespace devserver {

namespace {

using nlohmann::json;

// Builds each value below the top list and hands on every finished element of it.
class ListElementBuilder {
 public:
  ListElementBuilder(const JsonElements::Take& take, std::string& problem) : take_(take), problem_(problem) {}

  bool null() { return scalar(json()); }
  bool boolean(bool value) { return scalar(json(value)); }
  bool number_integer(json::number_integer_t value) { return scalar(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return scalar(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) { return scalar(json(value)); }
  bool string(json::string_t& value) { return scalar(json(std::move(value))); }
  bool binary(json::binary_t& value) { return scalar(json::binary(std::move(value))); }
  bool key(json::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool start_object(std::size_t) { return open(json::object()); }
  // The outermost array only marks the text as a list; its elements then sit at depth 1.
  bool start_array(std::size_t) {
    if (depth_ == 0) {
      ++depth_;
      list_ = true;
      return true;
    }
    return open(json::array());
  }
  bool end_object() { return close(); }
  // Closing the outermost array ends no built container; any other array end pops one.
  bool end_array() {
    if (depth_ == 1 && list_) {
      --depth_;
      return true;
    }
    return close();
  }
  bool parse_error(std::size_t position, const std::string&, const json::exception& error) {
    problem_ = "broken JSON at byte " + std::to_string(position) + ": " + error.what();
    return false;
  }

 private:
  // A scalar inside a container joins it; one directly in the top list is handed on alone; a
  // scalar that is the whole text is dropped.
  bool scalar(json value) {
    if (!stack_.empty()) place(std::move(value));
    else if (depth_ == 1 && list_) take_(std::move(value));
    return true;
  }
  bool open(json container) {
    ++depth_;
    // The first container of an element becomes building_; nested ones are placed in their parent,
    // and the stack keeps a pointer to each still open.
    stack_.push_back(stack_.empty() ? &(building_ = std::move(container)) : place(std::move(container)));
    return true;
  }
  bool close() {
    --depth_;
    stack_.pop_back();
    // An element is done when its outermost container closes at depth 1 of a list, so [1, {"a":
    // [2]}] hands on 1, then {"a": [2]} whole; a top-level object is built but never handed on.
    if (stack_.empty() && depth_ == 1 && list_) take_(std::move(building_));
    return true;
  }
  json* place(json value) {
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // A member lands under the last key read, so a repeated key replaces the earlier value.
    json& member = parent[key_];
    member = std::move(value);
    return &member;
  }

  const JsonElements::Take& take_;
  std::string& problem_;
  std::vector<json*> stack_;
  json building_;
  std::string key_;
  int depth_ = 0;
  bool list_ = false;
};

}  // namespace

bool JsonElements::forEach(std::istream& text, const Take& take, std::string* problem) {
  std::string found;
  ListElementBuilder builder(take, found);
  if (json::sax_parse(text, &builder)) return true;
  *problem = found.empty() ? "broken JSON" : found;
  return false;
}

}  // namespace devserver
