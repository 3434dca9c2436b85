// A 200 KB lecture page (the demo lecture's sections repeated, its sheet in a <style>, its diagram
// given) in a 320x480 phone window at scale 2.
// - Layout and drawing: our web view (bounds pre-pass, the layout engine over our container, the
//   first screen drawn through the headless host) against the layout engine with a bare Cairo and
//   Pango container laying out the same page and drawing the same screen straight into a surface;
//   and, for information, headless Chromium printing the page to a picture (process start included).
// - Scrolling: the web view scrolled 9 points a frame, each frame rendered through the headless host,
//   against drawing the visible part of the laid-out page straight into a bitmap each frame.
// - Hostile pages (nested tables, floats, one paragraph of 8 MB): what the web view's worker does with
//   them (the bounds pre-pass, the document, one layout within the time budget) in time and in peak
//   memory above what the process held before, and whether the bounds cut the page (a 169-byte sheet
//   nesting "&" in "&" nine deep and a 691-byte one whose custom properties double 22 levels deep
//   among them), and pages whose style never ended or matched for minutes (comment openers, custom
//   properties on a cycle, generated content, selectors); and the same
//   pages loaded, shown and drawn at their top and end through the web view: the longest turn of the
//   main loop and the most CPU the main thread spent in one turn.

// - Nested style sheets: a page of 300 components styled by a sheet that nests its rules ("&",
//   selector lists, child and descendant rules, @media inside rules), read, styled and laid out at
//   320 pt, against the same page with the sheet written out plain, rule by rule.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <litehtml/litehtml.h>
#include <pango/pangocairo.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/LoopbackBench.h"
#include "bench/support/RatioReporter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/foundation/VirtualClock.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/WebView.h"
#include "platform/ui/views/Window.h"
#include "platform/web/PageDocument.h"
#include "platform/web/UserAgentSheet.h"
#include "tools/devserver/demo/DemoLecture.h"

