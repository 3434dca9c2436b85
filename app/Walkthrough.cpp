/*
 * Drives the walk-through as a chain of steps. Each step prints its lines through say and returns
 * whether the walk may go on. State passes between steps in course_ (found in browseCatalogue,
 * replaced by the selected copy in selectCourse) and unit_ (set in selectCourse), so the steps
 * must run in run's order. Waiting is done by spinning the main run loop with a timeout. That lets
 * reports and completions posted to the main queue be handled while a step waits, and lets
 * PrintingDelegate print service errors as they are dispatched.
 */
#include "app/Walkthrough.h"

#include <cstdio>
#include <filesystem>

#include "app/service/cmn/DbDataMigrationService.h"
#include "app/service/cmn/UserMobileAppService.h"
#include "app/service/cms/CoursePlayerService.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/CourseSyncService.h"
#include "app/service/cms/DownloadService.h"
#include "app/service/lgn/LoginService.h"
#include "core/open/ErrorInfo.h"
#include "core/open/OpenError.h"
#include "core/open/ServiceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkHop.h"

namespace app {

namespace {

// Seconds the main loop runs waiting for the download, and for the sync, before the step gives up.
constexpr double kTransferTimeout = 120;
constexpr double kSyncTimeout = 120;
// The stretch of a unit the walk plays, in seconds.
constexpr double kStretchSeconds = 20;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Flushed at once, so each line appears as soon as it is said even when stdout is buffered.
  std::fflush(stdout);
}

// Prints what a service reports as it arrives on the main queue.
class PrintingDelegate : public ServiceDelegate {
 public:
  void onError(const pf::ErrorPtr& error, const std::string& requestUri) override {
    // The cause prefers the first error record's cause, then the error's own description, then
    // "unknown" when there is no error at all.
    const auto record = error ? OpenError::firstOrDefaultErrorInfo(*error) : nullptr;
    const std::string cause =
        record && record->cause ? *record->cause : (error ? error->localizedDescription() : "unknown");
    say(pf::format("  ! %@: %@", requestUri, cause));
  }
};

// Lets the reports queued on the main queue so far be printed.
void drainMainQueue() {
  bool drained = false;
  // The block is queued behind everything already on the main queue, so every earlier report has
  // run once it does. The wait is at most 5 seconds.
  pf::DispatchQueue::main()->async([&] { drained = true; });
  pf::RunLoop::main()->runUntilTrue([&] { return drained; }, 5);
}

std::string text(const std::optional<std::string>& value) {
  // Missing values print as "-".
  return value.value_or("-");
}

}  // namespace

Walkthrough::Walkthrough(std::string loginName, std::string password, std::string corpCode)
    : loginName_(std::move(loginName)),
      password_(std::move(password)),
      corpCode_(std::move(corpCode)),
      delegate_(std::make_shared<PrintingDelegate>()) {}

int Walkthrough::run() {
  say(pf::format("- server: %@", ServiceManager::requireConfiguration()->baseUrl));
  // && stops at the first step that returns false; the steps after it are not run.
  const bool walked = migrate() && signIn() && showMenu() && sync("first load of my courses") &&
                      browseCatalogue() && selectCourse() && downloadUnit() && studyStretch() &&
                      sync("sending the study stretch");
  // Sign-out follows whether or not the walk completed, after the reports queued so far have
  // printed.
  drainMainQueue();
  signOut();
  say(walked ? "- walk-through complete" : "- walk-through stopped at the step above");
  return walked ? 0 : 1;
}

bool Walkthrough::migrate() {
  DbDataMigrationService migration;
  // The database file is looked for before migrating, because the printed line depends on it. The
  // step reports success either way.
  const bool earlier = std::filesystem::exists(migration.dbPath);
  migration.beginMigrations();
  say(earlier ? "- migration: carried the previous release's database into the current tables"
              : "- migration: no previous release's data; resource folders emptied");
  return true;
}

