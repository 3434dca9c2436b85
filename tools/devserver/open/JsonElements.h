#pragma once
// The elements of a JSON list read from a stream one at a time, each built and handed on before the
// next is read: a list of hundreds of megabytes (a sync of every record a device holds) never stands
// in memory whole. Text that is valid JSON but no list has no elements.

#include <functional>
#include <istream>
#include <string>

#include <nlohmann/json.hpp>

namespace devserver {

class JsonElements {
 public:
  using Take = std::function<void(nlohmann::json element)>;

  // false with *problem when the text is no JSON; the elements before the fault were handed on.
  static bool forEach(std::istream& text, const Take& take, std::string* problem);
};

}  // namespace devserver
