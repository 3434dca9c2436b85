/*
 * Tests arrays and values for being nothing or empty, and maps an array element by element.
 */
#include "core/util/ArrayExtension.h"

#include "platform/foundation/Error.h"

namespace core {

bool ArrayExtension::isNullOrEmpty(const pf::ArrayPtr& array) {
  return !array || array->empty();
}

bool ArrayExtension::isNullOrEmpty(const pf::Value& value) {
  // Any value that is not an array answers true, whatever it holds.
  return !value.isArray() || isNullOrEmpty(value.array());
}

pf::ArrayPtr ArrayExtension::select(const pf::Array& array,
                                    const std::function<pf::Value(const pf::Value&)>& block) {
  auto result = std::make_shared<pf::Array>();
  result->reserve(array.size());
  for (const pf::Value& element : array) {
    pf::Value mapped = block(element);
    // Elements before the nil one have been mapped, but the partial result is dropped with the
    // throw.
    if (mapped.isNil())
      throw pf::ContractViolation("select: the block answered nil", "NSInvalidArgumentException");
    result->push_back(std::move(mapped));
  }
  return result;
}

}  // namespace core
