#pragma once

#include "app/Namespace.h"
// Tells the learner through the desktop's notifications that a unit's download finished or failed,
// when the window is not in front to show it (as the phone tells of work done in the background).
// Main thread only.

#include <string>

namespace app {

class DownloadNotices {
 public:
  static constexpr char kFinishedSummary[] = "下载完成";
  static constexpr char kFailedSummary[] = "下载失败";
  static constexpr char kFinishedBody[] = "《%@》已下载完成，可以离线学习了";
  static constexpr char kFailedBody[] = "《%@》下载失败，请在下载管理中重新下载";

  // Answers whether the desktop was told (not while the window is in front, nor without a bus).
  static bool tell(bool finished, const std::string& name);
};

}  // namespace app
