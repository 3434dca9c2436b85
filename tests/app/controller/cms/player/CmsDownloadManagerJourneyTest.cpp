// Journeys through the download manager and the course download tab against the demo stand-in's
// videos: starting, pausing and resuming on Wi-Fi, offline and on a cellular link, a unit the server
// does not have, finished units moving to the downloaded courses, deleting them in edit mode, and the
// tab's selection prompt for a course not yet selected; and what finished transfers cost the manager
// with many records.

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>

#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/controller/cms/CmsDownloadFailureNotice.h"
#include "app/controller/cms/detail/CmsCourseUnSelectedPromptView.h"
#include "app/controller/cms/detail/CmsDetailViewClasses.h"
#include "app/controller/cms/detail/CmsStudySelCosCell.h"
#include "app/controller/cms/player/CmsDetailDownloadCell.h"
#include "app/controller/cms/player/CmsDownloadCourseViewController.h"
#include "app/controller/cms/player/CmsDownloadDeleteBar.h"
#include "app/controller/cms/player/CmsDownloadSwitchBar.h"
#include "app/controller/cms/player/CmsDownloadViewCotnroller.h"
#include "app/controller/cms/player/CmsDownloadingCell.h"
#include "app/controller/cms/player/CmsScoDownloadedCell.h"
#include "app/model/cmn/SelectedObject.h"
#include "app/model/cms/CourseDownloadInfo.h"
#include "app/model/cms/CourseInfo.h"
#include "app/model/cms/CourseSco.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CoursePlayerService.h"
#include "core/db/VelkDBHelper.h"
#include "core/http/HttpRequest.h"
#include "core/open/ServerReach.h"
#include "core/open/ServiceManager.h"
#include "core/util/CommonUtil.h"
#include "core/util/FileTool.h"
#include "platform/net/ReachabilityFlags.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/ProgressView.h"
#include "tests/app/controller/cms/player/CmsPlayerJourneyTest.h"
#include "tests/app/support/DownloadManagerTabs.h"
#include "tests/app/support/RefusingPort.h"
#include "tests/app/support/SqliteStatementCounter.h"
#include "tools/devserver/Answers.h"

namespace app {

namespace cms_download_manager_journey_test {

// The folder of the units' partial files as the kernel answers writes there, for as long as this
// lives: a small filesystem of its own that a unit soon fills (mounted where the test may mount), or a
// folder of the kernel's that takes no files.
class PartialsFolder {
 public:
  PartialsFolder(std::string folder, bool full) : folder_(std::move(folder)) {
    if (full) {
      mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") == 0;
      if (!mounted_) problem_ = std::string("no small filesystem to fill: ") + std::strerror(errno);
      return;
    }
    std::error_code failed;
    std::filesystem::remove_all(folder_, failed);
    if (!failed) std::filesystem::create_directory_symlink("/proc/self/fdinfo", folder_, failed);
    linked_ = !failed;
    if (failed) problem_ = "no folder that takes no files: " + failed.message();
  }
  ~PartialsFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (linked_) std::filesystem::remove(folder_, ignored);
    std::filesystem::create_directories(folder_, ignored);
  }
  PartialsFolder(const PartialsFolder&) = delete;
  PartialsFolder& operator=(const PartialsFolder&) = delete;
  bool ready() const { return mounted_ || linked_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  bool linked_ = false;
  std::string problem_;
};

class CmsDownloadManagerJourneyTest : public CmsPlayerJourneyTest {
 protected:
  void SetUp() override {
    CmsPlayerJourneyTest::SetUp();
    if (HasFatalFailure()) return;
    registerCmsDetailViewClasses();
    registerCmsPlayerViewClasses();
  }

  std::shared_ptr<CmsDownloadCourseViewController> openManager() {
    const auto shown = DownloadManagerTabs::show(*window);
    tabs = shown.tabs;
    runFor(0.5);
    return shown.manager;
  }
  // The unit's video address answers nothing until the stand-in stops, so its download stays unfinished
  // however slowly the machine runs the case.
  void holdVideo(ScoViewInfo& unit) {
    const std::string path = "/held/" + unit.scoId.value_or("") + ".mp4";
    server->route(path, devserver::answers::stall(600));
    unit.videoUrl = server->url(path);
  }
  void setCellular() {
    reachability->setFlags(pf::kReachabilityFlagsReachable | pf::kReachabilityFlagsIsWWAN);
  }
  static std::shared_ptr<ScoDownloadInfo> record(const std::string& scoId) {
    return DownloadService::instance()->sdiWithScoId(scoId);
  }
  std::shared_ptr<pf::TableView> table(CmsDownloadCourseViewController& manager) {
    return manager.downloadContentView.lock();
  }
  // Taps the row as a finger does. A tap that starts a held unit waits for what it was to do instead of
  // for time: the held transfer's open socket keeps the virtual clock from moving.
  void tapRow(pf::TableView& list, long row, const std::function<bool()>& done = nullptr) {
    JourneyDriver::tapRow(list, row, pf::TableView::ScrollPosition::None);
    if (done) {
      EXPECT_TRUE(waitFor(done)) << "the tap never did what it was to do";
      return;
    }
    runFor(0.3);
  }
  long rowOfUnit(CmsDownloadCourseViewController& manager, const std::string& scoId) {
    for (size_t i = 0; i < manager.editableItems->size(); ++i) {
      auto value = std::dynamic_pointer_cast<ScoDownloadInfo>(manager.editableItems->at(i)->value.object());
      if (value && value->scoId == scoId) return static_cast<long>(i);
    }
    return -1;
  }
  // The "下载中(n)" text of the switch bar.
  static std::string downloadingText(CmsDownloadCourseViewController& manager) {
    return manager.downloadSwitchBar->downloadingLabel.lock()->text().value_or("");
  }

