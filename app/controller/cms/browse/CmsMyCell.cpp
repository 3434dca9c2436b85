/*
 * Fills the shared course lines, then the progress label and completed mark from `studyRate`.
 */
#include "app/controller/cms/browse/CmsMyCell.h"

#include "app/model/cms/CourseViewInfo.h"
#include "core/util/NumberString.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void CmsMyCell::fillWithCourse(const CourseViewInfo& course) {
  CmsCourseCell::fillWithCourse(course);
  // Two decimals and a percent sign: a rate of 45.5 reads "45.50%".
  if (auto label = scheduleLabel.lock()) label->setText(StringWithFloat(course.studyRate, 2) + "%");
  // Strictly above 99: exactly 99 keeps the mark hidden, 99.5 shows it.
  if (auto mark = completeImgView.lock()) mark->setHidden(!(course.studyRate > kCompletedAbove));
}

}  // namespace app
