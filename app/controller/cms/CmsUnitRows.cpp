/*
 * Maps the course detail table's rows: row 0 is the course information cell and row n is unit n−1
 * of the course's list, so a course with 3 units has 4 rows and no course has none. Heights are
 * fixed per row kind and scaled on a tablet.
 */
#include "app/controller/cms/CmsUnitRows.h"

#include "app/controller/cms/detail/CmsBaseInfoCell.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"

namespace app {

long CmsUnitRows::numberOfRows(const CourseViewInfo* course) {
  return course ? static_cast<long>(course->scoInfoList.size()) + 1 : 0;
}

std::shared_ptr<ScoViewInfo> CmsUnitRows::unitAtRow(const CourseViewInfo* course, long row) {
  // Rows 1 through the unit count are valid; row 0, negative rows, rows past the end and a missing
  // course give null.
  if (!course || row < 1 || static_cast<size_t>(row) > course->scoInfoList.size()) return nullptr;
  return course->scoInfoList[static_cast<size_t>(row - 1)];
}

std::shared_ptr<pf::TableViewCell> CmsUnitRows::infoCell(pf::TableView& tableView, const CourseViewInfo* course) {
  auto cell = ViewUtil::cell<CmsBaseInfoCell>(tableView);
  if (cell && course) cell->fillWithCourse(*course, CmsBaseInfoCell::kStudyFormats);
  return cell;
}

double CmsUnitRows::heightOfRow(long row) {
  const bool tablet = pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad;
  // On a tablet heights grow with screen height over 480: a 1024-point-high screen scales by about
  // 2.13, so a unit row is 128 points.
  const double scale = tablet ? pf::Screen::mainScreen().bounds().height() / 480 : 1;
  return (row == 0 ? 112 : 60) * scale;
}

}  // namespace app
