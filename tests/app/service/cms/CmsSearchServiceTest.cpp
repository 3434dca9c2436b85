/*
 * Checks the signed-in user's history of course searches: newest first, a repeated text moved to
 * the top without a new row, at most ten rows per user with the oldest dropped, and nothing stored
 * without a user or a text. A virtual clock is installed before each test and removed after it.
 * Each search advances the clock one second, so the times that order the history never tie.
 */
#include "app/service/cms/CmsSearchService.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/VirtualClock.h"
#include "tests/app/support/AppSandbox.h"

namespace app {

namespace {

class CmsSearchServiceTest : public AppSandbox {
 protected:
  void SetUp() override {
    AppSandbox::SetUp();
    pf::Clock::install(clock_);
    ASSERT_EQ(launch(), InitService::DatabaseStart::Created);
    signIn("U1");
    searches_ = std::make_unique<CmsSearchService>();
  }
  void TearDown() override {
    pf::Clock::install(nullptr);
    AppSandbox::TearDown();
  }

  static void signIn(const std::string& userId) {
    auto user = std::make_shared<User>();
    user->userId = userId;
    CommonService().updateCurrentUser(user);
  }
  // Each search a second after the one before, as a user types them.
  void search(const std::string& text) {
    // Advancing before the save gives the first search the origin plus 1 and the fourth the origin
    // plus 4.
    clock_->advance(1);
    ASSERT_TRUE(searches_->updateCourseSearchTableWithSearchStr(text)) << text;
  }
  std::vector<std::string> history() {
    std::vector<std::string> titles;
    for (const auto& search : searches_->findAllCourseSearchInfo())
      titles.push_back(search->title.value_or("nil"));
    return titles;
  }
  int storedRows() {
    return VelkDBHelper::instance()
        ->queryForSingleResult(6, "select count(*) from cms_search_info")
        .intValue();
  }

  std::shared_ptr<pf::VirtualClock> clock_ = std::make_shared<pf::VirtualClock>();
  std::unique_ptr<CmsSearchService> searches_;
};

TEST_F(CmsSearchServiceTest, NewestSearchComesFirstAndARepeatMovesUpWithoutANewRow) {
  for (const char* text : {"沟通", "safety", "领导力"}) search(text);
  EXPECT_EQ(history(), (std::vector<std::string>{"领导力", "safety", "沟通"}));
  search("沟通");
  EXPECT_EQ(history(), (std::vector<std::string>{"沟通", "领导力", "safety"}));
  EXPECT_EQ(storedRows(), 3);
  ASSERT_FALSE(searches_->findAllCourseSearchInfo().empty());
  const auto newest = searches_->findAllCourseSearchInfo().front();
  EXPECT_EQ(newest->userId, "U1");
  // The repeat is the fourth search, so its time is the clock origin plus four seconds.
  EXPECT_DOUBLE_EQ(newest->lastTime->seconds, pf::VirtualClock::kDefaultWallOrigin + 4);
}

TEST_F(CmsSearchServiceTest, TheEleventhSearchPushesOutTheOldest) {
  for (int i = 1; i <= 10; ++i) search("t" + std::to_string(i));
  EXPECT_EQ(history().size(), 10u);
  search("t11");
  const std::vector<std::string> expected = {"t11", "t10", "t9", "t8", "t7", "t6", "t5", "t4", "t3", "t2"};
  EXPECT_EQ(history(), expected);
  // Searching an old text again reorders and never evicts.
  search("t2");
  ASSERT_FALSE(history().empty());
  EXPECT_EQ(history().front(), "t2");
  EXPECT_EQ(history().size(), 10u);
  search("t12");
  // After t11 evicted t1 and t2 moved up, t3 is the oldest, so t12 pushes out t3 and t4 becomes
  // last.
  EXPECT_EQ(history().back(), "t4");
  EXPECT_EQ(storedRows(), 10);
}

TEST_F(CmsSearchServiceTest, EachUserKeepsAHistoryOfHisOwn) {
  for (int i = 1; i <= 10; ++i) search("u1-" + std::to_string(i));
  signIn("U2");
  EXPECT_TRUE(history().empty());
  search("u1-5");  // the same text as another user's is a search of his own
  for (int i = 1; i <= 10; ++i) search("u2-" + std::to_string(i));
  EXPECT_EQ(history().size(), 10u);
  ASSERT_FALSE(history().empty());
  // U2 now has u1-5 and ten searches of his own, eleven in all, so u1-5 went out and u2-1 is the
  // oldest.
  EXPECT_EQ(history().back(), "u2-1");
  signIn("U1");
  // U1's ten are untouched by U2's evictions.
  EXPECT_EQ(history().size(), 10u);
  ASSERT_FALSE(history().empty());
  EXPECT_EQ(history().front(), "u1-10");
  EXPECT_EQ(history().back(), "u1-1");
}

TEST_F(CmsSearchServiceTest, NothingIsRememberedWithoutAUserOrAText) {
  EXPECT_FALSE(searches_->updateCourseSearchTableWithSearchStr(std::nullopt));
  EXPECT_FALSE(searches_->updateCourseSearchTableWithSearchStr(""));
  // Signed out, even a valid text is refused.
  CommonService().updateCurrentUser(nullptr);
  EXPECT_FALSE(searches_->updateCourseSearchTableWithSearchStr("沟通"));
  EXPECT_TRUE(searches_->findAllCourseSearchInfo().empty());
  EXPECT_EQ(storedRows(), 0);
}

}  // namespace

}  // namespace app