namespace {

constexpr double kWidth = 320, kHeight = 480, kScale = 2, kStep = 9;
constexpr char kBaseUrl[] = "http://127.0.0.1/media/cms/lecture/SCO-1.html";
constexpr char kDiagramUrl[] = "http://127.0.0.1/media/cms/lecture/diagram.png";

const std::string& lecturePage() {
  static const std::string page = [] {
    const std::string first = devserver::DemoLecture::firstPage("SCO-1", "读懂三张报表");
    const std::string body = first.substr(first.find("<body>") + 6, first.find("</body>") - first.find("<body>") - 6);
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Lecture</title><style>" +
                       devserver::DemoLecture::styleSheet() + "</style></head><body>";
    while (html.size() < 200 * 1024) html += body;
    return html + "</body></html>";
  }();
  return page;
}

// A 600 KB documentation page: a sheet of a few hundred rules (custom properties, media queries,
// syntax colours), a table of contents of 1,500 links, then sections of prose and code blocks.
const std::string& documentationPage() {
  static const std::string page = [] {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Guide</title><style>"
        ":root{--fg:#222;--accent:#0a58ca;--pad:12px}"
        "body{margin:0;font-family:sans-serif;color:var(--fg);line-height:1.5}"
        ".toc{padding:var(--pad);background:#f6f8fa}.toc a{color:var(--accent);display:block}"
        "pre{background:#f6f8fa;padding:8px;overflow:auto}h2{border-bottom:1px solid #ddd;margin-top:24px}"
        ".content{max-width:800px;margin:0 auto;padding:0 16px}"
        "@media (max-width: 600px){.content{padding:0 8px}}@media (max-width: 900px){.toc{display:block}}";
    for (int i = 0; i < 300; ++i) html += ".hl-" + std::to_string(i) + "{color:#" + std::to_string(100000 + i * 7) + "}";
    for (int i = 0; i < 100; ++i) html += ".doc .section-" + std::to_string(i) + " p code{background:#eee;padding:0 2px}";
    html += "</style></head><body><div class=content><nav class=toc>";
    for (int i = 0; i < 1500; ++i)
      html += "<a href=\"#s" + std::to_string(i) + "\">" + std::to_string(i) + ". Section about topic " + std::to_string(i) + "</a>";
    html += "</nav><div class=doc>";
    for (int i = 0; html.size() < 600 * 1024; ++i) {
      const std::string n = std::to_string(i);
      html += "<div class=section-" + std::to_string(i % 100) + "><h2 id=s" + n + ">Section " + n +
              "</h2><p>This section explains <code>function_" + n +
              "()</code> and how it is used in practice, with some words to wrap over lines.</p><pre><code>";
      for (int j = 0; j < 6; ++j)
        html += "<span class=hl-" + std::to_string((i * 7 + j * 13) % 300) + ">let</span> x" + std::to_string(j) +
                " = compute(" + std::to_string(j) + ", \"text\");\n";
      html += "</code></pre></div>";
    }
    return html + "</div></div></body></html>";
  }();
  return page;
}

std::shared_ptr<const pf::Image> diagram() {
  static const auto image = [] {
    const std::string png = devserver::DemoLecture::diagramPng();
    return pf::Image::withData({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
  }();
  return image;
}

// The web view in a phone window, its picture answered at once (no network in the timing).
struct WebWindow {
  WebWindow() {
    pf::Clock::install(std::make_shared<pf::VirtualClock>());
    pf::RunLoop::setMainThread();
    pf::Screen::configure(pf::Screen::Profile::Phone);
    window = std::make_shared<pf::Window>();
    window->makeKeyAndVisible();
    web = std::make_shared<pf::WebView>(pf::Rect(0, 0, kWidth, kHeight));
    window->addSubview(web);
  }
  ~WebWindow() {
    window.reset();
    pf::Clock::install(nullptr);
  }
  // Until the first screen of the page is shown.
  void showFirstScreen(const std::string& html) {
    web->loadHTMLString(html, kBaseUrl);
    pf::RunLoop::main()->runUntilTrue([this] { return web->page() != nullptr || !web->isLoading(); }, 60);
  }
  void settle() { pf::RunLoop::main()->runUntilTrue([this] { return !web->isLoading(); }, 60); }
  void load() {
    web->loadHTMLString(lecturePage(), kBaseUrl);
    // The page is read and laid out off the main thread.
    pf::RunLoop::main()->runUntilTrue([this] { return !web->isLoading(); }, 60);
  }
  std::shared_ptr<pf::Window> window;
  std::shared_ptr<pf::WebView> web;
};

void BM_WebViewLayoutDraw(benchmark::State& state) {
  WebWindow view;
  pf::HeadlessHost host(view.window);
  for (auto _ : state) {
    view.load();
    benchmark::DoNotOptimize(host.render());
  }
  state.counters["page_height"] = view.web->scrollView()->contentSize().height;
}

// The least a container can do: Pango fonts and widths, text, colour backgrounds, solid borders, discs.
class BareContainer : public litehtml::document_container {
 public:
  BareContainer() : layout_(pango_layout_new(context())) {}
  ~BareContainer() { g_object_unref(layout_); }
  static PangoContext* context() {
    static PangoContext* shared = [] {
      PangoFontMap* map = pango_cairo_font_map_new();
      PangoContext* made = pango_font_map_create_context(map);
      pango_cairo_context_set_resolution(made, 72);
      return made;
    }();
    return shared;
  }
  litehtml::uint_ptr create_font(const char* face, int size, int weight, litehtml::font_style italic, unsigned,
                                 litehtml::font_metrics* fm) override {
    auto* font = pango_font_description_from_string(face);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, PangoWeight(weight));
    if (italic == litehtml::fontStyleItalic) pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    PangoFontMetrics* metrics = pango_context_get_metrics(context(), font, nullptr);
    fm->ascent = pango_font_metrics_get_ascent(metrics) / PANGO_SCALE;
    fm->descent = pango_font_metrics_get_descent(metrics) / PANGO_SCALE;
    fm->height = fm->ascent + fm->descent;
    fm->x_height = fm->ascent / 2;
    pango_font_metrics_unref(metrics);
    return reinterpret_cast<litehtml::uint_ptr>(font);
  }
  void delete_font(litehtml::uint_ptr font) override {
    pango_font_description_free(reinterpret_cast<PangoFontDescription*>(font));
  }
  int text_width(const char* text, litehtml::uint_ptr font) override {
    pango_layout_set_font_description(layout_, reinterpret_cast<PangoFontDescription*>(font));
    pango_layout_set_text(layout_, text, -1);
    int width = 0;
    pango_layout_get_size(layout_, &width, nullptr);
    return width / PANGO_SCALE;
  }
  void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                 const litehtml::position& pos) override {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    pango_layout_set_font_description(layout_, reinterpret_cast<PangoFontDescription*>(font));
    pango_layout_set_text(layout_, text, -1);
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
    cairo_move_to(cr, pos.x, pos.y);
    pango_cairo_show_layout(cr, layout_);
  }
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const char* get_default_font_name() const override { return "sans-serif"; }
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    cairo_arc(cr, marker.pos.x + marker.pos.width / 2.0, marker.pos.y + marker.pos.height / 2.0,
              marker.pos.width / 2.0, 0, 6.3);
    cairo_fill(cr);
  }
  void load_image(const char*, const char*, bool) override {}
  void get_image_size(const char*, const char*, litehtml::size& sz) override {
    sz.width = devserver::DemoLecture::kDiagramWidth;
    sz.height = devserver::DemoLecture::kDiagramHeight;
  }
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!bg.image.empty()) {
      const auto& bitmap = *diagram()->bitmap();
      cairo_surface_t* surface = cairo_image_surface_create_for_data(
          const_cast<unsigned char*>(bitmap.data()), CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(),
          bitmap.stride());
      cairo_set_source_surface(cr, surface, bg.position_x, bg.position_y);
      cairo_paint(cr);
      cairo_surface_destroy(surface);
      return;
    }
    if (bg.color.alpha == 0) return;
    cairo_set_source_rgba(cr, bg.color.red / 255.0, bg.color.green / 255.0, bg.color.blue / 255.0, 1);
    cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
    cairo_fill(cr);
  }
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool) override {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    cairo_set_source_rgb(cr, b.top.color.red / 255.0, b.top.color.green / 255.0, b.top.color.blue / 255.0);
    if (b.top.width) cairo_rectangle(cr, p.x, p.y, p.width, b.top.width);
    if (b.bottom.width) cairo_rectangle(cr, p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width);
    if (b.left.width) cairo_rectangle(cr, p.x, p.y, b.left.width, p.height);
    if (b.right.width) cairo_rectangle(cr, p.right() - b.right.width, p.y, b.right.width, p.height);
    cairo_fill(cr);
  }
  void set_caption(const char*) override {}
  void set_base_url(const char*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
  void set_cursor(const char*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override { client = {0, 0, int(kWidth), int(kHeight)}; }
  std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = int(kWidth);
    media.height = media.device_height = int(kHeight);
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "zh";
    culture = "zh-CN";
  }

 private:
  PangoLayout* layout_;
};

