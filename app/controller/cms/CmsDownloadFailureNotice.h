#pragma once

#include "app/Namespace.h"
// The message a failed download leaves, shown by whichever download screen observes the service: the
// unit's name and why ("网络请求中断"; "视频信息不存在" when the server has no file; "无法连接服务器！"
// when, the link up, no server took the connection), for a moment on the screen's window. The rows
// keep the failure too; this tells the learner when it happens.
//
// Main thread only.

#include <optional>
#include <string>

#include "core/http/HttpRequest.h"

namespace pf {
class ViewController;
}

namespace app {

class CmsDownloadFailureNotice {
 public:
  static constexpr char kFailedState[] = "下载失败";
  static constexpr char kNoServer[] = "无法连接服务器！";

  // "“<unit>”下载失败：<cause>", read from the unit's download record and the failed transfer (may be
  // none).
  static std::string messageFor(const std::optional<std::string>& scoId,
                                const HttpRequest::Ptr& transfer = nullptr);
  static void show(pf::ViewController& screen, const std::optional<std::string>& scoId,
                   const HttpRequest::Ptr& transfer);

 private:
  static bool reachedNoServer(const HttpRequest::Ptr& transfer);
};

}  // namespace app
