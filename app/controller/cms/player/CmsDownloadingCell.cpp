/*
 * Fills one download-manager row from a ScoDownloadInfo record. It looks up the record's course
 * and unit through the DownloadService singleton, loads the course cover through the web image
 * cache with a bundled placeholder, writes the size in megabytes, and maps the integer state to a
 * label and an icon. States 4 and 5 are failures: the prompt line shows the cause from
 * CmsDownloadFailureNotice in red, and state 5 also empties the bar. The editing and selection
 * setters add the check mark's visibility and picture on top of DownloadCell's own handling.
 */
#include "app/controller/cms/player/CmsDownloadingCell.h"

#include "app/controller/cms/CmsDownloadFailureNotice.h"

#include "app/model/cms/CourseInfo.h"
#include "app/model/cms/CourseSco.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cms/DownloadService.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressView.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

// Looks a bundled picture up by name at the main screen's scale, so every picture in the row
// matches the display density.
std::shared_ptr<pf::Image> cmsDownloadingPicture(const char* name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

void CmsDownloadingCell::fillWithRecord(const ScoDownloadInfo& record) {
  auto service = DownloadService::instance();
  auto course = service->courseInfoWithCourseId(record.courseId);
  auto unit = service->scoInfoWithScoId(record.scoId);
  // When the service no longer knows the course or unit, the label is set to empty text rather
  // than left holding whatever it showed before.
  if (auto label = courseNameLabel.lock()) label->setText(course ? course->courseTitle.value_or("") : "");
  if (auto label = scoNameLabel.lock()) label->setText(unit ? unit->scoName.value_or("") : "");
  if (auto picture = courseImgView.lock()) {
    // A course with no cover path, or a path that does not parse as a URL, yields nullopt and
    // takes the placeholder branch.
    const auto url = course && course->coverPath ? pf::Url::parse(*course->coverPath) : std::nullopt;
    if (url) {
      ImageViewWebCache::setImageWithURL(picture, url, cmsDownloadingPicture("CMS_MAIN_book_bg.png"));
    } else {
      // Any load still running is cancelled before the placeholder is set, so a late image from an
      // earlier URL cannot replace it.
      ImageViewWebCache::cancelCurrentImageLoad(*picture);
      picture->setImage(cmsDownloadingPicture("CMS_MAIN_book_bg.png"));
    }
  }
  if (auto bar = downloadProgressBar.lock()) bar->setProgress(record.progress);
  if (auto label = downloadPromptLabel.lock()) {
    // A total size of 0 means the size is not known yet, so the waiting text shows. Otherwise
    // bytes are divided by 1048576 (2^20) and shown with one decimal: 5242880 of 10485760 bytes
    // reads 5.0M/10.0M.
    label->setText(record.totalSize == 0 ? std::string("等待下载中...")
                                         : pf::format("下载进度%0.1fM/%0.1fM",
                                                      static_cast<float>(record.downloadedSize) / 1048576.0f,
                                                      static_cast<float>(record.totalSize) / 1048576.0f));
  }
  // The state label and icon are written first; the failure branch below then replaces the label
  // text with the failed-state wording.
  setDownloadState(record.downloadState);
  auto prompt = downloadPromptLabel.lock();
  if (record.downloadState == 4 || record.downloadState == 5) {
    if (prompt) {
      prompt->setText(std::string(CmsDownloadFailureNotice::causeOf(record)));
      prompt->setTextColor(pf::Color::red());
    }
    // A failure is neither paused nor done; the server's error page for a missing file is no part of it.
    if (auto label = downloadStateLabel.lock()) label->setText(std::string(CmsDownloadFailureNotice::kFailedState));
    // Only state 5 drops the bar to 0; state 4 keeps the progress it had reached.
    if (auto bar = downloadProgressBar.lock(); bar && record.downloadState == 5) bar->setProgress(0);
  } else if (prompt) {
    // The colour is set on every fill, because the failure branch turns the prompt red: black once
    // the size is known, light gray while waiting.
    prompt->setTextColor(record.totalSize != 0 ? pf::Color::black() : pf::Color::lightGray());
  }
}

void CmsDownloadingCell::setDownloadState(int state) {
  auto picture = downloadStatusImageView.lock();
  auto label = downloadStateLabel.lock();
  // The waiting picture goes in before the switch, so any state other than 0, 1, 2, 4 or 5 shows
  // it and leaves the label text untouched.
  if (picture) picture->setImage(cmsDownloadingPicture("CMS_DOWN_state_wait.png"));
  const char* text = nullptr;
  const char* image = nullptr;
  switch (state) {
    case 0:
      text = "下载中";
      image = "CMS_DOWN_state_active.png";
      break;
    case 1:
      text = "已暂停";
      image = "CMS_DOWN_state_pause.png";
      break;
    case 2:
      text = "等待中";
      image = "CMS_DOWN_state_wait.png";
      break;
    // Both failure states share the interrupted wording and the pause icon.
    case 4:
    case 5:
      text = "网络请求中断";
      image = "CMS_DOWN_state_pause.png";
      break;
    default:
      return;
  }
  if (label) label->setText(std::string(text));
  if (picture) picture->setImage(cmsDownloadingPicture(image));
}

void CmsDownloadingCell::setIsOnEditing(bool editing) {
  // The content view is handed to DownloadCell before its own editing step runs.
  subViewNeedsMove = courseContentView;
  // The check mark shows only while the list is being edited.
  if (auto check = checkSymbol.lock()) check->setHidden(!editing);
  DownloadCell::setIsOnEditing(editing);
}

void CmsDownloadingCell::setHasBeenSelected(bool selected) {
  DownloadCell::setHasBeenSelected(selected);
  // The check picture follows the selection after the base class has recorded it.
  if (auto check = checkSymbol.lock())
    check->setImage(cmsDownloadingPicture(selected ? "CMS_UDWN_dwnCheck.png" : "CMS_UDWN_dwnUnCheck.png"));
}

}  // namespace app