void BM_BareLayoutDraw(benchmark::State& state) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
  for (auto _ : state) {
    BareContainer container;
    litehtml::context context;
    context.load_master_stylesheet(pf::userAgentSheet().c_str());
    auto document = litehtml::document::createFromUTF8(lecturePage().c_str(), &container, &context);
    document->render(int(kWidth));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    const litehtml::position clip(0, 0, int(kWidth), int(kHeight));
    document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}

// From the load to the first screen of the 600 KB page drawn; the rest of the page, made after,
// is waited for outside the timing.
void BM_WebViewFirstScreenLarge(benchmark::State& state) {
  WebWindow view;
  pf::HeadlessHost host(view.window);
  for (auto _ : state) {
    view.showFirstScreen(documentationPage());
    benchmark::DoNotOptimize(host.render());
    state.PauseTiming();
    view.settle();
    state.ResumeTiming();
  }
  state.counters["page_height"] = view.web->scrollView()->contentSize().height;
}

// The whole 600 KB page read, styled, laid out and its first screen drawn, for information.
void BM_WebViewWholeLarge(benchmark::State& state) {
  WebWindow view;
  pf::HeadlessHost host(view.window);
  for (auto _ : state) {
    view.showFirstScreen(documentationPage());
    view.settle();
    benchmark::DoNotOptimize(host.render());
  }
}

// The layout engine alone reading and laying out the 600 KB page over the bare container.
void BM_BareParseLayoutLarge(benchmark::State& state) {
  for (auto _ : state) {
    BareContainer container;
    litehtml::context context;
    context.load_master_stylesheet(pf::userAgentSheet().c_str());
    auto document = litehtml::document::createFromUTF8(documentationPage().c_str(), &container, &context);
    document->render(int(kWidth));
    benchmark::DoNotOptimize(document->height());
  }
}

