#pragma once
// The player's picture: shows the decoded picture it is given, scaled by the scaling mode within its
// bounds (black around it), converted once per shown picture to the drawing layer's pixels at the
// size it covers on the screen. A change of size converts the picture again. Captions show over the
// lower part of the picture, while there is one. A movie of sound alone shows its cover picture, or its
// title when it has none. Main thread only.

#include <memory>
#include <string>

#include "platform/media/FrameQueue.h"
#include "platform/media/PictureTurn.h"
#include "platform/ui/views/View.h"

namespace pf {

class CaptionView;
class FrameConverter;
class Label;

class MovieView : public View {
 public:
  enum class Scaling { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

  static std::shared_ptr<MovieView> make(const Rect& frame);
  explicit MovieView(const Rect& frame);
  ~MovieView() override;

  // Shows the picture: its ready pixels when it has them, else it converts it.
  void show(VideoFrame picture);
  // The pixels, before the turn, a picture of the size (and shape of pixel, width over height) shows
  // at in the view as it is now: what pictures are converted to for it. Zero for none.
  struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
  };
  PixelSize pixelSizeFor(int width, int height, double pixelAspect) const;
  // The caption over the picture's lower edge; empty shows none.
  void setCaption(std::string text);
  const std::shared_ptr<CaptionView>& captionView() const { return caption_; }
  // Keeps the caption at least the points above the view's lower edge (clear of a player's bar).
  void setCaptionLift(double points);
  // Back to black.
  void clear();
  // What a movie of sound alone shows: its cover picture, or the title (null cover).
  void showSoundAlone(VideoFrame cover);
  void setTitle(const std::string& title);
  bool showsTitle() const;
  void setScaling(Scaling scaling);
  // How the movie's pictures are turned for display.
  void setTurn(PictureTurn turn);
  bool hasPicture() const { return shown_.picture != nullptr; }
  // The time of the picture shown.
  double shownSeconds() const { return shown_.seconds; }
  // Pictures shown so far (what a benchmark counts against the pictures of the file).
  std::size_t picturesShown() const { return picturesShown_; }
  // Pictures the view converted itself, on the main thread: those not handed over ready at its size.
  std::size_t picturesConverted() const { return picturesConverted_; }

  void layoutSubviews() override;

 private:
  // Exact: the picture's pixels are of the size it shows at, converted again when they are not.
  void render(bool exact = true);
  Rect pictureRect(double width, double height) const;
  // Where the picture shows, in points (after the turn).
  Rect shownRect(int width, int height, double pixelAspect) const;
  void placeCaption();

  std::shared_ptr<Label> title_;
  std::shared_ptr<View> picture_;
  std::shared_ptr<CaptionView> caption_;
  std::unique_ptr<FrameConverter> converter_;
  VideoFrame shown_;
  Scaling scaling_ = Scaling::AspectFit;
  double captionLift_ = 0;
  PictureTurn turn_;
  Size renderedSize_;
  std::size_t picturesShown_ = 0;
  std::size_t picturesConverted_ = 0;
};

}  // namespace pf
