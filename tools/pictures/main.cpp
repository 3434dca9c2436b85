// Draws every picture of the application's table into a bundle folder, as "name.png" and
// "name@2x.png"; or the application's icon for the desktop's menu, SIZE pixels square.
// Usage: marlune-pictures <bundle folder>
//        marlune-pictures --app-icon SIZE FILE

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/graphics/ImageContext.h"
#include "tools/pictures/Picture.h"
#include "tools/pictures/PicturePainter.h"

namespace {

bool writePicture(const pictures::Picture& picture, double scale, const std::string& path) {
  auto canvas = pf::ImageContext::create({picture.width, picture.height}, false, scale);
  if (!canvas) return false;
  pictures::PicturePainter::paint(picture, canvas->context());
  const auto png = canvas->image()->pngData();
  if (!png) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return static_cast<bool>(out);
}

}  // namespace

// The same look as the module icons of the menu, with the learning character on it.
int writeAppIcon(const std::string& size, const std::string& path) {
  const double pixels = std::atof(size.c_str());
  if (pixels < 16 || pixels > 1024) {
    std::fprintf(stderr, "an icon is 16 to 1024 pixels, not %s\n", size.c_str());
    return 2;
  }
  const pictures::Picture icon{"marlune", pixels, pixels, pictures::Look::icon, 0x2F6FB7, "学"};
  if (writePicture(icon, 1.0, path)) return 0;
  std::fprintf(stderr, "could not write %s\n", path.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--app-icon") return writeAppIcon(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <bundle folder> | --app-icon SIZE FILE\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int failures = 0;
  for (const auto& picture : pictures::pictureTable()) {
    const std::string base = folder + "/" + picture.name;
    for (const auto& [scale, path] : {std::pair{1.0, base + ".png"}, std::pair{2.0, base + "@2x.png"}}) {
      if (writePicture(picture, scale, path)) continue;
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