  std::string lastAlert() const { return alerts.empty() ? std::string() : alerts.back(); }

  // Paused records of units MANY-0 to MANY-(count-1) in course CRS-001 (its units stored, so that it
  // counts as a downloaded course), loaded by the service.
  static void seedPausedRecords(int count) {
    ASSERT_TRUE(courseNamed("CRS-001"));
    for (int i = 0; i < count; ++i) {
      auto paused = std::make_shared<ScoDownloadInfo>();
      paused->userId = kLearnerId;
      paused->scoId = "MANY-" + std::to_string(i);
      paused->courseId = "CRS-001";
      paused->downloadId = paused->scoId;
      paused->downloadState = DownloadInfo::kPaused;
      ASSERT_TRUE(VelkDBHelper::instance()->saveOrUpdateObject(paused));
    }
    DownloadService::instance()->getDownloadInfos();
  }
  // The service hears the unit's transfer end with success, as the file downloader reports it, with
  // nobody observing: the test hands the manager the report itself.
  static void finishUnobserved(const std::string& scoId) {
    auto service = DownloadService::instance();
    const auto observer = service->downloadDelegete();
    service->setDownloadDelegete({});
    auto request = HttpRequest::requestWithURL(pf::Url::parse("http://127.0.0.1/" + scoId + ".mp4"));
    request->userInfo.set(pf::Dictionary{{"scoId", pf::Value(scoId)}});
    request->responseStatusCode = 200;
    service->requestFinished(request);
    service->setDownloadDelegete(observer);
  }
  // Statements the manager runs for finished reports of the units, until the next turn is over.
  long statementsForFinishes(CmsDownloadCourseViewController& manager,
                             const std::vector<std::string>& scoIds) {
    for (const auto& scoId : scoIds) finishUnobserved(scoId);
    SqliteStatementCounter counter;
    for (const auto& scoId : scoIds) manager.downloadFinishedRequest(nullptr, scoId);
    runFor(0.05);
    return SqliteStatementCounter::statements;
  }

