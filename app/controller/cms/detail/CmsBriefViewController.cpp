/*
 * Drives the brief tab's table of two rows: the course information row and the description row.
 * setCourseViewInfo reads the description through the course service off the main thread. Each
 * answer passes answerIsNewest, which drops any answer from an older read, then goes into brief
 * before the table reloads. briefRowHeight sizes the description row from that text and the screen
 * size.
 */
#include "app/controller/cms/detail/CmsBriefViewController.h"

#include "app/controller/cms/detail/CmsBaseInfoCell.h"
#include "app/controller/cms/detail/CmsBriefCell.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/service/cms/CourseService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"

#include <limits>

namespace app {

namespace {

bool cmsBriefIsTablet() { return pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad; }

// Counts the pieces the separator cuts the text into, i.e. matches plus one: "a/brb/brc" gives 3,
// and text without a match gives 1. The search resumes after each match, so matches never overlap.
long cmsBriefPieces(const std::string& text, const std::string& separator) {
  long pieces = 1;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + separator.size()))
    ++pieces;
  return pieces;
}

}  // namespace

CmsBriefViewController::CmsBriefViewController() = default;
CmsBriefViewController::~CmsBriefViewController() = default;

// Each hand-over reads the description again; only the newest read's answer is kept, whichever comes last.
void CmsBriefViewController::setCourseViewInfo(std::shared_ptr<CourseViewInfo> info) {
  // The base class stores the course first; without a service or a course no read starts.
  CmsDetailBaseViewController::setCourseViewInfo(info);
  if (!courseServer || !info) return;
  // Reads are numbered from 1 in start order, and each start adds one to the pending count.
  const int read = ++readsStarted_;
  ++pendingReads_;
  pf::WorkHop<CmsBriefViewController>(sharedAs<CmsBriefViewController>())
      .run([service = courseServer, courseId = info->id] { return service->courseBriefOfCourse(courseId); },
           [read](CmsBriefViewController& tab, const std::optional<std::string>& text) {
             // Example: reads 1 and 2 start and 1 answers last; readsStarted_ is 2 by then, so
             // read 1's text is dropped. Each answer, success or failure, lowers the pending count
             // in answerIsNewest.
             if (!tab.answerIsNewest(read)) return;
             tab.brief = text;
             tab.tableView()->reloadData();
           },
           [read, service = courseServer](CmsBriefViewController& tab, const pf::HopFailure& failure) {
             // Only the newest read's failure is reported, through the service it was read with.
             if (tab.answerIsNewest(read)) tellFailure(*service, failure);
           });
}

bool CmsBriefViewController::answerIsNewest(int read) {
  --pendingReads_;
  return read == readsStarted_;
}

double CmsBriefViewController::briefRowHeight(const std::optional<std::string>& description) {
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  const double widthScale = screen.width() / 320;
  const double heightScale = screen.height() / 480;
  // With no description the row fills the screen below the status bar, the 49- and 44-point bars
  // and the information row, whose height matches the row-0 height below.
  if (!description || description->empty()) {
    const double top = pf::Application::kStatusBarHeight + 49 + 44;
    return screen.height() - top - (cmsBriefIsTablet() ? 112 * heightScale : 112);
  }
  // Each "/br" and each "\r\n" adds a line: one "/br" and two "\r\n" give 2 + 3 - 2 = 3 lines,
  // which add 42 points on a 320-point-wide screen.
  const long lines = cmsBriefPieces(*description, "/br") + cmsBriefPieces(*description, "\r\n") - 2;
  // The text is measured in a font scaled by screen width, at the view's width with unbounded
  // height.
  const double height =
      pf::StringDrawing::sizeOfText(*description, *pf::Font::systemFont(14 * widthScale),
                                    {view()->bounds().width(), std::numeric_limits<double>::infinity()},
                                    pf::LineBreakMode::wordWrap)
          .height;
  return height + 20 * heightScale + static_cast<double>(lines) * 14 * widthScale;
}

// The table always has two rows.
long CmsBriefViewController::numberOfRowsInSection(pf::TableView&, long) { return 2; }

std::shared_ptr<pf::TableViewCell> CmsBriefViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                const pf::IndexPath& indexPath) {
  // Row 0 is the information row, filled with the brief tab's formats; any other row shows the
  // description.
  if (indexPath.row == 0) {
    auto cell = ViewUtil::cell<CmsBaseInfoCell>(tableView);
    if (cell && courseViewInfo()) cell->fillWithCourse(*courseViewInfo(), CmsBaseInfoCell::kBriefFormats);
    return cell;
  }
  auto cell = ViewUtil::cell<CmsBriefCell>(tableView);
  if (cell) cell->setBrief(brief);
  return cell;
}

std::optional<double> CmsBriefViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  // The information row is 112 points, on a tablet scaled by screen height over 480: a
  // 1024-point-high screen gives about 238.9.
  if (indexPath.row == 0) return cmsBriefIsTablet() ? 112 * pf::Screen::mainScreen().bounds().height() / 480 : 112;
  return briefRowHeight(brief);
}

}  // namespace app
