#pragma once
// A unique_ptr deleter calling a C library's own release function: `std::unique_ptr<T, ReleasedBy<f>>`.

namespace pf {

template <auto Release>
struct ReleasedBy {
  template <typename T>
  void operator()(T* object) const {
    Release(object);
  }
};

}  // namespace pf
