/*
 * Reads an SVG document once, left to right, with a small scanner of its own rather than a parser.
 * SvgBoundsScan::run finds each '<' and hands the markup to markupAt, which skips comments,
 * declarations and end tags and sends start tags to startTagAt; while a <text> element is open,
 * the bytes between tags are counted as text. Quoted attributes of filter primitives are weighed
 * into a count of steps per pixel, and a numOctaves past the bound is rewritten in out_, with the
 * untouched stretches copied from copied_ on. The element and text bounds are checked as the scan
 * goes and the filter bound at its end; passing any of them gives nullopt.
 */
#include "platform/web/PageSvgBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace pf {

namespace {

bool svgBoundsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where an element or attribute name stops: a blank, '/', '>' or '='.
bool svgBoundsNameEnd(char c) {
  return svgBoundsBlank(c) || c == '/' || c == '>' || c == '=';
}

// The numbers of an attribute's value ("3", "3 5", "2,4"), at most two, each clamped to [0, 1e6]; a
// missing second is the first.
struct SvgPair {
  double first = 0;
  double second = 0;
};

// Only the first 64 bytes are read. strtod skips leading blanks, and a byte it cannot read as a
// number (a comma, a letter) is stepped over one at a time. An infinite or NaN value counts as 1e6
// and a negative one as 0: "2,4" gives {2, 4}, "-3" gives {0, 0}, and no number at all gives {0,
// 0}.
SvgPair svgBoundsPair(std::string_view value) {
  double numbers[2] = {0, 0};
  int read = 0;
  std::string text(value.substr(0, 64));
  const char* at = text.c_str();
  while (read < 2 && *at) {
    char* end = nullptr;
    const double number = std::strtod(at, &end);
    if (end == at) {
      ++at;
      continue;
    }
    numbers[read++] = std::isfinite(number) ? std::clamp(number, 0.0, 1e6) : 1e6;
    at = end;
  }
  return {numbers[0], read > 1 ? numbers[1] : numbers[0]};
}

// One pass over the document, each step past what it read: bounded by the document's size.
class SvgBoundsScan {
 public:
  SvgBoundsScan(std::string_view svg, double pixels) : svg_(svg), pixels_(pixels) {}

  std::optional<std::string> run() {
    std::size_t at = 0;
    while (at < svg_.size()) {
      const std::size_t open = svg_.find('<', at);
      const std::size_t textEnd = open == std::string_view::npos ? svg_.size() : open;
      // Only the bytes up to the next '<' or the end are counted, and only while a <text> is open.
      if (inText_ > 0) addText(textEnd - at);
      if (textBytes_ > PageSvgBounds::kMaxTextBytes || textInOne_ > PageSvgBounds::kMaxTextBytesInOne)
        return std::nullopt;
      if (open == std::string_view::npos) break;
      at = markupAt(open);
      if (elements_ > PageSvgBounds::kMaxElements) return std::nullopt;
    }
    // Filters are weighed once for the whole document: 1,000,000 pixels at 65 steps is 65,000,000,
    // past the bound. At pixels 0 nothing is refused here.
    if (pixels_ > 0 && pixels_ * filterSteps_ > PageSvgBounds::kMaxFilterWork) return std::nullopt;
    // With nothing replaced, the document is returned as it came; otherwise the rest after the
    // last replacement is appended to out_.
    if (copied_ == 0) return std::string(svg_);
    return out_.append(svg_.substr(copied_));
  }

 private:
  // Reads the markup opened at `open`; where it ends.
  std::size_t markupAt(std::size_t open) {
    const std::string_view rest = svg_.substr(open);
    if (rest.starts_with("<!--")) return past("-->", open + 4);
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t close = svg_.find("]]>", open + 9);
      const std::size_t end = close == std::string_view::npos ? svg_.size() : close;
      // The bytes of a CDATA section count as text inside <text>, from after "<![CDATA[" up to
      // "]]>" or the end.
      if (inText_ > 0) addText(end - open - 9);
      return past("]]>", open + 9);
    }
    if (rest.starts_with("<?") || rest.starts_with("<!")) return past(">", open + 1);
    if (rest.starts_with("</")) {
      const std::size_t nameEnd = nameEndFrom(open + 2);
      // Only a closing </text> lowers the depth, and never below zero; other end tags are skipped
      // to their '>'.
      if (svg_.substr(open + 2, nameEnd - open - 2) == "text" && inText_ > 0) --inText_;
      return past(">", nameEnd);
    }
    return startTagAt(open);
  }