void BM_ChromiumScreenshot(benchmark::State& state) {
  const bench::PrivateFolder scratch("marlune-web-page-bench");
  const std::filesystem::path& folder = scratch.path();
  std::ofstream(folder / "lecture.html") << lecturePage();
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync --hide-scrollbars "
      "--user-data-dir=" + (folder / "profile").string() + " --window-size=320,480 --force-device-scale-factor=2 "
      "--screenshot=" + (folder / "shot.png").string() + " file://" + (folder / "lecture.html").string() +
      " >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("no chromium");
  }
}

void BM_WebViewScrollFrame(benchmark::State& state) {
  WebWindow view;
  view.load();
  pf::HeadlessHost host(view.window);
  const double end = view.web->scrollView()->contentSize().height - kHeight;
  double y = 0;
  for (auto _ : state) {
    y = y + kStep > end ? 0 : y + kStep;
    view.web->scrollView()->setContentOffset({0, y});
    benchmark::DoNotOptimize(host.render());
  }
}

void BM_DirectVisibleDraw(benchmark::State& state) {
  pf::PageDocument page(pf::PageSource::read(lecturePage()), kBaseUrl);
  page.layOut(int(kWidth), int(kHeight));
  for (const auto& url : page.takeWantedPictures()) page.setPicture(url, diagram());
  page.layOut(int(kWidth), int(kHeight));
  auto bitmap = pf::Bitmap::create(int(kWidth * kScale), int(kHeight * kScale));
  const double end = page.size().height - kHeight;
  double y = 0;
  for (auto _ : state) {
    y = y + kStep > end ? 0 : y + kStep;
    pf::GraphicsContext context(bitmap, kScale);
    context.setFillColor(pf::Color::white());
    context.fillRect(pf::Rect(0, 0, kWidth, kHeight));
    context.translate(0, -y);
    page.draw(context, pf::Rect(0, y, kWidth, kHeight));
    benchmark::DoNotOptimize(bitmap->data());
  }
}

std::string hostileTables(int levels) {
  std::string html;
  for (int i = 0; i < levels; ++i) html += "<table><tr><td>level " + std::to_string(i);
  for (int i = 0; i < levels; ++i) html += "</td></tr></table>";
  return html;
}

std::string hostileFloats(int count) {
  std::string html;
  for (int i = 0; i < count; ++i)
    html += "<div style='float:left;width:" + std::to_string(20 + i % 37) + "px;height:" +
            std::to_string(10 + i % 23) + "px'>" + std::to_string(i) + "</div>";
  return html;
}

std::string hostileParagraph() {
  std::string html = "<p>";
  while (html.size() + 16 < pf::WebView::kMaxPageBytes) html += "lorem ipsum ";
  return html + "</p>";
}

// The 169-byte page: "&" doubled at every level, nine levels deep.
std::string hostileNesting() {
  std::string css = "p{";
  for (int i = 1; i < 9; ++i) css += "&&&&&&&&{";
  css += "color:red" + std::string(9, '}');
  std::string html = "<style>" + css + "</style><p>Nine levels of ampersands, each eight of the last</p>";
  while (html.size() < 169) html += ".";
  return html;
}

// The 691-byte page: custom properties each naming the one before twice, 22 levels deep.
std::string hostileVariables() {
  std::string css = ":root{--v0:red;";
  for (int i = 1; i <= 22; ++i)
    css += " --v" + std::to_string(i) + ":var(--v" + std::to_string(i - 1) + ") var(--v" + std::to_string(i - 1) + ");";
  std::string html = "<style>" + css + "}p{font-family:var(--v22)}</style><p>Variables</p>";
  while (html.size() < 691) html += ".";
  return html;
}

std::string hostileParagraphs(int count) {
  std::string html;
  for (int i = 0; i < count; ++i) html += "<p>Lesson " + std::to_string(i) + "</p>";
  return html;
}

// A 74-byte page whose sheet is an escaped slash and a star.
std::string hostileCommentOpener() {
  return "<html><head><style>\\/*</style></head><body><p>Lesson one</p></body></html>";
}

// Custom properties naming each other through the fallbacks of two shorthands.
std::string hostileVariableCycle() {
  return "<style>p{margin: var(--a, var(--b)); padding: var(--b, var(--a))}</style><p>Lesson one</p>";
}

// Generated content: a string doubled 15 times over 64 paragraphs, or 100 KB written out over 128.
std::string hostileGeneratedDoubling() {
  std::string css = ":root{--v0:\"ab cd \";";
  for (int i = 1; i <= 15; ++i)
    css += "--v" + std::to_string(i) + ":var(--v" + std::to_string(i - 1) + ") var(--v" + std::to_string(i - 1) + ");";
  return "<style>" + css + "} p::before{content:var(--v15)}</style>" + hostileParagraphs(64);
}

