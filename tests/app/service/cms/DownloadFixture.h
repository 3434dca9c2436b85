#pragma once
// The download service on a device under test: the application launched in its sandbox, a signed-in
// learner, the test thread as main thread, and a loopback server with the stand-in's demo videos and
// its faults:
//   /v/<name>        the video, ranges answered (Range: bytes=N-)
//   /held/<name>     the same, but a first answer stops after half the video until the gate opens
//   /missing/<name>  404;  /error/<name> 500 with an error page
//   /broken/<name>   the whole length announced, 1000 bytes sent, then a reset
//   /norange/<name>  the whole video with 200, whatever the Range says
//   captions (.vtt, .srt) beside any of these: 404
// Each path serves its own bytes (the name picks the video's length), so files never match by luck.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/model/AppClasses.h"
#include "app/model/cms/CourseSco.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/DownloadService.h"
#include "app/service/cms/FileDownloader.h"
#include "core/util/FileTool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/AlertView.h"
#include "tests/app/support/AppSandbox.h"
#include "tests/support/HeldAnswer.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace app {

namespace download_test {

// What the observer heard, in order, and whether every call came on the main thread.
class Observer : public DownloadDelegate {
 public:
  void downloadRefreshDownloadedProgress() override {
    check();
    ++progressReports;
  }
  void downloadFinishedRequest(const HttpRequest::Ptr&, const Unit& scoId) override {
    add("finished", scoId);
  }
  void downloadStartedRequest(const HttpRequest::Ptr&, const Unit& scoId) override { add("started", scoId); }
  void downloadPausedRequest(const HttpRequest::Ptr&, const Unit& scoId) override { add("paused", scoId); }
  void downloadWaitRequest(const HttpRequest::Ptr&, const Unit& scoId) override { add("wait", scoId); }
  void downloadFailedRequest(const HttpRequest::Ptr&, const Unit& scoId, const pf::ErrorPtr&) override {
    add("failed", scoId);
  }
  void downloadHasBeenRemovedRequest(const HttpRequest::Ptr&, const Unit& scoId, int,
                                     const pf::ErrorPtr&) override {
    add("removed", scoId);
  }

  // The events of one kind, by unit ("-" for none).
  std::vector<std::string> of(const std::string& kind) const {
    std::vector<std::string> found;
    for (const auto& event : events) {
      if (event.starts_with(kind + " ")) found.push_back(event.substr(kind.size() + 1));
    }
    return found;
  }
  std::size_t count(const std::string& event) const {
    return std::count(events.begin(), events.end(), event);
  }

  std::vector<std::string> events;
  int progressReports = 0;
  std::atomic<bool> offMainThread{false};

 private:
  void check() {
    if (!pf::RunLoop::isMainThread()) offMainThread = true;
  }
  void add(const std::string& kind, const Unit& scoId) {
    check();
    events.push_back(kind + " " + scoId.value_or("-"));
  }
};

class DownloadFixture : public AppSandbox {
 protected:
  void SetUp() override {
    AppSandbox::SetUp();
    pf::RunLoop::setMainThread();
    pf::RunLoop::main()->clear();
    ASSERT_EQ(launch(), InitService::DatabaseStart::Created);
    registerAppClasses();
    pf::AlertView::resetVisibleAlerts();
    signIn("U1");
    routeServer();
    ASSERT_TRUE(server.start());
    service = DownloadService::instance();
    service->setDownloadDelegete(observer);
  }
  void TearDown() override {
    gate.open();
    DownloadService::unload();
    service.reset();
    server.stop();
    pf::AlertView::resetVisibleAlerts();
    pf::RunLoop::main()->clear();
    AppSandbox::TearDown();
  }

  static void signIn(const std::string& userId) {
    auto user = std::make_shared<User>();
    user->userId = userId;
    CommonService().updateCurrentUser(user);
  }