  std::size_t past(std::string_view mark, std::size_t from) const {
    const std::size_t found = svg_.find(mark, from);
    return found == std::string_view::npos ? svg_.size() : found + mark.size();
  }

  std::size_t nameEndFrom(std::size_t pos) const {
    while (pos < svg_.size() && !svgBoundsNameEnd(svg_[pos])) ++pos;
    return pos;
  }

  std::size_t startTagAt(std::size_t open) {
    ++elements_;
    std::size_t pos = nameEndFrom(open + 1);
    const std::string_view name = svg_.substr(open + 1, pos - open - 1);
    while (pos < svg_.size() && svg_[pos] != '>') {
      if (svgBoundsBlank(svg_[pos]) || svg_[pos] == '/') {
        ++pos;
        continue;
      }
      const std::size_t nameStart = pos;
      // Stepping at least one byte keeps the scan moving where the name is empty, as at a stray
      // '='.
      pos = std::max(pos + 1, nameEndFrom(pos));
      const std::string_view attribute = svg_.substr(nameStart, pos - nameStart);
      while (pos < svg_.size() && svgBoundsBlank(svg_[pos])) ++pos;
      // An attribute with no '=' or with an unquoted value is not weighed, and its bytes are read
      // again as names.
      if (pos >= svg_.size() || svg_[pos] != '=') continue;
      ++pos;
      while (pos < svg_.size() && svgBoundsBlank(svg_[pos])) ++pos;
      if (pos >= svg_.size() || (svg_[pos] != '"' && svg_[pos] != '\'')) continue;
      const std::size_t close = svg_.find(svg_[pos], pos + 1);
      // An unclosed quote ends the scan at the document's end.
      if (close == std::string_view::npos) return svg_.size();
      weigh(name, attribute, pos + 1, close);
      pos = close + 1;
    }
    // A <text> that does not close itself opens a level. Only the outermost one starts textInOne_
    // again, so the text of nested elements counts toward their outer element's.
    if (name == "text" && pos < svg_.size() && svg_[pos - 1] != '/' && inText_++ == 0) textInOne_ = 0;
    return pos + 1;
  }

  // What a filter primitive's attribute adds to the steps each pixel takes (the library's own ways:
  // a step per octave of each channel of turbulence, per cell of a convolution's matrix, per pixel
  // of a morphology's window).
  void weigh(std::string_view element, std::string_view attribute, std::size_t valueStart, std::size_t valueEnd) {
    const std::string_view value = svg_.substr(valueStart, valueEnd - valueStart);
    // numOctaves "40" is rewritten to "10" and adds 4 × 10 = 40 steps; an order of "3" adds 9; a
    // radius of "2 1" adds 5 × 3 = 15.
    if (element == "feTurbulence" && attribute == "numOctaves") {
      const double octaves = svgBoundsPair(value).first;
      if (octaves > PageSvgBounds::kMaxOctaves) replace(valueStart, valueEnd, std::to_string(PageSvgBounds::kMaxOctaves));
      filterSteps_ += 4 * std::min<double>(octaves, PageSvgBounds::kMaxOctaves);
    } else if (element == "feConvolveMatrix" && attribute == "order") {
      const SvgPair order = svgBoundsPair(value);
      filterSteps_ += order.first * order.second;
    } else if (element == "feMorphology" && attribute == "radius") {
      const SvgPair radius = svgBoundsPair(value);
      filterSteps_ += (2 * radius.first + 1) * (2 * radius.second + 1);
    }
  }

  void addText(std::size_t bytes) {
    textBytes_ += bytes;
    textInOne_ += bytes;
  }

  // Copies what lies between the last replacement and `from`, then `with`, and moves copied_ past
  // the value. The scan only moves forward, so `from` is never before copied_.
  void replace(std::size_t from, std::size_t to, const std::string& with) {
    out_.append(svg_.substr(copied_, from - copied_)).append(with);
    copied_ = to;
  }

  std::string_view svg_;
  double pixels_;
  std::string out_;
  std::size_t copied_ = 0;
  std::size_t elements_ = 0;
  std::size_t textBytes_ = 0;
  // In the outermost <text> element open.
  std::size_t textInOne_ = 0;
  // Depth of open <text> elements.
  int inText_ = 0;
  double filterSteps_ = 0;
};

}  // namespace

std::optional<std::string> PageSvgBounds::bounded(const std::string& svg, double pixels) {
  return SvgBoundsScan(svg, pixels).run();
}

}  // namespace pf