std::string hostileGeneratedString() {
  std::string content;
  while (content.size() < 100'000) content += "word ";
  return "<style>p::before{content:\"" + content + "\"}</style>" + hostileParagraphs(128);
}

// Selectors matched in exponential time: descendants over 64-deep nesting, a chain of siblings over
// 5,000 paragraphs, 300 sibling rules after nth-child over 3,000, 300 substring rules over 500 long
// attributes.
std::string hostileDescendants() {
  std::string html = "<style>.nothere div div div div div div{color:red}</style><p>Lesson one</p>";
  for (int i = 0; i < 63; ++i) html += "<div>";
  return html + "deep";
}

std::string hostileSiblings() {
  return "<style>h1~p~p~p~p{color:red}</style>" + hostileParagraphs(5000);
}

std::string hostileNthSiblings() {
  std::string css;
  for (int rule = 0; rule < 300; ++rule)
    css += "p:nth-child(" + std::to_string(rule % 7 + 2) + "n+" + std::to_string(rule) + ") ~ p{margin-left:" +
           std::to_string(rule % 5) + "px}";
  return "<style>" + css + "</style>" + hostileParagraphs(3000);
}

std::string hostileSubstrings() {
  std::string css, attribute, html;
  for (int rule = 0; rule < 300; ++rule) css += "[data-x*=\"needle" + std::to_string(rule) + "\"]{color:red}";
  while (attribute.size() < 15'000) attribute += "haystack ";
  for (int i = 0; i < 500; ++i) html += "<p data-x=\"" + attribute + "\">Lesson " + std::to_string(i) + "</p>";
  return "<style>" + css + "</style>" + html;
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long peakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

const std::string& hostilePage(int index) {
  static const std::vector<std::string> pages = {hostileTables(17), hostileTables(18), hostileTables(20),
                                                 hostileFloats(1000), hostileFloats(2000), hostileFloats(4000),
                                                 hostileParagraph(), hostileNesting(), hostileVariables(),
                                                 hostileCommentOpener(), hostileVariableCycle(),
                                                 hostileGeneratedDoubling(), hostileGeneratedString(),
                                                 hostileDescendants(), hostileSiblings(), hostileNthSiblings(),
                                                 hostileSubstrings()};
  return pages.at(static_cast<std::size_t>(index));
}

void BM_HostilePage(benchmark::State& state) {
  const std::string& html = hostilePage(static_cast<int>(state.range(0)));
  long peak = 0;
  bool cut = false;
  double cpu = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = peakKilobytes();
    const double started = threadCpuSeconds();
    pf::PageDocument page(pf::PageSource::read(html), kBaseUrl);
    page.layOut(int(kWidth), int(kHeight));
    cpu = threadCpuSeconds() - started;
    cut = page.cutShort();
    peak = std::max(peak, peakKilobytes() - before);
  }
  state.counters["cpu_s"] = cpu;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
  state.counters["cut"] = cut;
}

// A page of components, its sheet nested or written out plain.
std::string componentsPage(bool nested) {
  std::string css, body;
  for (int i = 0; i < 300; ++i) {
    const std::string c = ".c" + std::to_string(i);
    if (nested) {
      css += c + " { padding: 4px; & .title { font-weight: bold } &.wide, &:first-child { width: 90% } > p { margin: 0 }"
                 " .body { line-height: 1.4; & a, & code { color: #036 } } @media (max-width: 600px) { padding: 2px } }\n";
    } else {
      css += c + " { padding: 4px } " + c + " .title { font-weight: bold } " + c + ".wide, " + c +
             ":first-child { width: 90% } " + c + " > p { margin: 0 } " + c + " .body { line-height: 1.4 } " + c +
             " .body a, " + c + " .body code { color: #036 } @media (max-width: 600px) { " + c +
             " { padding: 2px } }\n";
    }
    body += "<div class='c" + std::to_string(i) + (i % 3 ? "'" : " wide'") + "><h3 class=title>Unit " +
            std::to_string(i) + "</h3><p>Summary of the unit</p><div class=body>Read <a href='#'>the notes</a> and "
            "<code>run()</code></div></div>";
  }
  return "<!DOCTYPE html><html><head><style>" + css + "</style></head><body>" + body + "</body></html>";
}

void layOutComponents(benchmark::State& state, bool nested) {
  const std::string html = componentsPage(nested);
  for (auto _ : state) {
    pf::PageDocument page(pf::PageSource::read(html), kBaseUrl);
    page.layOut(int(kWidth), int(kHeight));
    benchmark::DoNotOptimize(page.size());
  }
  state.counters["page_bytes"] = static_cast<double>(html.size());
}

void BM_NestedSheetPage(benchmark::State& state) {
  layOutComponents(state, true);
}

void BM_PlainSheetPage(benchmark::State& state) {
  layOutComponents(state, false);
}

// Every hostile page through the web view, as a learner meets it: the main thread only hands work
// over and draws the bands it is shown.
void BM_HostilePagesMainThread(benchmark::State& state) {
  WebWindow view;
  pf::HeadlessHost host(view.window);
  pf::TurnMonitor::setEnabled(true);
  pf::TurnMonitor::Tally turns;
  for (auto _ : state) {
    for (int index = 0; index < 7; ++index) {
      view.web->loadHTMLString(hostilePage(index), kBaseUrl);
      pf::RunLoop::main()->runUntilTrue([&] { return !view.web->isLoading(); }, 60);
      const auto& scroll = view.web->scrollView();
      for (double y : {0.0, std::max(0.0, scroll->contentSize().height - kHeight)}) {
        pf::TurnMonitor::Turn turn("render");
        scroll->setContentOffset({0, y});
        host.render();
      }
    }
  }
  state.counters["longest_turn_ms"] = turns.figures().longest * 1000;
  state.counters["most_main_cpu_ms"] = turns.figures().longestCpu * 1000;
}

BENCHMARK(BM_WebViewLayoutDraw)->Apply(bench::configure);
BENCHMARK(BM_BareLayoutDraw)->Apply(bench::configure);
BENCHMARK(BM_WebViewFirstScreenLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3)
    ->ComputeStatistics("min", bench::fastest);
BENCHMARK(BM_WebViewWholeLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(2)
    ->ComputeStatistics("min", bench::fastest);
BENCHMARK(BM_BareParseLayoutLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(3)
    ->ComputeStatistics("min", bench::fastest);
BENCHMARK(BM_ChromiumScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3)
    ->ComputeStatistics("min", bench::fastest);
BENCHMARK(BM_WebViewScrollFrame)->Apply(bench::configure);
BENCHMARK(BM_DirectVisibleDraw)->Apply(bench::configure);
BENCHMARK(BM_NestedSheetPage)->Apply(bench::configure);
BENCHMARK(BM_PlainSheetPage)->Apply(bench::configure);
// 17, 18 and 20 levels of tables; 1,000, 2,000 and 4,000 floats; the 8 MB paragraph; "&" nine deep;
// variables doubling 22 levels deep; a sheet that is an escaped slash and a star; custom properties on a
// cycle; generated content doubled or written out; descendants, siblings, nth-child siblings and
// substrings matched in exponential time.
BENCHMARK(BM_HostilePage)->DenseRange(0, 16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_HostilePagesMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("web page");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("200 KB lecture laid out and its first screen drawn at 320 pt, scale 2",
                      "BM_WebViewLayoutDraw", "bare litehtml+Cairo", "BM_BareLayoutDraw");
  reporter.printRatio("the same page against headless Chromium printing it to a picture (process included)",
                      "BM_WebViewLayoutDraw", "chromium --screenshot", "BM_ChromiumScreenshot");
  reporter.printRatio("600 KB documentation page, load to first screen drawn at 320 pt, scale 2",
                      "BM_WebViewFirstScreenLarge", "bare litehtml parse and layout", "BM_BareParseLayoutLarge");
  reporter.printRatio("the same page whole, for information", "BM_WebViewWholeLarge",
                      "bare litehtml parse and layout", "BM_BareParseLayoutLarge");
  reporter.printRatio("200 KB lecture scrolled 9 points a frame", "BM_WebViewScrollFrame",
                      "visible part drawn directly", "BM_DirectVisibleDraw");
  reporter.printRatio("300 components styled by a nested sheet, read and laid out at 320 pt", "BM_NestedSheetPage",
                      "the sheet written out plain", "BM_PlainSheetPage");
  benchmark::Shutdown();
  return 0;
}
