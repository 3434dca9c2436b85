#include "platform/media/MovieView.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/application/Screen.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A grey 160x90 picture as the decoder gives it.
std::shared_ptr<const AVFrame> widePicture() {
  std::shared_ptr<AVFrame> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = 160;
  frame->height = 90;
  EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
  for (int plane = 0; plane < 3; ++plane) {
    const int rows = plane == 0 ? 90 : 45;
    for (int row = 0; row < rows; ++row)
      std::fill_n(frame->data[plane] + row * frame->linesize[plane], frame->linesize[plane], 128);
  }
  return frame;
}

// Each scaling mode places a 16:9 picture in a 4:3 view: fitted whole (bars above and below), filling
// it (cropped at the sides), stretched, or at its own size; always centred.
TEST(MovieViewTest, ScalingModesPlaceThePictureInTheView) {
  using Scaling = pf::MovieView::Scaling;
  const double scale = pf::Screen::mainScreen().scale();
  const struct {
    Scaling scaling;
    double width, height;
  } cases[] = {{Scaling::AspectFit, 320, 180},
               {Scaling::AspectFill, 240 * 16.0 / 9, 240},
               {Scaling::Fill, 320, 240},
               {Scaling::None, 160 / scale, 90 / scale}};
  for (const auto& c : cases) {
    auto view = pf::MovieView::make(pf::Rect(0, 0, 320, 240));
    view->setScaling(c.scaling);
    view->show({widePicture(), 0});
    const auto picture = view->subviews().back();
    ASSERT_FALSE(picture->isHidden()) << static_cast<int>(c.scaling);
    const pf::Rect frame = picture->frame();
    EXPECT_NEAR(frame.width(), c.width, 0.5) << static_cast<int>(c.scaling);
    EXPECT_NEAR(frame.height(), c.height, 0.5) << static_cast<int>(c.scaling);
    EXPECT_NEAR(frame.midX(), 160, 0.5) << static_cast<int>(c.scaling);
    EXPECT_NEAR(frame.midY(), 120, 0.5) << static_cast<int>(c.scaling);
  }
}

}  // namespace