bool Walkthrough::signIn() {
  LoginService login(delegate_);
  // The link is read before login so the line can say whether sign-in went online or used the
  // stored profile.
  const bool online = CommonService().linkIsUp();
  const bool signedIn = login.login(loginName_, password_, corpCode_);
  // Drained so that errors reported during login print before the result line.
  drainMainQueue();
  const auto user = CommonService().getCurrentUser();
  // Both login's return value and a current user afterwards are needed.
  if (!signedIn || !user) {
    say(pf::format("- sign-in as %@ / %@ (%@): refused", corpCode_, loginName_,
                   online ? "online" : "offline"));
    return false;
  }
  say(pf::format("- sign-in (%@) as %@: %@ of %@, pass rate %.1f%%",
                 online ? "online" : "offline from the stored profile", loginName_, text(user->userName),
                 text(user->corpName), CourseService(delegate_).getCorpStudyRate()));
  return true;
}

bool Walkthrough::showMenu() {
  UserMobileAppService menu(delegate_);
  // The reminder service adds badges to the left-menu apps. An entry with reminder 3 prints as
  // "Name(3)"; 0 or less prints no count.
  const auto entries = menu.reminderService().getMobileAppsAddreminderWithApps(menu.getLeftMenuApps());
  std::string line = "- side menu:";
  for (const auto& entry : entries) {
    line += pf::format(" %@", text(entry->appName));
    if (entry->reminder > 0) line += pf::format("(%d)", entry->reminder);
  }
  say(line);
  std::string square = "- app square:";
  for (const auto& entry : menu.getSquareApps()) square += " " + text(entry->appName);
  say(square);
  // Only an empty side menu fails the step; an empty square does not.
  return !entries.empty();
}

bool Walkthrough::browseCatalogue() {
  CourseService courses(delegate_);
  auto page = std::make_shared<Page>();
  // Only page 1, of up to 20 rows, is searched.
  page->pageSize = 20;
  const auto catalogue = courses.getAllCourseWithPage(page);
  if (!catalogue || !catalogue->rows) {
    say("- catalogue: not loaded");
    return false;
  }
  say(pf::format("- catalogue: %lu courses on page 1 (%lu held already)", catalogue->rows->size(),
                 courses.getMyCourse().size()));
  // The first course the learner does not hold yet that has a video to download.
  for (const pf::Value& row : *catalogue->rows) {
    auto course = row.objectAs<CourseViewInfo>();
    // Rows that do not read as a CourseViewInfo, and courses the learner already holds, are
    // skipped.
    if (!course || courses.hasSelectedCourse(course->id)) continue;
    const auto units = courses.getScoViewInfosWithCourseViewInfo(course, false);
    if (!units) continue;
    for (const auto& unit : *units) {
      if (unit->videoUrl && !unit->videoUrl->empty()) {
        course_ = course;
        say(pf::format("  %@ \"%@\" (%@, %lu units)", text(course->id), text(course->courseTitle),
                       text(course->courseStandard), units->size()));
        return true;
      }
    }
  }
  say("- catalogue: no course left to select with a video unit");
  return false;
}

bool Walkthrough::selectCourse() {
  CourseService courses(delegate_);
  const double now = pf::Date::now().seconds;
  // The selection runs from now until 30 × 86400 = 2,592,000 seconds later.
  const auto selected = courses.addSelectCourse(course_, pf::Date{now}, pf::Date{now + 30 * 86400.0});
  // Both a returned course and the course showing as held are needed.
  if (!selected || !courses.hasSelectedCourse(course_->id)) {
    say(pf::format("- selection of %@: refused", text(course_->id)));
    return false;
  }
  // The selected copy replaces the catalogue row for the later steps.
  course_ = selected;
  const auto units = courses.getScoViewInfosWithCourseViewInfo(course_, true);
  if (units) {
    for (const auto& unit : *units) {
      if (unit->videoUrl && !unit->videoUrl->empty()) {
        unit_ = unit;
        break;
      }
    }
  }
  say(pf::format("- selected %@ for 30 days; my courses now %lu", text(course_->id),
                 courses.getMyCourse().size()));
  // Fails when the selected course lists no unit with a non-empty video URL.
  return unit_ != nullptr;
}

