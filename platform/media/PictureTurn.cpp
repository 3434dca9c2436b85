/*
 * Turns a track's 3x3 display matrix into one of the eight right-angle turns and mirrorings, with
 * each coefficient -1, 0 or 1. apply then moves every pixel of a converted bitmap to its place
 * under that mapping.
 */
#include "platform/media/PictureTurn.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/Bitmap.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace pf {

namespace {

int signOfTurn(std::int32_t value) {
  return value < 0 ? -1 : 1;
}

}  // namespace

PictureTurn PictureTurn::fromMatrix(const std::int32_t* matrix) {
  PictureTurn turn;
  if (!matrix) return turn;
  const std::int64_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
  // The larger of the diagonal and the off-diagonal wins. A 90-degree matrix with a = 0, b =
  // 65536, c = -65536 and d = 0 snaps to b_ = 1 and c_ = -1.
  if (std::llabs(a) + std::llabs(d) >= std::llabs(b) + std::llabs(c)) {
    turn.a_ = signOfTurn(matrix[0]);
    turn.b_ = turn.c_ = 0;
    turn.d_ = signOfTurn(matrix[4]);
  } else {
    turn.a_ = turn.d_ = 0;
    turn.b_ = signOfTurn(matrix[1]);
    turn.c_ = signOfTurn(matrix[3]);
  }
  return turn;
}

PictureTurn PictureTurn::ofStream(const AVStream& stream) {
  std::size_t size = 0;
  const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  // The side data must hold nine 32-bit entries; they are copied into a local array before being
  // read.
  if (!data || size < 9 * sizeof(std::int32_t)) return {};
  std::int32_t matrix[9];
  std::memcpy(matrix, data, sizeof matrix);
  return fromMatrix(matrix);
}

std::shared_ptr<Bitmap> PictureTurn::apply(const Bitmap& picture) const {
  const int width = picture.width();
  const int height = picture.height();
  auto turned =
      swapsSides() ? Bitmap::createUncleared(height, width) : Bitmap::createUncleared(width, height);
  if (!turned) return nullptr;
  // The smallest x and y the mapping reaches are subtracted so that coordinates start at 0. With
  // c_ = -1 and a height of 4, left is -3.
  const int left = std::min(0, a_ * (width - 1)) + std::min(0, c_ * (height - 1));
  const int top = std::min(0, b_ * (width - 1)) + std::min(0, d_ * (height - 1));
  // Each pixel is one 32-bit value, and the source rows lie width pixels apart.
  const auto* from = reinterpret_cast<const std::uint32_t*>(picture.data());
  auto* to = reinterpret_cast<std::uint32_t*>(turned->data());
  const int stride = turned->width();
  for (int q = 0; q < height; ++q) {
    for (int p = 0; p < width; ++p) {
      const int x = a_ * p + c_ * q - left;
      const int y = b_ * p + d_ * q - top;
      to[y * stride + x] = from[q * width + p];
    }
  }
  return turned;
}

}  // namespace pf
