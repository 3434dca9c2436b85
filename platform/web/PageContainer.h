#pragma once
// Internal to platform/web: the layout engine's document container on Cairo and Pango. It gives the
// engine fonts (the platform's families, the system CJK family behind every list) and text widths,
// draws text with its decoration, list markers, backgrounds, borders with radii and pictures under
// the engine's clips, answers style sheets from those fetched for the page and pictures from those
// that have arrived. Not for public headers. One thread at a time; it measures with a Pango context
// of its own, so it may move from one thread to another.

#include <litehtml/litehtml.h>
#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Rect.h"
#include "platform/text/GObjectRef.h"
#include "platform/text/PangoSupport.h"
#include "platform/web/PageSource.h"

namespace pf {

class Image;
class PageLayoutBudget;

class PageContainer : public litehtml::document_container {
 public:
  enum class PictureState { Wanted, Loaded, Failed };
  struct Picture {
    PictureState state = PictureState::Wanted;
    std::shared_ptr<const Image> image;
    // The size, in CSS pixels, of an inline picture not drawn (past the page's budget): its box
    // keeps it, a box that takes its container's width keeps its proportions.
    Size undrawnSize;
    // False for a picture whose size is only its proportions (an SVG file naming no width or height).
    bool ownSize = true;
  };

  PageContainer(std::string baseUrl, const PageLimits& limits);
  ~PageContainer();
  PageContainer(const PageContainer&) = delete;
  PageContainer& operator=(const PageContainer&) = delete;

  // The address a reference resolves to against the page (or against `base`); "" when it does not.
  std::string resolve(const std::string& reference, const std::string& base = {}) const;
  // Whether the page may fetch the address: http and https, and files only for a page from a file.
  bool mayFetch(const std::string& url) const;

  void setStyleSheets(std::map<std::string, std::string> sheets) { styleSheets_ = std::move(sheets); }
  // A document is read from the page again: its sheets are answered again.
  void startReading() { stylesAnswered_.clear(); }
  std::map<std::string, Picture>& pictures() { return pictures_; }
  const Picture* pictureFor(const char* src, const char* baseurl) const;
  void setViewport(int width, int height) { viewportWidth_ = width, viewportHeight_ = height; }
  // The next clip the engine sets cuts nothing across: the box scrolls sideways in browsers, where
  // the reader can scroll it; here the page does (PageBoundedElements). Reset once that box is drawn.
  void setNextClipOnlyDown(bool onlyDown) { nextClipOnlyDown_ = onlyDown; }
  // The element whose overflow the next clip is (PageBoundedElements): a box placed against the
  // screen, or against a positioned box outside a clipping one, is not clipped by it.
  void setNextClipOwner(const litehtml::element* owner) { nextClipOwner_ = owner; }
  struct Clip {
    litehtml::position box;
    litehtml::border_radiuses radius;
    bool validX;
    bool validY;
    const litehtml::element* owner = nullptr;
  };
  // While a fixed or absolutely placed box is drawn, only the clips of its containing block and the
  // boxes around that apply; the clips before are given back after.
  [[nodiscard]] std::vector<Clip> keepOnlyClipsOver(const litehtml::element& placed);
  void restoreClips(std::vector<Clip> clips) { clips_ = std::move(clips); }
  // The elements made from here on lay out within it (PageBoundedElements); it outlives them.
  void setLayoutBudget(PageLayoutBudget* budget) { layoutBudget_ = budget; }

  // Drawing as text would fill: for the picture elements' alternative text.
  void drawPlainText(cairo_t* cr, const std::string& text, litehtml::uint_ptr font, litehtml::web_color color,
                     const litehtml::position& pos);

  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                 litehtml::font_style italic, unsigned int decoration,
                                 litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr font) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
  void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                  const std::function<void(const litehtml::tchar_t*)>& on_space) override;

 private:
  struct Font;

  void applyClips(cairo_t* cr) const;
  void drawPicture(cairo_t* cr, const Image& image, const litehtml::background_paint& bg);

  const std::string pageUrl_;
  std::string baseUrl_;
  const PageLimits limits_;
  std::vector<std::unique_ptr<Font>> fonts_;
  TakenPangoContext pango_;
  GObjectRef<PangoLayout> layout_;
  std::unordered_map<std::string, int> widths_;
  std::map<std::string, std::string> styleSheets_;
  std::set<std::string> stylesAnswered_;
  std::map<std::string, Picture> pictures_;
  std::vector<Clip> clips_;
  bool nextClipOnlyDown_ = false;
  const litehtml::element* nextClipOwner_ = nullptr;
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
  PageLayoutBudget* layoutBudget_ = nullptr;
};

}  // namespace pf