bool Walkthrough::downloadUnit() {
  const auto downloads = DownloadService::instance();
  if (!downloads->startDownloadingSco(unit_)) {
    say(pf::format("- download of %@: refused", text(unit_->scoId)));
    return false;
  }
  const auto finished = [&] {
    const auto record = downloads->sdiWithScoId(unit_->scoId);
    // Ends the wait once the record is complete or its state is kFailed or later. A record not
    // there yet keeps the wait going.
    return record && (record->isComplete() || record->downloadState >= DownloadInfo::kFailed);
  };
  pf::RunLoop::main()->runUntilTrue(finished, kTransferTimeout);
  const auto record = downloads->sdiWithScoId(unit_->scoId);
  const auto file = downloads->vedioPathWithScoID(unit_->scoId);
  // Success needs a complete record and a file path, so a timeout or a failed transfer lands here.
  if (!record || !record->isComplete() || !file) {
    say(pf::format("- download of %@ \"%@\": did not finish", text(unit_->scoId), text(unit_->scoName)));
    return false;
  }
  say(pf::format("- downloaded %@ \"%@\": %llu bytes to %@", text(unit_->scoId), text(unit_->scoName),
                 record->totalSize, *file));
  return true;
}

bool Walkthrough::studyStretch() {
  CoursePlayerService player(delegate_);
  // totalTime is in milliseconds; 0 or less falls back to 40 s. With totalTime 15000, the length
  // is 15 s and the position is min(20, 15) × 1000 = 15000 ms. With 90000, the position is 20000
  // ms.
  const double length = unit_->totalTime > 0 ? unit_->totalTime / 1000.0 : kStretchSeconds * 2;
  unit_->currentPosition = static_cast<int>(std::min(kStretchSeconds, length) * 1000);
  player.saveStudyRecordWithCourse(course_, unit_, kStretchSeconds, length);
  const auto record = CourseService(delegate_).courseStudyRecordOfCourse(course_->id);
  say(pf::format("- studied %@ for %.0f s from the downloaded file: unit at %.1f%%, course at %.1f%%",
                 text(unit_->scoId), kStretchSeconds, unit_->studyRate, record ? record->studyRate : 0.0f));
  // Fails only when no study record of the course is found after saving.
  return record != nullptr;
}

bool Walkthrough::sync(const char* label) {
  struct Ended {
    bool done = false;
    std::optional<std::string> failure;
  };
  // Held by shared_ptr so both completion blocks and the wait below see the same Ended.
  auto ended = std::make_shared<Ended>();
  // The delegate is captured by value, so the work block keeps its own reference.
  pf::WorkHop<Ended>(ended).run([delegate = delegate_] { CourseSyncService(delegate).syncCourseInfoAndStudyRecord(); },
                                [](Ended& sync) { sync.done = true; },
                                [](Ended& sync, const pf::HopFailure& failure) {
                                  sync.done = true;
                                  sync.failure = failure.description;
                                });
  // Either completion sets done. If neither has run within 120 s, the step fails.
  pf::RunLoop::main()->runUntilTrue([&] { return ended->done; }, kSyncTimeout);
  if (!ended->done) {
    say(pf::format("- sync (%s): did not end in time", label));
    return false;
  }
  if (ended->failure) {
    say(pf::format("- sync (%s) failed: %@", label, *ended->failure));
    return false;
  }
  CourseService courses(delegate_);
  std::string held;
  for (const auto& course : courses.getMyCourse()) {
    held += pf::format(" %@ %.1f%%", text(course->id), course->studyRate);
  }
  say(pf::format("- sync (%s) of courses and study records with the server; held:%@", label, held));
  return true;
}

void Walkthrough::signOut() {
  // Skipped when nobody is signed in, such as after a refused sign-in.
  if (!CommonService().getCurrentUser()) return;
  LoginService::signOut();
  say("- signed out: no current user, no session, download lists dropped");
}

}  // namespace app
