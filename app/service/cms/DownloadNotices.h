#pragma once
// Tells what happened to the learner's downloads: the observer (a download screen) hears every event on
// the main thread, and the learner hears that a unit's download finished or failed through the desktop's
// notifications when the window is not in front to show it (as the phone tells of work done in the
// background). Main queue only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Namespace.h"
#include "app/service/cms/DownloadDelegate.h"

namespace app {

class DownloadNotices {
 public:
  static constexpr char kFinishedSummary[] = "下载完成";
  static constexpr char kFailedSummary[] = "下载失败";
  static constexpr char kFinishedBody[] = "《%@》已下载完成，可以离线学习了";
  static constexpr char kFailedBody[] = "《%@》下载失败，请在下载管理中重新下载";
  // Told for a unit the catalogue names nowhere.
  static constexpr char kUnnamedUnit[] = "课程章节";

  using Message = std::function<void(DownloadDelegate&)>;

  // Answers whether the desktop was told (not while the window is in front, nor without a bus).
  static bool tell(bool finished, const std::string& name);

  std::weak_ptr<DownloadDelegate> observer() const { return observer_; }
  void setObserver(std::weak_ptr<DownloadDelegate> observer) { observer_ = std::move(observer); }
  // Hands the message to the observer still there: now on the main thread, posted to it elsewhere.
  void notify(Message message) const;
  // The observer hears of the finish; the desktop, of the unit's name.
  void tellFinished(const HttpRequest::Ptr& request, const DownloadDelegate::Unit& scoId,
                    const std::string& name) const;
  void tellFailed(const HttpRequest::Ptr& request, const DownloadDelegate::Unit& scoId,
                  const std::string& name) const;

 private:
  std::weak_ptr<DownloadDelegate> observer_;
};

}  // namespace app