  std::shared_ptr<pf::TabBarController> tabs;
};

// Where the server is when the learner acts, an offline sign-in behind him.
enum class ServerWas { NoLink, Refusing, Back };

// Catches: after an offline sign-in, with the link up and the server back, a download started in the
// course's tab or resumed in the manager refused as "无网络连接" with nothing tried; a server still
// out of reach told as a network that is down; a transfer the server answered leaving the app offline;
// and a tap without a link that reaches the server anyway.
TEST_F(CmsDownloadManagerJourneyTest, AfterAnOfflineSignInADownloadTriesTheServerOnceTheLinkWorks) {
  const struct {
    const char* name;
    bool resume;
    ServerWas server;
    const char* scoId;
  } cases[] = {
      {"start, no link", false, ServerWas::NoLink, "SCO-001-02"},
      {"start, server refusing", false, ServerWas::Refusing, "SCO-001-03"},
      {"start, server back", false, ServerWas::Back, "SCO-001-05"},
      {"resume, no link", true, ServerWas::NoLink, "SCO-004-01"},
      {"resume, server refusing", true, ServerWas::Refusing, "SCO-004-02"},
      {"resume, server back", true, ServerWas::Back, "SCO-004-G1"},
  };
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  const auto pointAt = [](const std::string& host) {
    ServiceConfiguration configuration = *ServiceManager::configuration();
    configuration.baseUrl = host;
    ServiceManager::initConfiguration(configuration);
  };
  const auto courseOf = [](const std::string& scoId) {
    return courseNamed(scoId.substr(4, 3) == "001" ? "CRS-001" : "CRS-004");
  };
  auto service = DownloadService::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto course = courseOf(c.scoId);
    ASSERT_TRUE(course && course->selected);
    auto unit = unitOf(*course, c.scoId);
    ASSERT_TRUE(unit);
    const auto asked = std::make_shared<std::atomic<int>>(0);
    const std::string path = std::string("/counted/") + c.scoId + ".mp4";
    server->route(path, [asked, file = devserver::answers::ranged(std::string(64 * 1024, 'v'))](
                            devserver::Exchange& exchange) {
      ++*asked;
      file(exchange);
    });
    unit->videoUrl = c.server == ServerWas::Refusing ? "http://" + refusing.host() + path : server->url(path);
    if (c.resume) {
      auto paused = service->scoDownloadInfoWithScoInfoReference(unit);
      ASSERT_TRUE(paused && paused->downloadUrlStr);
      paused->downloadState = DownloadInfo::kPaused;
      ASSERT_TRUE(VelkDBHelper::instance()->saveOrUpdateObject(paused));
      service->getDownloadInfos();
    }

    ServerReach::markOutOfReach();
    pointAt(c.server == ServerWas::Refusing ? refusing.host() : server->host());
    setOnline(c.server != ServerWas::NoLink);
    const size_t alertsBefore = alerts.size();
    std::shared_ptr<pf::ViewController> screen;
    if (c.resume) {
      auto manager = openManager();
      screen = manager;
      const long row = rowOfUnit(*manager, c.scoId);
      ASSERT_GE(row, 0);
      tapRow(*table(*manager), row);
    } else {
      root = std::make_shared<pf::NavigationController>(std::make_shared<BaseViewController>());
      window->setRootViewController(root);
      auto tab = std::make_shared<CmsDownloadViewCotnroller>();
      tab->setCourseViewInfo(course);
      root->pushViewController(tab, false);
      runFor(0.3);
      screen = tab;
      tab->startDownloadSco(unit);
    }
    const std::string noServer = "“" + unit->scoName.value_or("") + "”" +
                                 CmsDownloadFailureNotice::kFailedState + "：" +
                                 CmsDownloadFailureNotice::kNoServer;
    const auto shows = [&](const std::string& text) {
      const auto shown = boxes();
      return std::find(shown.begin(), shown.end(), text) != shown.end();
    };
    std::vector<std::string> asks(alerts.begin() + static_cast<long>(alertsBefore), alerts.end());
    switch (c.server) {
      case ServerWas::NoLink:
        runFor(0.5);
        asks.assign(alerts.begin() + static_cast<long>(alertsBefore), alerts.end());
        EXPECT_EQ(asks, std::vector<std::string>{CmsDownloadViewCotnroller::kOffline});
        EXPECT_EQ(*asked, 0) << "no link, no transfer";
        EXPECT_TRUE(ServerReach::outOfReach());
        break;
      case ServerWas::Refusing:
        EXPECT_TRUE(waitFor([&] { return shows(noServer); }))
            << "the failure did not say the server was out of reach";
        asks.assign(alerts.begin() + static_cast<long>(alertsBefore), alerts.end());
        EXPECT_TRUE(asks.empty()) << "the link works: " << (asks.empty() ? "" : asks.front());
        EXPECT_TRUE(ServerReach::outOfReach()) << "nobody answered";
        break;
      case ServerWas::Back:
        EXPECT_TRUE(waitFor([&] { return *asked > 0 && !ServerReach::outOfReach(); }))
            << "the transfer never reached the server, or its answer left the app offline";
        asks.assign(alerts.begin() + static_cast<long>(alertsBefore), alerts.end());
        EXPECT_TRUE(asks.empty()) << "the link works: " << (asks.empty() ? "" : asks.front());
        EXPECT_TRUE(CommonUtil::isOnline());
        EXPECT_FALSE(shows(noServer));
        break;
    }
    service->pauseDownloadingSco(std::string(c.scoId));
    runFor(0.3);
    pointAt(server->host());
    setOnline(true);
    ServerReach::markAnswered();
  }
}

// Catches: a failed download told one way by its box and another by its row in the manager (the box
// "无法连接服务器！", the row "网络请求中断"), an error status (a refusal of the learner's rights
// among them) told as a cut connection, and an error page's body counted as the unit's progress (a
// full bar over "0 bytes" written).
TEST_F(CmsDownloadManagerJourneyTest, AFailedDownloadReadsTheSameInItsBoxAndInItsRow) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  using namespace devserver::answers;
  server->route("/cut.mp4", resetMidBody(std::string(64 * 1024, 'v'), 1024, {{"Content-Type", "video/mp4"}}));
  // Error pages as long as a unit's first bytes, so that counted they would fill the bar.
  const std::string page(8 * 1024, 'e');
  server->route("/down.mp4", text(500, page));
  server->route("/none.mp4", text(404, page));
  server->route("/signed-out.mp4", text(401, page));
  server->route("/forbidden.mp4", text(403, page));
  server->route("/whole.mp4", text(200, std::string(64 * 1024, 'v')));
  using Notice = CmsDownloadFailureNotice;
  // The bar of a unit nothing of which was written is empty; a cut one's shows what came before.
  enum class Bar { empty, asReceived };
  // The folder of partial files as the kernel answers writes there: full, or taking no files.
  enum class Disk { fine, full, refuses };
  const struct {
    const char* name;
    const char* scoId;
    std::string url;
    const char* cause;
    Bar bar;
    Disk disk = Disk::fine;
  } cases[] = {
      {"refused", "SCO-001-02", "http://" + refusing.host() + "/v.mp4", Notice::kNoServer, Bar::empty},
      {"cut", "SCO-001-03", server->url("/cut.mp4"), Notice::kInterrupted, Bar::asReceived},
      {"500", "SCO-001-04", server->url("/down.mp4"), Notice::kServerError, Bar::empty},
      {"404", "SCO-001-05", server->url("/none.mp4"), Notice::kNotFound, Bar::empty},
      {"401", "SCO-004-02", server->url("/signed-out.mp4"), Notice::kServerError, Bar::empty},
      {"403", "SCO-004-G1", server->url("/forbidden.mp4"), Notice::kServerError, Bar::empty},
      {"disk full", "SCO-004-NOPAGE", server->url("/whole.mp4"), Notice::kNoSpace, Bar::asReceived, Disk::full},
      {"file refused", "SCO-004-01", server->url("/whole.mp4"), Notice::kWriteFailed, Bar::empty, Disk::refuses},
  };
  auto service = DownloadService::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The unit's course: "SCO-001-04" is of "CRS-001".
    auto course = courseNamed("CRS-" + std::string(c.scoId).substr(4, 3));
    ASSERT_TRUE(course);
    auto unit = unitOf(*course, c.scoId);
    ASSERT_TRUE(unit);
    unit->videoUrl = c.url;
    std::optional<PartialsFolder> partials;
    if (c.disk != Disk::fine) {
      partials.emplace(FileTool::getDownloadTmpDir(), c.disk == Disk::full);
      if (!partials->ready()) {
        std::cout << "[ row skipped ] " << c.name << ": " << partials->problem() << "\n";
        continue;
      }
    }
    service->startDownloadingSco(unit);
    const std::string told = "“" + unit->scoName.value_or("") + "”" + Notice::kFailedState + "：" + c.cause;
    std::vector<std::string> boxesShown;
    EXPECT_TRUE(waitFor([&] {
      boxesShown = boxes();
      return std::find(boxesShown.begin(), boxesShown.end(), told) != boxesShown.end();
    })) << "the box never said " << told << "; it said " << testing::PrintToString(boxesShown);
    manager->setDownType(CmsDownloadCourseViewController::kDownloading);
    runFor(0.3);
    {
      pf::HeadlessHost host(window);
      writeSnapshot(host, std::string("download-failed-") + c.name + ".png");
    }
    const long row = rowOfUnit(*manager, c.scoId);
    ASSERT_GE(row, 0);
    // The later units' rows are below the screen's end.
    table(*manager)->scrollToRowAtIndexPath(pf::IndexPath::forRow(row, 0), pf::TableView::ScrollPosition::Middle,
                                            false);
    runFor(0.05);
    auto cell = std::dynamic_pointer_cast<CmsDownloadingCell>(
        table(*manager)->cellForRowAtIndexPath(pf::IndexPath::forRow(row, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->downloadPromptLabel.lock()->text(), c.cause) << "the row says another cause than the box";
    EXPECT_EQ(cell->downloadStateLabel.lock()->text(), Notice::kFailedState);
    const float shown = cell->downloadProgressBar.lock()->progress();
    const auto stored = record(c.scoId);
    ASSERT_TRUE(stored);
    if (c.bar == Bar::empty) {
      EXPECT_EQ(shown, 0) << "nothing of the unit was written";
      EXPECT_EQ(stored->progress, 0);
      EXPECT_EQ(stored->downloadedSize, 0u);
    } else {
      EXPECT_LT(shown, 1);
    }
  }
}

// Catches: a download cut after part of the file reached the disk shown with an empty bar and
// nothing downloaded in its row, though the next tap goes on from what is there; and the row told
// otherwise once the records are read again from the store.
TEST_F(CmsDownloadManagerJourneyTest, AFailedDownloadsBarShowsWhatIsOnDiskAndTheNextTapGoesOnFromIt) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  const std::string content(256 * 1024, 'v');
  constexpr size_t cutAt = 100 * 1024;
  const auto ranges = std::make_shared<std::vector<std::string>>();
  const auto guard = std::make_shared<std::mutex>();
  server->route("/part.mp4", [content, ranges, guard,
                              whole = devserver::answers::ranged(content)](devserver::Exchange& exchange) {
    const auto range = exchange.request().header("Range");
    bool first = false;
    {
      std::lock_guard<std::mutex> lock(*guard);
      first = ranges->empty();
      ranges->push_back(range.value_or(""));
    }
    if (first) return devserver::answers::resetMidBody(content, cutAt)(exchange);
    whole(exchange);
  });
  const std::string scoId = "SCO-001-03";
  auto course = courseNamed("CRS-001");
  ASSERT_TRUE(course);
  auto unit = unitOf(*course, scoId);
  ASSERT_TRUE(unit);
  unit->videoUrl = server->url("/part.mp4");
  auto service = DownloadService::instance();
  service->startDownloadingSco(unit);
  ASSERT_TRUE(waitFor([&] { return record(scoId) && record(scoId)->downloadState == DownloadInfo::kFailed; }));
  runFor(0.5);
  const auto stored = record(scoId);
  ASSERT_TRUE(stored && stored->tempSavePath);
  const unsigned long long onDisk = FileTool::fileSizeAtPath(*stored->tempSavePath);
  ASSERT_GT(onDisk, 0u) << "nothing of the unit reached the disk";
  ASSERT_LT(onDisk, content.size());
  const float part = static_cast<float>(onDisk) / static_cast<float>(content.size());
  const auto rowShown = [&]() -> std::shared_ptr<CmsDownloadingCell> {
    manager->setDownType(CmsDownloadCourseViewController::kDownloading);
    runFor(0.3);
    const long row = rowOfUnit(*manager, scoId);
    if (row < 0) return nullptr;
    table(*manager)->scrollToRowAtIndexPath(pf::IndexPath::forRow(row, 0), pf::TableView::ScrollPosition::Middle,
                                            false);
    runFor(0.05);
    return std::dynamic_pointer_cast<CmsDownloadingCell>(
        table(*manager)->cellForRowAtIndexPath(pf::IndexPath::forRow(row, 0)));
  };
  for (const char* when : {"as it failed", "read again from the store"}) {
    SCOPED_TRACE(when);
    if (std::string(when) != "as it failed") service->getDownloadInfos();
    const auto failed = record(scoId);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->downloadedSize, onDisk);
    EXPECT_EQ(failed->totalSize, content.size());
    EXPECT_NEAR(failed->progress, part, 0.001);
    auto cell = rowShown();
    ASSERT_TRUE(cell);
    EXPECT_NEAR(cell->downloadProgressBar.lock()->progress(), part, 0.001) << "the bar";
    EXPECT_EQ(cell->downloadPromptLabel.lock()->text(), CmsDownloadFailureNotice::kInterrupted);
    {
      pf::HeadlessHost host(window);
      writeSnapshot(host, std::string("download-failed-part-") + (failed == stored ? "as-failed" : "reread") + ".png");
    }
  }
  const long row = rowOfUnit(*manager, scoId);
  ASSERT_GE(row, 0);
  tapRow(*table(*manager), row, [&] { return record(scoId) && record(scoId)->isComplete(); });
  std::lock_guard<std::mutex> lock(*guard);
  ASSERT_EQ(ranges->size(), 2u);
  EXPECT_EQ(ranges->back(), "bytes=" + std::to_string(onDisk) + "-") << "the next tap goes on from the disk";
}

