#pragma once
// The line or lines of a caption over the picture: white text in a black outline, centred, readable
// on any picture without a box hiding it. Sized by the movie view; draws nothing while empty.
// Main thread only.

#include <string>

#include "platform/ui/views/View.h"

namespace pf {

class CaptionView : public View {
 public:
  explicit CaptionView(const Rect& frame);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Sized for a picture the given height tall.
  void fitPictureHeight(double pictureHeight);
  double fontSize() const { return fontSize_; }
  // The height the text takes at the width.
  double heightFor(double width) const;

  void drawRect(const Rect& rect) override;

 private:
  std::string text_;
  double fontSize_ = 12;
};

}  // namespace pf
