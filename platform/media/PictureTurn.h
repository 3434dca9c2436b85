#pragma once
// How a track's pictures are turned for display: the right-angle turn and mirroring its display
// matrix asks for (a phone held upright records its pictures on their side and says so in the
// matrix). Turns a converted picture's pixels; the identity leaves them as they are.

#include <cstdint>
#include <memory>

struct AVStream;

namespace pf {

class Bitmap;

class PictureTurn {
 public:
  PictureTurn() = default;
  // From a display matrix (nine numbers as containers store it: a b u c d v x y w, a-d in 16.16),
  // snapped to the nearest right angle; the identity for nullptr.
  static PictureTurn fromMatrix(const std::int32_t* matrix);
  // The turn of the stream's display matrix, the identity when it has none.
  static PictureTurn ofStream(const AVStream& stream);

  bool isIdentity() const { return a_ == 1 && b_ == 0 && c_ == 0 && d_ == 1; }
  // Width and height trade places.
  bool swapsSides() const { return a_ == 0; }
  // The pixels as shown; nullptr when the turned size is refused.
  std::shared_ptr<Bitmap> apply(const Bitmap& picture) const;

 private:
  // A point (p, q) of the picture shows at (a p + c q, b p + d q), moved back into view.
  int a_ = 1, b_ = 0, c_ = 0, d_ = 1;
};

}  // namespace pf
