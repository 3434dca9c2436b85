#pragma once
// A path together with the line style it is drawn with: width and miter limit (joins are mitred, ends
// butt). fill() and stroke() draw into the current context with that style and leave the context's
// own state as it was. Shape makers hand these out so that a figure is stroked as its maker meant; a
// layer or a mask takes cgPath(). Drawing is main-thread only, like the current context.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Path.h"

namespace pf {

class BezierPath {
 public:
  static constexpr double kDefaultLineWidth = 1;
  static constexpr double kDefaultMiterLimit = 10;

  BezierPath() = default;
  explicit BezierPath(Path path) : path_(std::move(path)) {}

  const Path& cgPath() const { return path_; }
  bool isEmpty() const { return path_.isEmpty(); }
  void appendPath(const BezierPath& other) { path_.append(other.path_); }
  void applyTransform(const AffineTransform& transform) { path_.apply(transform); }

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width; }
  // How far a sharp join may reach, in line widths, before it is cut flat.
  double miterLimit() const { return miterLimit_; }
  void setMiterLimit(double limit) { miterLimit_ = limit; }

  // Outside any drawing (no current context) they draw nothing.
  void fill() const;
  void stroke() const;

 private:
  Path path_;
  double lineWidth_ = kDefaultLineWidth;
  double miterLimit_ = kDefaultMiterLimit;
};

}  // namespace pf