// Catches: after an offline sign-in, a transfer answered by another host or another port than the
// configured server's (a file store beside it) taken as the server back, ending offline mode.
TEST_F(CmsDownloadManagerJourneyTest, OnlyAnAnswerFromTheConfiguredServerEndsOfflineMode) {
  const std::string host = server->host();
  const std::string port = std::to_string(server->port());
  const std::string otherPort = std::to_string(server->port() == 65535 ? 65534 : server->port() + 1);
  const struct {
    const char* name;
    std::string url;
    bool endsOffline;
  } cases[] = {
      {"another port", "http://127.0.0.1:" + otherPort + "/v.mp4", false},
      {"another host", "http://files.test:" + port + "/v.mp4", false},
      {"the server itself", "http://" + host + "/v.mp4", true},
  };
  auto service = DownloadService::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerReach::markOutOfReach();
    auto request = HttpRequest::requestWithURL(pf::Url::parse(c.url));
    request->userInfo.set(pf::Dictionary{{"scoId", pf::Value("SCO-001-02")}});
    request->responseStatusCode = 200;
    service->request(request, pf::Dictionary{});
    EXPECT_EQ(ServerReach::outOfReach(), !c.endsOffline);
  }
  ServerReach::markAnswered();
}

// Catches: an empty manager without its prompt, a tap that neither pauses nor resumes, a resume
// offline or on a cellular link without asking, and a missing unit that can be resumed forever.
TEST_F(CmsDownloadManagerJourneyTest, DownloadingUnitsPauseAndResumeByTheLink) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->downType(), CmsDownloadCourseViewController::kDownloading);
  EXPECT_FALSE(manager->noDownloadInfoPromptView.lock()->isHidden());
  EXPECT_EQ(manager->downloadPromptTitleLabel.lock()->text(), "暂无下载中视频");
  EXPECT_TRUE(manager->navBtnItem->customView()->isHidden()) << "edit offered on an empty list";

  auto course = courseNamed("CRS-001");
  auto missing = unitOf(*courseNamed("CRS-004"), "SCO-004-GONE");
  ASSERT_TRUE(missing) << "the demo's unit without a video file";
  auto service = DownloadService::instance();
  auto held = unitOf(*course, "SCO-001-05");
  holdVideo(*held);
  for (const char* id : {"SCO-001-03", "SCO-001-05"}) service->startDownloadingSco(unitOf(*course, id));
  service->startDownloadingSco(missing);
  manager->setDownType(CmsDownloadCourseViewController::kDownloading);
  manager->refreshCounts();
  EXPECT_EQ(downloadingText(*manager), "下载中(3)");
  ASSERT_TRUE(waitFor([&] { return record("SCO-004-GONE") && record("SCO-004-GONE")->downloadState == 5; }));
  // Paused while its server still sends nothing; the clock moves again once it is stopped.
  service->pauseDownloadingSco(std::string("SCO-001-05"));
  runFor(0.5);
  auto list = table(*manager);
  auto gone = std::dynamic_pointer_cast<CmsDownloadingCell>(
      list->cellForRowAtIndexPath(pf::IndexPath::forRow(rowOfUnit(*manager, "SCO-004-GONE"), 0)));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->downloadPromptLabel.lock()->text(), "视频信息不存在");
  EXPECT_EQ(gone->downloadStateLabel.lock()->text(), CmsDownloadFailureNotice::kFailedState);
  tapRow(*list, rowOfUnit(*manager, "SCO-004-GONE"));
  EXPECT_EQ(record("SCO-004-GONE")->downloadState, 5) << "a missing unit was resumed";

  const long paused = rowOfUnit(*manager, "SCO-001-05");
  ASSERT_EQ(record("SCO-001-05")->downloadState, 1);

  setOnline(false);
  tapRow(*list, paused);
  EXPECT_EQ(lastAlert(), CmsDownloadCourseViewController::kOffline);
  EXPECT_EQ(record("SCO-001-05")->downloadState, 1);

  setCellular();
  if (!CommonService().g3PromptStatus()) CommonService().switchDownloadPromptStatus();
  alertAnswer = 0;
  tapRow(*list, paused);
  EXPECT_EQ(lastAlert(), CmsDownloadCourseViewController::kCellularPrompt);
  EXPECT_EQ(record("SCO-001-05")->downloadState, 1) << "取消 resumed the unit";
  alertAnswer = 1;
  tapRow(*list, paused, [&] { return record("SCO-001-05")->downloadState != 1; });
  EXPECT_NE(record("SCO-001-05")->downloadState, 1) << "确定 left the unit paused";

  service->pauseDownloadingSco(std::string("SCO-001-05"));
  runFor(0.3);
  CommonService().switchDownloadPromptStatus();
  const size_t asked = alerts.size();
  tapRow(*list, paused, [&] { return record("SCO-001-05")->downloadState != 1; });
  EXPECT_EQ(alerts.size(), asked) << "asked with the prompt switched off";
  EXPECT_NE(record("SCO-001-05")->downloadState, 1);
}

