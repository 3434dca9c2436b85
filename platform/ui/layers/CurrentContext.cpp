#include "platform/ui/layers/CurrentContext.h"

#include <utility>
#include <vector>

namespace pf {

namespace {

struct Entry {
  GraphicsContext* context = nullptr;
  // Set while a deferred context is still to be made.
  CurrentContext::Maker make;
};

std::vector<Entry>& stack() {
  static std::vector<Entry> contexts;
  return contexts;
}

}  // namespace

GraphicsContext* CurrentContext::get() {
  if (stack().empty()) return nullptr;
  Entry& top = stack().back();
  // Made once, even when the maker fails.
  if (top.make) top.context = std::exchange(top.make, nullptr)();
  return top.context;
}

void CurrentContext::push(GraphicsContext& context) {
  stack().push_back({&context, nullptr});
}

void CurrentContext::pushDeferred(Maker make) {
  stack().push_back({nullptr, std::move(make)});
}

void CurrentContext::pop() {
  if (!stack().empty()) stack().pop_back();
}

}  // namespace pf
