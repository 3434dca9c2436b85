#pragma once

#include "app/Namespace.h"
// The message a failed download leaves, shown by whichever download screen observes the service: the
// unit's name and why ("网络请求中断"; "视频信息不存在" when the server has no file; "无法连接服务器！"
// when, the link up, no server took the connection; "服务器响应错误！" for another error status or an
// answer that does not go on from the partial file;
// "存储空间不足" when the disk had no room for the file and "文件写入失败" when it refused it
// otherwise), for a moment on the screen's window. The rows of the download manager say the same why.
//
// Main thread only.

#include <optional>
#include <string>

#include "app/model/cms/ScoDownloadInfo.h"
#include "core/http/HttpRequest.h"

namespace pf {
class ViewController;
}

namespace app {

class CmsDownloadFailureNotice {
 public:
  static constexpr char kFailedState[] = "下载失败";
  static constexpr char kNoServer[] = "无法连接服务器！";
  static constexpr char kServerError[] = "服务器响应错误！";
  static constexpr char kInterrupted[] = "网络请求中断";
  static constexpr char kNotFound[] = "视频信息不存在";
  static constexpr char kNoSpace[] = "存储空间不足";
  static constexpr char kWriteFailed[] = "文件写入失败";

  // Why the record's download failed, in the words both screens use.
  static const char* causeOf(const ScoDownloadInfo& record);

  // "“<unit>”下载失败：<cause>", read from the unit's download record and the failed transfer (may be
  // none).
  static std::string messageFor(const std::optional<std::string>& scoId,
                                const HttpRequest::Ptr& transfer = nullptr);
  static void show(pf::ViewController& screen, const std::optional<std::string>& scoId,
                   const HttpRequest::Ptr& transfer);

 private:
  static const char* causeOf(DownloadInfo::Failure failure);
};

}  // namespace app
