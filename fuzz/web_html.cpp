// Pages from the network, as the web view shows them: any bytes read into a bounded document, laid
// out by the layout engine over our container, drawn, given their pictures (one failing, the others
// arriving), laid out and drawn again, and asked for links, fragments and text. Nothing may crash,
// hang or leak, and the text read back is valid UTF-8. What follows a line "--sheet--" is a style
// sheet the page links. Each layout gets a small time budget, and scripts/fuzz gives each input a
// tight time limit: a page that lays out slowly (nested tables, floats) is a fault unless the bounds
// cut it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/foundation/Utf8.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/web/PageDocument.h"

namespace {

[[noreturn]] void webHtmlFail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
  std::abort();
}

void webHtmlDraw(const pf::PageDocument& page) {
  static const auto bitmap = pf::Bitmap::create(160, 240);
  pf::GraphicsContext context(bitmap, 0.5);
  page.draw(context, pf::Rect(0, 0, 320, 480));
  const pf::Size size = page.size();
  if (size.height > 480) page.draw(context, pf::Rect(0, size.height / 2, 320, 480));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string kSheetMark = "\n--sheet--\n";
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> sheets;
  if (const auto at = bytes.find(kSheetMark); at != std::string::npos) {
    sheets.emplace("http://127.0.0.1/lecture/s.css", bytes.substr(at + kSheetMark.size()));
    bytes = "<link rel=stylesheet href=s.css>" + bytes.substr(0, at);
  }
  pf::PageLimits limits;
  limits.layoutSeconds = 0.1;
  const pf::PageSource source = pf::PageSource::read(bytes, limits);
  pf::PageDocument page(source, "http://127.0.0.1/lecture/page.html", std::move(sheets), limits);
  page.layOut(size % 2 ? 320 : 980, 480);
  webHtmlDraw(page);
  static const auto picture = pf::Image::withBitmap(pf::Bitmap::create(3, 2));
  // The first fails; of the others every second has only proportions of its own.
  std::size_t index = 0;
  for (const auto& url : page.takeWantedPictures()) {
    page.setPicture(url, index == 0 ? nullptr : picture, index % 2 == 1);
    ++index;
  }
  page.layOut(320, 480);
  webHtmlDraw(page);
  const std::string text = page.text();
  if (!pf::utf8::isValid(text)) webHtmlFail("broken UTF-8 in the page's text", text);
  if (!pf::utf8::isValid(source.title)) webHtmlFail("broken UTF-8 in the title", source.title);
  (void)page.linkAt({10, 10});
  (void)page.fragmentTop("a");
  return 0;
}