  // The bytes the server sends for a path: 300 to 500 KB of a pattern, the size following from the name
  // (downloads are compared byte for byte, never played). Only what follows the fault prefix counts:
  // "/held/a.mp4" ends as "/v/a.mp4" would.
  static std::string videoOf(const std::string& path) {
    const std::string name = path.substr(path.find('/', 1));
    std::string bytes(2048 * (150 + std::hash<std::string>{}(name) % 100), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    return bytes;
  }

  // The captions a finished unit looks for beside its file: none, answered at once. The video's bytes
  // in their place would be fetched whole and thrown away, seconds of work after each finish.
  static devserver::Handler withoutCaptions(devserver::Handler video) {
    return [video = std::move(video)](devserver::Exchange& e) {
      const std::string& path = e.request().path;
      if (path.ends_with(".vtt") || path.ends_with(".srt")) return e.respond(404, "");
      video(e);
    };
  }

  void routeServer() {
    server.route("/v/*", withoutCaptions([](devserver::Exchange& e) {
                   devserver::answers::ranged(videoOf(e.request().path))(e);
                 }));
    server.route("/held/*", withoutCaptions([this](devserver::Exchange& e) {
                   const std::string video = videoOf(e.request().path);
                   if (e.request().header("Range")) return devserver::answers::ranged(video)(e);
                   e.sendHead(200, {{"Content-Length", std::to_string(video.size())}});
                   e.write(std::string_view(video).substr(0, video.size() / 2));
                   ++heldHalves;
                   gate.hold().wait();
                   e.write(std::string_view(video).substr(video.size() / 2));
                 }));
    server.route("/missing/*", devserver::answers::text(404, "no such file\n"));
    server.route("/error/*",
                 devserver::answers::text(500, "<html>server busy</html>", {{"Content-Type", "text/html"}}));
    server.route("/broken/*", withoutCaptions([](devserver::Exchange& e) {
                   devserver::answers::resetMidBody(videoOf(e.request().path), 1000)(e);
                 }));
    server.route("/norange/*", withoutCaptions([](devserver::Exchange& e) {
                   e.respond(200, videoOf(e.request().path));
                 }));
  }

  std::shared_ptr<CourseSco> unit(const std::string& scoId, const std::string& path,
                                  const std::string& courseId = "C1") {
    auto sco = std::make_shared<CourseSco>();
    sco->scoId = scoId;
    sco->courseId = courseId;
    sco->scoName = "unit " + scoId;
    sco->videoUrl = server.url(path);
    return sco;
  }

  // Looks again every 50 ms too: what a case waits for (a file on disk, the server's thread) need not post
  // anything to the main loop, and on a loaded machine the last post may come before it.
  static bool runUntil(const std::function<bool()>& done, double seconds = 60) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pf::RunLoop::main()->runUntilTrue(done, 0.05))
      if (std::chrono::steady_clock::now() > giveUp) return false;
    return true;
  }
  // Handles what has been posted to the main loop so far (and what that posts in turn), without waiting.
  static void runPosted() {
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::Result::Handled) {
    }
  }
  // Runs the main loop until no work is under way anywhere (transfers, dispatched blocks, the request
  // thread, the record writer) and nothing is left posted to it: what that work was to do or report has
  // then been done, so a thing that has not happened by now does not happen. Work on other threads posts
  // to the main loop before it counts as ended, so the posts are handled after the count reached nought.
  // Only the server's threads are not counted: a held answer keeps its transfer, and so this, waiting.
  [[nodiscard]] static bool runUntilSettled(double seconds = 60) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      const double left = std::chrono::duration<double>(giveUp - std::chrono::steady_clock::now()).count();
      if (!runUntil([] { return pf::RunLoop::pendingWorkCount() == 0; }, left)) return false;
    } while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::Result::Handled);
    return true;
  }
  // The transfers the process-wide download queue holds, and of them those it has started.
  static std::size_t transfersQueued() { return FileDownloader::instance()->downloadQueue()->operationCount(); }
  static std::size_t transfersRunning() {
    return FileDownloader::instance()->downloadQueue()->runningOperationCount();
  }

  int stateOf(const std::string& scoId) {
    const auto record = service->sdiWithScoId(scoId);
    return record ? record->downloadState : -1;
  }
  bool finished(const std::string& scoId) { return stateOf(scoId) == DownloadInfo::kFinished; }
  // The stored state of the learner's row, -1 without one.
  int storedState(const std::string& scoId, const std::string& userId = "U1") {
    const pf::Value state = VelkDBHelper::instance()->queryForSingleResult(
        101, "select download_state from sco_download_info where sco_id = ? and user_id = ?",
        {scoId, userId});
    return state.isNil() ? -1 : state.intValue();
  }
  int rowCount(const std::string& scoId) {
    return VelkDBHelper::instance()
        ->queryForSingleResult(101, "select count(*) from sco_download_info where sco_id = ?", {scoId})
        .intValue();
  }
  // Transfers of units: the captions a finished unit looks for beside its file are not counted.
  std::size_t requestsTo(const std::string& prefix) const {
    std::size_t count = 0;
    for (const auto& r : server.requests())
      count += r.path.starts_with(prefix) && !r.path.ends_with(".vtt") && !r.path.ends_with(".srt");
    return count;
  }
  std::vector<std::string> rangesSentTo(const std::string& path) const {
    std::vector<std::string> ranges;
    for (const auto& r : server.requests()) {
      if (r.path == path) ranges.push_back(r.header("Range").value_or("(none)"));
    }
    return ranges;
  }
  static std::string contentOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static bool exists(const std::optional<std::string>& file) {
    return file && std::filesystem::exists(*file);
  }

  devserver::DevServer server;
  // Holds the answers of /held/ until the test lets them go (TearDown at the latest).
  pf_test::HeldAnswer gate;
  std::atomic<int> heldHalves{0};
  std::shared_ptr<DownloadService> service;
  std::shared_ptr<Observer> observer = std::make_shared<Observer>();
};

}  // namespace download_test

}  // namespace app
