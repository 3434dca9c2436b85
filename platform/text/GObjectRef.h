#pragma once
// Internal to platform/: one reference to a GLib object (a Pango layout, context or font map, an SVG
// document), taken on copy and dropped when the holder goes, so shared ones are neither leaked nor
// freed twice.

#include <glib-object.h>

#include <utility>

namespace pf {

template <typename T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Adopts a reference the caller owns (what a *_new function answers).
  explicit GObjectRef(T* adopted) : object_(adopted) {}
  GObjectRef(const GObjectRef& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectRef() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  // Hands the reference to the caller, who drops it.
  T* release() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

}  // namespace pf