// Catches: a reload per progress report (with 500 records a burst of them held the main loop for
// seconds, so taps waited), and progress a burst never shows.
TEST_F(CmsDownloadManagerJourneyTest, ABurstOfProgressReportsReloadsTheListOnceOnTheNextTurn) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  auto course = courseNamed("CRS-001");
  auto held = unitOf(*course, "SCO-001-05");
  holdVideo(*held);
  DownloadService::instance()->startDownloadingSco(held);
  manager->setDownType(CmsDownloadCourseViewController::kDownloading);
  auto list = table(*manager);
  const auto progressShown = [&] {
    auto cell = std::dynamic_pointer_cast<CmsDownloadingCell>(list->cellForRowAtIndexPath(pf::IndexPath::forRow(0, 0)));
    return cell ? cell->downloadProgressBar.lock()->progress() : -1.0f;
  };
  // The held transfer keeps the clock still: wait for the row, not for time.
  ASSERT_TRUE(waitFor([&] { return progressShown() >= 0; }));
  ASSERT_NE(progressShown(), 0.5f);
  record("SCO-001-05")->progress = 0.5f;
  for (int report = 0; report < 100; ++report) manager->downloadRefreshDownloadedProgress();
  EXPECT_NE(progressShown(), 0.5f) << "reloaded within the burst";
  EXPECT_TRUE(waitFor([&] { return progressShown() == 0.5f; })) << "the burst's progress never shown";
  DownloadService::instance()->pauseDownloadingSco(std::string("SCO-001-05"));
  runFor(0.3);
}

