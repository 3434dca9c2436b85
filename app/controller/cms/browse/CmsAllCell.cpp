/*
 * Dresses the star meter and fills a catalogue row's rating on top of the shared course lines.
 */
#include "app/controller/cms/browse/CmsAllCell.h"

#include "app/components/meter/BasicShapes.h"
#include "app/components/meter/ShapeMeterView.h"
#include "app/model/cms/CourseViewInfo.h"
#include "core/util/NumberString.h"
#include "platform/ui/application/Appearance.h"
#include "platform/ui/views/Label.h"

namespace app {

void CmsAllCell::commonInit() {
  pf::Appearance::of<ShapeMeterView>().set(&ShapeMeterView::setTrackTintColor,
                                           std::optional<pf::Color>(pf::Color::lightGray()));
  auto stars = starView.lock();
  // Without a connected star view nothing else is dressed.
  if (!stars) return;
  stars->setMeterType(2);
  // The star shape is drawn from the view's bounds as they are at this call.
  stars->setShape(BasicShapes::stars(kStarCount, stars->bounds()).cgPath());
  stars->setProgressTintColor(pf::Color::fromRgba(1.0, 199.0 / 255, 87.0 / 255, 1.0));
}

void CmsAllCell::fillWithCourse(const CourseViewInfo& course) {
  CmsCourseCell::fillWithCourse(course);
  // Progress is the average over five: an average of 4.2 fills 0.84 of the stars, and the label
  // shows it with one decimal as 4.2.
  if (auto stars = starView.lock()) stars->setProgress(course.avgPoint / kStarCount);
  if (auto label = scoreLabel.lock()) label->setText(StringWithFloat(course.avgPoint, 1));
}

}  // namespace app
