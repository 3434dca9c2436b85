// The file downloader on its own: the process-wide queue keeps going when one transfer fails, a
// record's transfer is queued once (also while it waits to follow a redirect), and a pause stops it
// without reports while keeping its bytes.

#include "app/service/cms/FileDownloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "tests/app/service/cms/DownloadFixture.h"

namespace app {

namespace download_test {
namespace {

// Records each request's last outcome under the "id" in its userInfo; the tests look up the
// downloadId they gave, so the downloader must put it there.
class DownloaderOutcomes : public HttpRequestDelegate, public HttpProgressDelegate {
 public:
  void requestFinished(const HttpRequest::Ptr& request) override { results[idOf(request)] = "finished"; }
  void requestFailed(const HttpRequest::Ptr& request) override { results[idOf(request)] = "failed"; }
  static std::string idOf(const HttpRequest::Ptr& request) {
    return *request->userInfo.get()->at("id").string();
  }
  std::map<std::string, std::string> results;
};

// Holds every redirect until the test follows it.
class HeldRedirects : public DownloaderOutcomes {
 public:
  // Declaring only WillRedirect makes the downloader hand each redirect to request(request,
  // target) instead of following it itself.
  bool implements(Optional operation) const override { return operation == Optional::WillRedirect; }
  using DownloaderOutcomes::request;
  void request(const HttpRequest::Ptr& request, const pf::Url& willRedirectToURL) override {
    held.emplace_back(request, willRedirectToURL);
  }
  void followAll() {
    // Follows each held redirect in the order it arrived.
    for (const auto& [request, target] : held) request->redirectToURL(target);
  }
  std::vector<std::pair<HttpRequest::Ptr, pf::Url>> held;
};

class FileDownloaderTest : public DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    // Every case starts with the plain outcome recorder as the downloader's delegate.
    downloader->setDownloadDelegete(outcomes);
  }
  void TearDown() override {
    // Removes each record's task so no transfer of this case stays in the shared downloader.
    for (const auto& [id, info] : infos) downloader->removeDownloadingTaskWithDownloadInfo(info);
    DownloadFixture::TearDown();
  }

  // Records live in infos so the returned references stay valid; files go in the sandbox home,
  // named by id, with ".part" for the temporary file.
  DownloadInfo& info(const std::string& id, const std::string& path) {
    DownloadInfo& made = infos[id];
    made.downloadId = id;
    made.downloadUrlStr = server.url(path);
    made.savePath = home() + "/" + id;
    made.tempSavePath = home() + "/" + id + ".part";
    return made;
  }
  static std::string home() { return pf::Sandbox::home(); }

  std::shared_ptr<FileDownloader> downloader = FileDownloader::instance();
  std::shared_ptr<DownloaderOutcomes> outcomes = std::make_shared<DownloaderOutcomes>();
  std::map<std::string, DownloadInfo> infos;
};

TEST_F(FileDownloaderTest, OneFailedTransferLeavesTheOthersRunning) {
  // The queue must not cancel its other transfers on one failure, and it runs as many at once as
  // the service allows.
  EXPECT_FALSE(downloader->downloadQueue()->shouldCancelAllRequestsOnFailure);
  EXPECT_EQ(downloader->maxConcurrentOperationCount(), DownloadService::kMaxConcurrentTransfers);
  downloader->startDownloadingResourceWithDownloadInfo(info("a", "/held/a.mp4"), {{"scoId", pf::Value("A")}});
  downloader->startDownloadingResourceWithDownloadInfo(info("b", "/broken/b.mp4"), {});
  ASSERT_TRUE(runUntil([&] { return outcomes->results.contains("b"); }));
  EXPECT_EQ(outcomes->results["b"], "failed");
  gate.open();
  ASSERT_TRUE(runUntil([&] { return outcomes->results.contains("a"); }));
  EXPECT_EQ(outcomes->results["a"], "finished");
  EXPECT_EQ(contentOf(home() + "/a"), videoOf("/v/a.mp4"));
}

TEST_F(FileDownloaderTest, ARecordIsQueuedOnceAndAPauseKeepsItsBytesWithoutReports) {
  DownloadInfo& a = info("a", "/held/a.mp4");
  ASSERT_TRUE(runUntilSettled());
  const std::size_t queuedBefore = transfersQueued();
  downloader->startDownloadingResourceWithDownloadInfo(a, {});
  // The second start of the same record adds nothing to the queue.
  downloader->startDownloadingResourceWithDownloadInfo(a, {});
  EXPECT_TRUE(downloader->isDownloadingResourceWithDownloadInfo(a));
  EXPECT_EQ(transfersQueued(), queuedBefore + 1);
  ASSERT_TRUE(runUntil([&] { return heldHalves == 1; }));
  // The half the server sent reaches the file in the request thread's own time.
  ASSERT_TRUE(runUntil([&] {
    std::error_code missing;
    const auto size = std::filesystem::file_size(*a.tempSavePath, missing);
    return !missing && size > 0;
  }));
  // After the pause the record is no longer downloading, and its partial bytes stay in the
  // temporary file.
  downloader->pauseDownloadingResourceWithDownloadInfo(a);
  EXPECT_FALSE(downloader->isDownloadingResourceWithDownloadInfo(a));
  ASSERT_TRUE(std::filesystem::exists(*a.tempSavePath));
  EXPECT_GT(std::filesystem::file_size(*a.tempSavePath), 0u);
  gate.open();
  ASSERT_TRUE(runUntilSettled());
  // Opening the gate after the pause brings no report, only the one request, and no saved file.
  EXPECT_TRUE(outcomes->results.empty());
  EXPECT_EQ(requestsTo("/held/"), 1u);
  EXPECT_FALSE(std::filesystem::exists(*a.savePath));
}

// Between the answer that redirects and the request to the new address, the transfer is still under
// way: its record started again gets no second transfer writing the same temporary file.
TEST_F(FileDownloaderTest, ARecordStartedAgainWhileItsRedirectWaitsGetsNoSecondTransfer) {
  server.route("/moved/a.mp4", devserver::answers::redirect(302, "/v/a.mp4"));
  auto redirects = std::make_shared<HeldRedirects>();
  downloader->setDownloadDelegete(redirects);
  DownloadInfo& a = info("a", "/moved/a.mp4");
  // The count is a baseline because the queue is shared with earlier cases.
  const std::size_t queuedBefore = downloader->downloadQueue()->operationCount();
  downloader->startDownloadingResourceWithDownloadInfo(a, {});
  ASSERT_TRUE(runUntil([&] { return redirects->held.size() == 1; }));
  EXPECT_TRUE(downloader->isDownloadingResourceWithDownloadInfo(a));
  // Starting again while the redirect is held must see the transfer as still under way.
  downloader->startDownloadingResourceWithDownloadInfo(a, {});
  EXPECT_EQ(downloader->downloadQueue()->operationCount(), queuedBefore + 1);

  redirects->followAll();
  ASSERT_TRUE(runUntil([&] { return redirects->results.contains("a"); }));
  EXPECT_EQ(redirects->results["a"], "finished");
  ASSERT_TRUE(runUntilSettled());
  EXPECT_EQ(requestsTo("/moved/"), 1u);
  EXPECT_EQ(requestsTo("/v/"), 1u);
  // A single held redirect shows that no second transfer reached the moved address.
  EXPECT_EQ(redirects->held.size(), 1u);
  EXPECT_EQ(contentOf(*a.savePath), videoOf("/v/a.mp4"));
  EXPECT_FALSE(std::filesystem::exists(*a.tempSavePath));
}

}  // namespace
}  // namespace download_test

}  // namespace app