// Catches: finished units that stay in the downloading list, a course view without its more row, and
// a deletion that leaves files, rows or edit mode behind.
TEST_F(CmsDownloadManagerJourneyTest, FinishedUnitsMoveToTheirCourseAndDeletingThemAllReturnsToTheCourses) {
  auto manager = openManager();
  auto course = courseNamed("CRS-001");
  auto service = DownloadService::instance();
  for (const char* id : {"SCO-001-02", "SCO-001-03", "SCO-001-05"}) service->startDownloadingSco(unitOf(*course, id));
  ASSERT_TRUE(waitFor([&] { return service->downloadingScos().empty(); }, 30));
  runFor(0.5);
  EXPECT_TRUE(manager->editableItems->empty()) << "finished units stayed in the downloading list";
  EXPECT_EQ(manager->downloadSwitchBar->downloadedLabel.lock()->text(), "已下载(3)");

  manager->downloadSwitchBar->downloadedBtnClick();
  ASSERT_EQ(manager->downType(), CmsDownloadCourseViewController::kDownloadedCourses);
  ASSERT_EQ(manager->editableItems->size(), 1u);
  auto list = table(*manager);
  tapRow(*list, 0);
  ASSERT_EQ(manager->downType(), CmsDownloadCourseViewController::kDownloadedUnits);
  const long rows = list->numberOfRowsInSection(0);
  ASSERT_EQ(rows, 5) << "information row, 3 units and the more row";
  list->scrollToRowAtIndexPath(pf::IndexPath::forRow(4, 0), pf::TableView::ScrollPosition::Bottom, false);
  runFor(0.1);
  auto more = std::dynamic_pointer_cast<CmsScoDownloadedCell>(list->cellForRowAtIndexPath(pf::IndexPath::forRow(4, 0)));
  ASSERT_TRUE(more);
  EXPECT_EQ(more->downloadedProgressLabel.lock()->text(), "已下载:3章/共5章");

  std::vector<std::string> files;
  for (const char* id : {"SCO-001-02", "SCO-001-03", "SCO-001-05"})
    if (auto path = service->vedioPathWithScoID(std::string(id))) files.push_back(*path);
  ASSERT_EQ(files.size(), 3u);

  list->scrollToRowAtIndexPath(pf::IndexPath::forRow(0, 0), pf::TableView::ScrollPosition::Top, false);
  runFor(0.1);
  manager->edit();
  EXPECT_TRUE(manager->isOnEditing());
  EXPECT_FALSE(manager->deleteBar->isHidden());
  EXPECT_TRUE(tabs->tabBar()->isHidden()) << "the tab bar shows under the delete bar";
  manager->deleteBar->selectAllBtnClick();
  EXPECT_EQ(manager->deleteBar->rightLabel.lock()->text(), "删除(3)");
  tapRow(*list, 1);
  EXPECT_EQ(manager->deleteBar->rightLabel.lock()->text(), "删除(2)");
  EXPECT_EQ(manager->deleteBar->leftLabel.lock()->text(), "全选");
  tapRow(*list, 1);
  alertAnswer = 1;
  manager->deleteBar->deleteBtnClick();
  runFor(0.5);
  EXPECT_EQ(lastAlert(), CmsDownloadCourseViewController::kDeletePrompt);
  EXPECT_EQ(manager->downType(), CmsDownloadCourseViewController::kDownloadedCourses);
  EXPECT_FALSE(manager->isOnEditing()) << "an emptied course left edit mode on";
  EXPECT_TRUE(manager->deleteBar->isHidden());
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  for (const auto& file : files) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(manager->downloadPromptTitleLabel.lock()->text(), "暂无已下载视频");
}

