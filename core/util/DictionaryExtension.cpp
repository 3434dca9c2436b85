/*
 * Answers the nothing-or-empty test for a dictionary pointer, and for a value only after checking
 * it holds a dictionary.
 */
#include "core/util/DictionaryExtension.h"

namespace core {

bool DictionaryExtension::isNullOrEmpty(const pf::DictionaryPtr& dictionary) {
  return !dictionary || dictionary->empty();
}

bool DictionaryExtension::isNullOrEmpty(const pf::Value& value) {
  return !value.isDictionary() || isNullOrEmpty(value.dictionary());
}

}  // namespace core
