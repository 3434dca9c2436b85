// Why a download failed, as its box and its row say it: from the transfer's own error, made as the
// engine makes it, or by a real transfer against a loopback server.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/service/cms/DownloadReports.h"
#include "core/http/HttpFileError.h"
#include "core/http/HttpRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace app {

namespace download_failure_cause_test {

using Failure = DownloadInfo::Failure;

// Faults caught: a full disk quota (EDQUOT) told as a file the system refused ("文件写入失败"), so the
// learner is not told to free space; a refusal told as a full disk.
TEST(DownloadFailureCause, AFileTheSystemCouldNotWriteSaysWhy) {
  const struct {
    const char* name;
    int cause;
    Failure said;
  } cases[] = {
      {"no space left", ENOSPC, Failure::kNoSpace},
      {"the disk quota used up", EDQUOT, Failure::kNoSpace},
      {"no permission", EACCES, Failure::kWriteFailed},
      {"a read-only file system", EROFS, Failure::kWriteFailed},
      {"an input/output error", EIO, Failure::kWriteFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = HttpRequest::requestWithURL(pf::Url::parse("http://127.0.0.1/unit.mp4"));
    request->error.set(HttpFileError::make("Failed to write to file at path '/x'",
                                           std::error_code(c.cause, std::generic_category())));
    EXPECT_EQ(DownloadReports::failureOf(*request), c.said);
  }
}

// Faults caught: a server whose answer to a resumed download does not continue the partial file (its
// range starts elsewhere) told as the disk's fault ("文件写入失败"), sending the learner to his disk
// for the server's doing.
TEST(DownloadFailureCause, AnAnswerWhoseRangeDoesNotContinueThePartialFileIsTheServers) {
  pf::RunLoop::setMainThread();
  devserver::DevServer server;
  ASSERT_TRUE(server.start());
  const std::string content(100, 'v');
  // Asked for bytes=10-, it answers the whole file as a range from the start.
  server.route("/unit.mp4", [content](devserver::Exchange& exchange) {
    exchange.respond(206, content, {{"Content-Range", "bytes 0-99/100"}});
  });
  pf_test::TemporaryFolder folder;
  const std::string partial = folder.file("unit.mp4.download");
  std::ofstream(partial) << content.substr(0, 10);
  auto request = HttpRequest::requestWithURL(pf::Url::parse(server.url("/unit.mp4")));
  request->downloadDestinationPath.set(folder.file("unit.mp4"));
  request->temporaryFileDownloadPath.set(partial);
  request->allowResumeForFileDownloads = true;
  request->startSynchronous();
  ASSERT_TRUE(request->error.get()) << "the answer was taken";
  EXPECT_EQ(DownloadReports::failureOf(*request), Failure::kServerError);
  EXPECT_EQ(std::filesystem::file_size(partial), 10u) << "the partial file as it was";
  server.stop();
}

}  // namespace download_failure_cause_test

}  // namespace app
