/*
 * Gives each finding kind its readable name, the prefix of a finding's line.
 */
#include "app/tour/ScreenFinding.h"

namespace app {

std::string ScreenFinding::kindName(Kind kind) {
  switch (kind) {
    case Kind::ErrorBox:
      return "error box";
    case Kind::EmptyList:
      return "empty list";
    case Kind::CutText:
      return "cut text";
    case Kind::MissingPicture:
      return "missing picture";
  }
  // Only a value outside the four listed kinds, such as one cast from a bare integer, falls
  // through to this.
  return "finding";
}

}  // namespace app
