/*
 * Declares only static entry points, so no state lives here. Every setImageWithURL overload
 * reduces to the fullest form, and cancellation uses the same per-view slot as the loads.
 */
#pragma once
// Remote pictures on map markers: the placeholder at once, the picture when it has come; a new request
// cancels the one before. Main thread only.

#include <memory>
#include <optional>

#include "platform/ui/views/AnnotationView.h"
#include "ui/Namespace.h"
#include "ui/webimage/WebCacheLoad.h"

namespace ui {

// Has no data members; the record of which load belongs to which view is kept by WebCacheLoad
// under this class's slot address.
class AnnotationViewWebCache {
 public:
  using AnnotationViewPtr = std::shared_ptr<pf::AnnotationView>;
  using ImagePtr = std::shared_ptr<const pf::Image>;
  using Completion = WebCacheLoad::Completion;

  static void setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url);
  static void setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                              const ImagePtr& placeholderImage);
  static void setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                              const ImagePtr& placeholderImage, int options);
  static void setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url, Completion completed);
  static void setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                              const ImagePtr& placeholderImage, Completion completed);
  // The form that every other overload calls; options and completion go unchanged to
  // WebCacheLoad::start.
  static void setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                              const ImagePtr& placeholderImage, int options, Completion completed);
  static void cancelCurrentImageLoad(const pf::AnnotationView& view);
};

}  // namespace ui
