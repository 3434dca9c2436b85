/*
 * Fills a download-manager course row from a course download record and drives its check mark in
 * edit mode. setIsOnEditing shows the mark and slides the content view through the base class, and
 * setHasBeenSelected swaps the mark's picture.
 */
#include "app/controller/cms/player/CmsCosDownloadedCell.h"

#include "app/model/cms/CourseDownloadInfo.h"
#include "app/model/cms/CourseInfo.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

std::shared_ptr<pf::Image> cmsCosDownloadedPicture(const char* name) {
  // Loads a bundled picture at the main screen's scale.
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

void CmsCosDownloadedCell::fillWithCourse(const CourseDownloadInfo& download) {
  const auto& course = download.courseInfo;
  if (auto picture = courseImg.lock()) {
    // No course, no cover path, or a path that does not parse as a URL all fall back to the
    // placeholder book picture.
    const auto url = course && course->coverPath ? pf::Url::parse(*course->coverPath) : std::nullopt;
    if (url) {
      ImageViewWebCache::setImageWithURL(picture, url, cmsCosDownloadedPicture("CMS_MAIN_book_bg.png"));
    } else {
      // The load is cancelled before the placeholder is set, so a reused row's earlier request is
      // not left running for it.
      ImageViewWebCache::cancelCurrentImageLoad(*picture);
      picture->setImage(cmsCosDownloadedPicture("CMS_MAIN_book_bg.png"));
    }
  }
  if (auto label = courseTitleLabel.lock()) label->setText(course ? course->courseTitle.value_or("") : "");
  // downloadChapterCount goes in as a whole number: 3 shows 已下载：3章.
  if (auto label = scoDownloadedNumLabel.lock()) label->setText(pf::format("已下载：%d章", download.downloadChapterCount));
}

void CmsCosDownloadedCell::setIsOnEditing(bool editing) {
  // The base class's slide is pointed at the content view on every call, because the base does
  // nothing while subViewNeedsMove is empty.
  subViewNeedsMove = courseContentView;
  if (auto check = checkSymbol.lock()) check->setHidden(!editing);
  DownloadCell::setIsOnEditing(editing);
}

void CmsCosDownloadedCell::setHasBeenSelected(bool selected) {
  DownloadCell::setHasBeenSelected(selected);
  if (auto check = checkSymbol.lock())
    check->setImage(cmsCosDownloadedPicture(selected ? "CMS_UDWN_dwnCheck.png" : "CMS_UDWN_dwnUnCheck.png"));
}

}  // namespace app
