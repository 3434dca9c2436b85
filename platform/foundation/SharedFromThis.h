#pragma once
// The standard shared-from-this with one spelling for "this object, held as T": its own class or a
// base (a static cast) or an interface it implements (a cross cast, null when it does not). Only for
// an object a shared pointer already owns.

#include <memory>
#include <type_traits>

namespace pf {

template <typename Base>
class SharedFromThis : public std::enable_shared_from_this<Base> {
 public:
  template <typename T>
  std::shared_ptr<T> sharedAs() {
    if constexpr (std::is_base_of_v<Base, T>) {
      return std::static_pointer_cast<T>(this->shared_from_this());
    } else {
      return std::dynamic_pointer_cast<T>(this->shared_from_this());
    }
  }

  template <typename T>
  std::shared_ptr<const T> sharedAs() const {
    if constexpr (std::is_base_of_v<Base, T>) {
      return std::static_pointer_cast<const T>(this->shared_from_this());
    } else {
      return std::dynamic_pointer_cast<const T>(this->shared_from_this());
    }
  }
};

}  // namespace pf