// Catches: every record and row reloaded on each finished transfer (with 500 records the main loop was
// held for seconds), the finished row left in the list, and marks of other rows lost or miscounted.
TEST_F(CmsDownloadManagerJourneyTest, AFinishedTransferTakesOnlyItsRowAndKeepsTheOtherMarks) {
  seedPausedRecords(120);
  auto manager = openManager();
  ASSERT_EQ(manager->editableItems->size(), 120u);
  auto list = table(*manager);
  manager->edit();
  for (long row : {3, 10}) manager->didSelectRowAtIndexPath(*list, pf::IndexPath::forRow(row, 0));
  ASSERT_EQ(manager->deleteBar->deleteCount(), 2);

  EXPECT_EQ(statementsForFinishes(*manager, {"MANY-3", "MANY-50"}), 0) << "the store read again for a row";
  auto service = DownloadService::instance();
  const auto records = service->downloadingScos();
  ASSERT_EQ(records.size(), 118u);
  ASSERT_EQ(manager->editableItems->size(), 118u);
  EXPECT_EQ(list->numberOfRowsInSection(0), 118);
  for (size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(manager->editableItems->at(i)->value.object(), records[i]) << "row " << i;
  EXPECT_EQ(rowOfUnit(*manager, "MANY-10"), 9);
  EXPECT_TRUE(manager->editableItems->at(9)->selected) << "another row's mark lost";
  EXPECT_EQ(manager->deleteBar->rightLabel.lock()->text(), "删除(1)");
  EXPECT_EQ(manager->deleteBar->totalCount, 118);
  EXPECT_TRUE(manager->isOnEditing());
  EXPECT_EQ(downloadingText(*manager), "下载中(118)");
  EXPECT_EQ(manager->downloadSwitchBar->downloadedLabel.lock()->text(), "已下载(2)");

  statementsForFinishes(*manager, {"MANY-10"});
  EXPECT_EQ(manager->deleteBar->rightLabel.lock()->text(), "删除(0)")
      << "the finished marked row still counted";
  EXPECT_EQ(rowOfUnit(*manager, "MANY-10"), -1);
  EXPECT_EQ(list->numberOfRowsInSection(0), 117);
}

// Catches: the downloaded lists read again for each finish of a burst instead of once on the next turn,
// and a downloaded view that misses the burst's units.
TEST_F(CmsDownloadManagerJourneyTest, ABurstOfFinishesReadsTheDownloadedListsOnceOnTheNextTurn) {
  seedPausedRecords(40);
  auto manager = openManager();
  manager->downloadSwitchBar->downloadedBtnClick();
  ASSERT_EQ(manager->downType(), CmsDownloadCourseViewController::kDownloadedCourses);
  const long one = statementsForFinishes(*manager, {"MANY-0"});
  EXPECT_GT(one, 0) << "the downloaded lists were not read again";
  const long burst = statementsForFinishes(*manager, {"MANY-1", "MANY-2", "MANY-3", "MANY-4", "MANY-5"});
  EXPECT_EQ(burst, one);
  ASSERT_EQ(manager->editableItems->size(), 1u);
  auto course = std::dynamic_pointer_cast<CourseDownloadInfo>(manager->editableItems->at(0)->value.object());
  ASSERT_TRUE(course);
  EXPECT_EQ(course->downloadChapterCount, 6);
  EXPECT_EQ(manager->downloadSwitchBar->downloadedLabel.lock()->text(), "已下载(6)");
}

// Catches: an unselected course downloading without its selection, a second request for one choice,
// a cellular "确定" that starts the unit but leaves its row and badge stale, and "下载列表" going nowhere.
TEST_F(CmsDownloadManagerJourneyTest, TheDownloadTabSelectsFirstThenStartsUnits) {
  openManager();
  root = std::make_shared<pf::NavigationController>(std::make_shared<BaseViewController>());
  window->setRootViewController(root);
  auto tab = std::make_shared<CmsDownloadViewCotnroller>();
  tab->fromViewType = CmsDownloadViewCotnroller::kFromManager;
  auto unselected = courseNamed("CRS-009");
  ASSERT_FALSE(unselected->selected);
  tab->setCourseViewInfo(unselected);
  auto list = std::make_shared<CmnNaviBtnItem>(std::string("CMN_BASE_btn_n.png"), std::string("CMN_BASE_btn_p.png"),
                                               std::nullopt, std::string("下载列表"), tab, [] {});
  tab->navigationItem()->setRightBarButtonItem(list);
  root->pushViewController(tab, false);
  runFor(0.5);

  holdAlerts = true;
  ASSERT_FALSE(unselected->scoInfoList.empty());
  tab->startDownloadSco(unselected->scoInfoList.front());
  runFor(0.3);
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(lastAlert(), "如果您要下载这门课程的章节，请先选择这门课程");
  EXPECT_FALSE(record("SCO-009-01")) << "an unselected course started a download";
  const size_t before = server->calls("/v1/lcms/courseinfo/selectCourse").size();
  for (const auto& alert : pf::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
  holdAlerts = false;
  ASSERT_TRUE(waitFor([&] { return !tab->isRequestingEditSelectingCourse; }, 10));
  runFor(0.5);
  EXPECT_EQ(server->calls("/v1/lcms/courseinfo/selectCourse").size(), before + 1);
  EXPECT_TRUE(tab->courseHasSelected);

  setCellular();
  if (!CommonService().g3PromptStatus()) CommonService().switchDownloadPromptStatus();
  alertAnswer = 1;
  ASSERT_FALSE(tab->courseViewInfo()->scoInfoList.empty());
  auto unit = tab->courseViewInfo()->scoInfoList.front();
  holdVideo(*unit);
  tab->startDownloadSco(unit);
  const auto unitRow = [&] {
    return std::dynamic_pointer_cast<CmsDetailDownloadCell>(tab->tableView()->cellForRowAtIndexPath(pf::IndexPath::forRow(1, 0)));
  };
  // The held transfer keeps the clock still: wait for what 确定 does, not for time.
  ASSERT_TRUE(waitFor([&] {
    const auto shown = unitRow();
    return record(*unit->scoId) && unit->hasDownload && shown && shown->downloadStateLabel.lock()->text() == "下载中";
  }));
  EXPECT_EQ(lastAlert(), CmsDownloadViewCotnroller::kCellularPrompt);
  EXPECT_TRUE(record(*unit->scoId)) << "确定 did not start the unit";
  EXPECT_TRUE(unit->hasDownload) << "确定 left the unit unmarked";
  EXPECT_EQ(list->badgeNumber(), static_cast<int>(DownloadService::instance()->downloadingScos().size()));
  auto row = unitRow();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->downloadStateLabel.lock()->text(), "下载中");

  ASSERT_FALSE(courseNamed("CRS-006")->scoInfoList.empty());
  auto lectureOnly = courseNamed("CRS-006")->scoInfoList.front();
  row->setScoViewInfo(lectureOnly);
  holdAlerts = true;
  row->downloadBtnClick();
  std::vector<std::string> shown;
  for (const auto& alert : pf::AlertView::visibleAlerts()) shown.push_back(alert->message().value_or(""));
  EXPECT_EQ(shown, std::vector<std::string>{CmsDetailDownloadCell::kNoDownloadMessage});
  for (const auto& alert : pf::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
}

// Catches: the manager's unit rows of a TWOSCREEN course built without the unit's minimum study time,
// so a unit half studied shows a negative position and no bar instead of 50 %.
TEST_F(CmsDownloadManagerJourneyTest, ATwoScreenUnitRowShowsItsRateOverTheMinimumStudyTime) {
  auto course = courseNamed("CRS-002");
  ASSERT_EQ(course->courseStandard, "TWOSCREEN");
  auto selected = CourseService().addSelectCourse(course, pf::Date::now(), pf::Date{pf::Date::now().seconds + 86400});
  ASSERT_TRUE(selected && selected->selected);
  auto unit = unitOf(*courseNamed("CRS-002"), "SCO-002-01");
  ASSERT_TRUE(unit);
  ASSERT_EQ(unit->minStudyTime, 30000) << "the demo unit's minimum";
  unit->currentPosition = 15000;
  CoursePlayerService().saveStudyRecordWithCourse(courseNamed("CRS-002"), unit, 15, 50);
  auto service = DownloadService::instance();
  service->startDownloadingSco(unit);
  ASSERT_TRUE(waitFor([&] { return service->downloadingScos().empty(); }, 30));
  ASSERT_TRUE(record("SCO-002-01") && record("SCO-002-01")->hasDownloaded);
  service->getDownloadInfos();
  auto studied = service->scoStudyInfoOfScoInfo(service->scoInfoWithScoId(std::string("SCO-002-01")));
  ASSERT_TRUE(studied);
  ASSERT_EQ(studied->currentPosition, 15000);

  auto manager = openManager();
  manager->downloadSwitchBar->downloadedBtnClick();
  auto list = table(*manager);
  ASSERT_EQ(manager->editableItems->size(), 1u);
  tapRow(*list, 0);
  ASSERT_EQ(manager->downType(), CmsDownloadCourseViewController::kDownloadedUnits);
  auto row = std::dynamic_pointer_cast<CmsStudySelCosCell>(list->cellForRowAtIndexPath(pf::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(row);
  auto bar = row->studyProgress.lock();
  EXPECT_FALSE(bar->isHidden()) << "the unit's bar";
  EXPECT_NEAR(bar->progress(), 0.5, 0.01) << "15 s of a 30 s minimum";
  EXPECT_EQ(row->progressValueLable.lock()->text(), "50.0%");
  pf::HeadlessHost host(window);
  writeSnapshot(host, "download-twoscreen-units.png");
}

// Catches: a unit the server has no file for reading "已暂停" under a full bar in the manager and
// "下载中" in the course's download tab, with nothing telling the learner that it failed.
TEST_F(CmsDownloadManagerJourneyTest, AFailedDownloadSaysSoWhereverItShows) {
  auto detail = std::make_shared<CmsDetailViewController>();
  detail->setHidesBottomBarWhenPushed(true);
  detail->viewType = CmsDetailViewController::kViewTypeMyCourses;
  detail->setCourseViewInfo(courseNamed("CRS-004"));
  root->pushViewController(detail, false);
  runFor(1);
  detail->tabTapped(3);
  runFor(1);
  auto tab = std::dynamic_pointer_cast<CmsDownloadViewCotnroller>(detail->downloadTab());
  ASSERT_TRUE(tab);
  auto missing = unitOf(*detail->courseViewInfo(), "SCO-004-GONE");
  ASSERT_TRUE(missing);
  tab->startDownloadSco(missing);
  ASSERT_TRUE(waitFor([&] { return record("SCO-004-GONE") && record("SCO-004-GONE")->downloadState == 5; }));
  runFor(0.3);
  const std::string message = "“" + missing->scoName.value_or("") + "”下载失败：视频信息不存在";
  const auto shown = boxes();
  EXPECT_NE(std::find(shown.begin(), shown.end(), message), shown.end()) << "no message said it failed";
  {
    pf::HeadlessHost host(window);
    writeSnapshot(host, "download-failed-notice.png");
  }
  std::shared_ptr<CmsDetailDownloadCell> row;
  for (long i = 1; i < tab->tableView()->numberOfRowsInSection(0) && !row; ++i) {
    tab->tableView()->scrollToRowAtIndexPath(pf::IndexPath::forRow(i, 0), pf::TableView::ScrollPosition::Middle, false);
    runFor(0.05);
    auto cell = std::dynamic_pointer_cast<CmsDetailDownloadCell>(tab->tableView()->cellForRowAtIndexPath(pf::IndexPath::forRow(i, 0)));
    if (cell && cell->scoViewInfo() && cell->scoViewInfo()->scoId == "SCO-004-GONE") row = cell;
  }
  ASSERT_TRUE(row);
  EXPECT_EQ(row->downloadStateLabel.lock()->text(), CmsDownloadFailureNotice::kFailedState) << "the course tab";

  auto manager = openManager();
  const long at = rowOfUnit(*manager, "SCO-004-GONE");
  ASSERT_GE(at, 0);
  auto gone = std::dynamic_pointer_cast<CmsDownloadingCell>(table(*manager)->cellForRowAtIndexPath(pf::IndexPath::forRow(at, 0)));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->downloadStateLabel.lock()->text(), CmsDownloadFailureNotice::kFailedState);
  EXPECT_EQ(gone->downloadPromptLabel.lock()->text(), "视频信息不存在");
  EXPECT_LT(gone->downloadProgressBar.lock()->progress(), 1) << "a full bar reads as done";
  pf::HeadlessHost host(window);
  writeSnapshot(host, "download-failed-manager.png");
}

}  // namespace cms_download_manager_journey_test

}  // namespace app
