// Every case's stand-in is installed from the demo the program read once: it starts as one installed
// straight from the folder does, and what a case does to its server (study records, a password)
// never reaches the next case's server.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "app/model/AppClasses.h"
#include "app/model/cms/CourseStudyRecord.h"
#include "app/model/cms/ScoStudyRecord.h"
#include "app/service/cms/OpenPhoneCourseStudyRecordService.h"
#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "tests/app/support/DemoOnce.h"
#include "tests/app/support/DemoServerSandbox.h"
#include "tools/devserver/demo/DemoMethods.h"

namespace app {

namespace {

using Install = std::function<void(devserver::OpenServer&)>;

const Install fromTheProgramsDemo = [](devserver::OpenServer& standIn) {
  devserver::installDemoMethods(standIn, app_test::demoData());
};

class DemoDataTest : public DemoServerSandbox {
 protected:
  void SetUp() override {
    DemoServerSandbox::SetUp();
    registerAppClasses();
    startServer(fromTheProgramsDemo);
    if (HasFatalFailure()) return;
    openSession();
  }

  // The demo learner's records as the server holds them.
  pf::ArrayPtr records() { return OpenPhoneCourseStudyRecordService(delegate).sync(pf::makeArray()); }

  // Every field a change could leave behind, course by course, with the units that show progress (the
  // demo's long course holds five hundred untouched ones).
  std::string summary() {
    const pf::ArrayPtr held = records();
    if (!held) return "(no answer)";
    std::ostringstream text;
    text << std::fixed;
    for (const pf::Value& element : *held) {
      const auto record = element.objectAs<CourseStudyRecord>();
      if (!record) continue;
      text << record->courseId.value_or("?") << " " << record->studyRate << "% " << record->studyTime << " "
           << record->obtainedWay.value_or("?") << " modified "
           << (record->lastModifyTime ? record->lastModifyTime->seconds : -1) << ", "
           << record->scoStudyRecordList.size() << " units\n";
      for (const auto& unit : record->scoStudyRecordList) {
        if (unit->studyRate > 0 || unit->currentPosition > 0 || unit->studyComplete)
          text << "  " << unit->scoId.value_or("?") << " " << unit->studyRate << "% at " << unit->currentPosition
               << (unit->studyComplete ? " done" : "") << "\n";
      }
    }
    return text.str();
  }

  // A new server from install, the app pointed at it and signed in again: the next case's stand-in.
  void serveAnew(const Install& install) {
    server->stop();
    const devserver::OpenDataFolder& folder = *app_test::demoFolder().folder;
    server = std::make_unique<devserver::OpenServer>(folder.settings);
    folder.install(*server);
    install(*server);
    ASSERT_TRUE(server->start());
    launchAgainstServer();
    openSession();
  }

  void call(const std::string& path, const std::string& courseId) {
    ServiceManager::ParamDic params{{"courseId", openValue(courseId)},
                                    {"startTime", "null"},
                                    {"endTime", "null"}};
    ServiceManager::performRemoteMethod(path, params, "NSString", delegate);
  }

  void changePassword(const std::string& from, const std::string& to) {
    ServiceManager::ParamDic params{
        {"loginName", openValue("learner")}, {"psw", openValue(to)}, {"oldPsw", openValue(from)}};
    EXPECT_TRUE(ServiceManager::performRemoteMethod("/v1/uc/user/modifyUserPassword", params, delegate));
  }

  std::string signIn(const std::string& password) {
    ServiceManager::ParamDic params{
        {"loginName", openValue("learner")}, {"password", openValue(password)}, {"corpCode", openValue("demo")}};
    return ServiceManager::performRemoteMethod(ServiceManager::kLoginUri, params, "NSString", nullptr).isString()
               ? "signs in"
               : "refused";
  }

  // The device reports the course finished, its first unit done and watched to 2 minutes.
  void finish(const std::string& courseId) {
    auto client = pf::makeArray();
    const pf::ArrayPtr held = records();
    ASSERT_TRUE(held);
    for (const pf::Value& element : *held) {
      auto record = element.objectAs<CourseStudyRecord>();
      if (!record || record->courseId != courseId) continue;
      record->studyRate = 100;
      record->studyTime += 600000;
      if (!record->scoStudyRecordList.empty()) {
        ScoStudyRecord& unit = *record->scoStudyRecordList.front();
        unit.studyRate = 100;
        unit.currentPosition = 120000;
        unit.studyComplete = true;
      }
      client->push_back(pf::Value(pf::ObjectPtr(record)));
    }
    ASSERT_EQ(client->size(), 1u) << courseId << " is not the learner's";
    OpenPhoneCourseStudyRecordService(delegate).sync(client);
  }
};

TEST_F(DemoDataTest, TheProgramsDemoStartsAsTheFoldersDoes) {
  const std::string seeded = summary();
  ASSERT_NE(seeded.find("CRS-004"), std::string::npos) << seeded;
  serveAnew([](devserver::OpenServer& standIn) { devserver::installDemoMethods(standIn, MARLUNE_DEMO_DATA); });
  EXPECT_EQ(summary(), seeded);
}

TEST_F(DemoDataTest, ACasesChangesNeverReachTheNextCasesServer) {
  struct Case {
    const char* change;
    std::function<void()> make;
    // What the change shows in.
    std::function<std::string()> look;
  };
  const auto records = [this] { return summary(); };
  const Case cases[] = {
      {"a course selected", [this] { call("/v1/lcms/courseinfo/selectCourse", "CRS-002"); }, records},
      {"a seeded course given up", [this] { call("/v1/lcms/courseinfo/removeSelectedCourse", "CRS-004"); }, records},
      {"a seeded course selected again", [this] { call("/v1/lcms/courseinfo/selectCourse", "CRS-004"); }, records},
      {"a seeded course and its unit finished", [this] { finish("CRS-001"); }, records},
      {"the password changed", [this] { changePassword("learner123", "changed-1"); },
       [this] { return signIn("learner123"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    serveAnew(fromTheProgramsDemo);
    const std::string before = c.look();
    c.make();
    ASSERT_NE(c.look(), before) << "the change did nothing";
    serveAnew(fromTheProgramsDemo);
    EXPECT_EQ(c.look(), before);
  }
}

}  // namespace

}  // namespace app
