// The blog row: its layout for what a blog holds (a table of blogs, phone and tablet), rows reused
// while scrolling through mixed blogs, and a reused row's picture opening one focus screen.

#include <gtest/gtest.h>

#include <cmath>

#include "app/components/photozoom/PhotoZoomManager.h"
#include "app/components/richlabel/RichLabel.h"
#include "app/controller/blg/feeds/MyBlogTableViewController.h"
#include "app/model/blg/Topic.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/app/controller/blg/feeds/BlgFeedJourneyTest.h"
#include "ui/base/BaseUIImageView.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace blg_feed_row_test {

// Fixture run once for each screen profile in the instantiation at the end of the file, so every
// layout check is made on both phone and tablet bounds.
class BlgFeedRowTest : public BlgFeedJourneyTest, public ::testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  // The profile reaches the base fixture before any screen is set up, so `sx()` and `sy()` read
  // bounds that already match it.
  BlgFeedRowTest() : BlgFeedJourneyTest(GetParam()) {}

  // Builds an original blog whose id is "T-" plus the nick. `topics` adds a single topic,
  // `picture` sets all three picture sizes to addresses on the test server, and `comments` feeds
  // the comment count so the row tests can widen it.
  std::shared_ptr<Blog> blog(const std::string& nick, bool topics, bool picture, long long comments = 3) {
    auto made = std::make_shared<Blog>();
    made->blogId = "T-" + nick;
    made->nickName = nick;
    made->blogType = Blog::kTypeOrigin;
    made->content = "今天的学习笔记：@王芳 推荐的课程很好。";
    made->createTime = pf::Date{pf::Clock::now() - 120};
    made->commentsCnt = comments;
    made->broadcastCnt = 2;
    if (topics) {
      auto topic = std::make_shared<Topic>();
      topic->topicId = "WT-001";
      topic->title = "新员工培训";
      made->topicList = std::make_shared<pf::Array>(pf::Array{pf::Value(topic)});
    }
    if (picture) {
      made->smallPicture = server->url("/media/blg/picture/T-small.png");
      made->normalPicture = server->url("/media/blg/picture/T-normal.png");
      made->largerPicture = server->url("/media/blg/picture/T-larger.png");
    }
    return made;
  }
  // A repost is itself made with pictures, so any own picture shown in the row means the repost
  // path forgot to hide it; the source goes in `refBlog`.
  std::shared_ptr<Blog> repostOf(const std::shared_ptr<Blog>& source) {
    auto made = blog("转发者", false, true);
    made->blogType = Blog::kTypeBroadcast;
    made->refBlog = source;
    return made;
  }
  // Loads a fresh cell from its nib for each call, so no state carries over between fills, and
  // lets the home list fill it; the default is the measuring fill.
  std::shared_ptr<BlgMainCell> filled(const Blog& shown, BlgBlogRows::Fill fill = BlgBlogRows::Fill::Measured) {
    auto cell = std::dynamic_pointer_cast<BlgMainCell>(ViewUtil::viewFromNibOfClass(BlgMainCell::kClassName));
    home()->fillCell(*cell, shown, fill);
    return cell;
  }
  // Horizontal scale against a 320-wide base, e.g. a 640-wide screen gives 2.
  double sx() const { return pf::Screen::mainScreen().bounds().width() / 320; }
  // Vertical scale against a 480-high base; the gaps below are multiples of it.
  double sy() const { return pf::Screen::mainScreen().bounds().height() / 480; }
};

// Faults caught: the source line, topics or picture out of order or unscaled, a topic label or picture
// left showing when the blog has none, a height that cuts the counts.
TEST_P(BlgFeedRowTest, TheRowStacksTextTopicsPictureAndCountsInOrder) {
  openModule();
  // The gap between stacked blocks, e.g. 8 when `sy()` is 2.
  const double gap = 4 * sy();
  {
    SCOPED_TRACE("bare origin");
    auto cell = filled(*blog("甲", false, false));
    const pf::Rect content = cell->contentLabel.lock()->frame();
    EXPECT_TRUE(cell->topicLabel.lock()->isHidden());
    EXPECT_TRUE(cell->contentImageView.lock()->isHidden());
    EXPECT_TRUE(cell->orginBGTop.lock()->isHidden());
    // The source line must start below whichever is lower, the text or the avatar, so a one-line
    // text still clears the avatar.
    const double bottom = std::max(content.maxY(), cell->avatarImageView.lock()->frame().maxY());
    EXPECT_NEAR(cell->fromLabel.lock()->frame().minY(), bottom + gap, 0.01);
    // The row's height ends 5 scaled points below the repost icon; a shorter height would cut the
    // counts.
    EXPECT_NEAR(cell->frame().height(), cell->broadcastIMG.lock()->frame().maxY() + 5 * sy(), 0.01);
    // The text frame must be at least its optimum height, or its last lines would be clipped.
    EXPECT_GE(content.height(), cell->contentLabel.lock()->optimumSize().height);
  }
  {
    SCOPED_TRACE("chips and picture");
    auto cell = filled(*blog("乙", true, true));
    const pf::Rect content = cell->contentLabel.lock()->frame();
    const pf::Rect topic = cell->topicLabel.lock()->frame();
    const pf::Rect picture = cell->contentImageView.lock()->frame();
    EXPECT_FALSE(cell->topicLabel.lock()->isHidden());
    EXPECT_NEAR(topic.minY(), content.maxY() + gap, 0.01);
    EXPECT_FALSE(cell->contentImageView.lock()->isHidden());
    EXPECT_NEAR(picture.minY(), topic.maxY() + 2 * sy(), 0.01);
    // The picture keeps a fixed 60-point height on every profile, unlike the scaled gaps around
    // it.
    EXPECT_NEAR(picture.height(), 60, 0.01) << "the picture's height is not scaled";
    EXPECT_NEAR(picture.minX(), content.minX(), 0.01);
    EXPECT_NEAR(cell->fromLabel.lock()->frame().minY(), picture.maxY() + gap, 0.01);
  }
  {
    SCOPED_TRACE("a repost of a picture, framed");
    auto cell = filled(*repostOf(blog("丙", true, true)));
    const pf::Rect top = cell->orginBGTop.lock()->frame();
    const pf::Rect center = cell->orginBGCenter.lock()->frame();
    const pf::Rect bottom = cell->orginBGBottom.lock()->frame();
    const pf::Rect picture = cell->originImageView.lock()->frame();
    EXPECT_TRUE(cell->contentImageView.lock()->isHidden());
    EXPECT_FALSE(cell->originTopicLabel.lock()->isHidden());
    // The repost frame's three pieces overlap by 2 scaled points at each seam, as the expectations
    // below show.
    EXPECT_NEAR(top.minY(), cell->contentLabel.lock()->frame().maxY() + 2 * sy(), 0.01);
    EXPECT_NEAR(center.minY(), top.maxY() - 2 * sy(), 0.01);
    // The centre piece stretches exactly to the source picture's bottom edge.
    EXPECT_NEAR(center.maxY(), picture.maxY(), 0.01) << "the frame closes at the picture";
    EXPECT_NEAR(bottom.minY(), center.maxY() - 2 * sy(), 0.01);
    EXPECT_NEAR(cell->fromLabel.lock()->frame().minY(), bottom.maxY() + gap, 0.01);
  }
  {
    SCOPED_TRACE("five-digit counts");
    auto small = filled(*blog("丁", false, false, 0));
    auto large = filled(*blog("戊", false, false, 12345));
    // Counts end 2 scaled points inside the text's right edge.
    const double right = large->contentLabel.lock()->frame().maxX() - 2 * sx();
    const pf::Rect count = large->commentsLabel.lock()->frame();
    EXPECT_EQ(small->commentsLabel.lock()->text(), "0");
    EXPECT_NEAR(count.maxX(), right, 0.01) << "counts stay right-aligned";
    // "12345" must take more than three times the width of "0", showing the label sizes to its
    // text rather than to a fixed width.
    EXPECT_GT(count.width(), small->commentsLabel.lock()->frame().width() * 3);
    EXPECT_NEAR(large->commentsIMG.lock()->frame().maxX(), count.minX() - 2 * sx(), 0.01);
    EXPECT_LT(large->broadcastLabel.lock()->frame().maxX(), small->broadcastLabel.lock()->frame().maxX())
        << "a wider count pushes the repost count left";
    // The repost count sits 5 scaled points left of the comments icon, so it moves left as the
    // comment count widens.
    EXPECT_NEAR(large->broadcastLabel.lock()->frame().maxX(), large->commentsIMG.lock()->frame().minX() - 5 * sx(), 0.01);
  }
}

// Faults caught: a reused row keeping another blog's picture, chips, repost frame or source line,
// or a picture whose tap opens two focus screens after reuse.
// A row measured for its height must lay out as the shown one and start no picture load: every
// height asked (each page appended, rows dropped and brought back) started and cancelled the row's
// avatar and pictures.
TEST_P(BlgFeedRowTest, AMeasuredRowLaysOutAsTheShownOneAndLoadsNoPicture) {
  openModule();
  // Covers the three shapes a row lays out differently: bare, topics with a picture, and a repost
  // of a pictured blog.
  for (const auto& shown : {blog("甲", false, false), blog("乙", true, true), repostOf(blog("丙", true, true))}) {
    SCOPED_TRACE(*shown->nickName);
    const auto measured = filled(*shown, BlgBlogRows::Fill::Measured);
    const auto drawn = filled(*shown, BlgBlogRows::Fill::Shown);
    // Both fills must give the same height, or the table's row heights would disagree with the
    // rows it draws.
    EXPECT_DOUBLE_EQ(measured->frame().height(), drawn->frame().height());
    for (const auto& [a, b] : {std::pair{measured->contentImageView.lock(), drawn->contentImageView.lock()},
                               std::pair{measured->originImageView.lock(), drawn->originImageView.lock()}}) {
      EXPECT_EQ(a->isHidden(), b->isHidden());
      EXPECT_EQ(a->frame().minY(), b->frame().minY());
      // A null current load means the measuring fill started no download for this view.
      EXPECT_EQ(ImageViewWebCache::currentImageLoad(*a), nullptr) << "a measured row loads its picture";
    }
    EXPECT_EQ(ImageViewWebCache::currentImageLoad(*measured->avatarImageView.lock()), nullptr)
        << "a measured row loads its avatar";
    // Only a blog with a picture, its own or its source's, must start a load when shown; a
    // repost's picture lives in `originImageView`.
    if (shown->smallPicture || (shown->refBlog && shown->refBlog->smallPicture)) {
      const auto picture = shown->refBlog ? drawn->originImageView.lock() : drawn->contentImageView.lock();
      EXPECT_NE(ImageViewWebCache::currentImageLoad(*picture), nullptr) << "the shown row loads its picture";
    }
  }
}

TEST_P(BlgFeedRowTest, ScrollingBothWaysShowsEachRowsOwnBlog) {
  openModule();
  auto list = home();
  // Pages until at least 40 rows exist, so scrolling has to reuse cells across blogs of different
  // shapes.
  while (list->resourceArr->size() < 40 && list->canLoadMore()) {
    ASSERT_TRUE(list->loadMore());
    waitForList(*list);
  }
  ASSERT_GE(list->resourceArr->size(), 40u);
  auto table = list->tableView();
  // A third of the visible height per step, so each row is checked at several offsets while on
  // screen.
  const double step = table->bounds().height() / 3;
  auto checkVisible = [&] {
    for (const auto& path : table->indexPathsForVisibleRows()) {
      auto cell = std::dynamic_pointer_cast<BlgMainCell>(table->cellForRowAtIndexPath(path));
      ASSERT_TRUE(cell);
      const auto held = list->blogAt(path.row);
      ASSERT_TRUE(held) << "row " << path.row;
      const Blog& shown = *held;
      SCOPED_TRACE(shown.blogId.value_or(""));
      const bool broadcast = shown.blogType == Blog::kTypeBroadcast;
      // A repost never shows its own picture, so it expects one only for non-repost blogs with a
      // small picture.
      const bool picture = !broadcast && shown.smallPicture;
      const bool chips = shown.topicList && !shown.topicList->empty();
      EXPECT_EQ(cell->nickNameLabel.lock()->text(), shown.nickName);
      EXPECT_EQ(cell->contentImageView.lock()->isHidden(), !picture);
      EXPECT_EQ(cell->topicLabel.lock()->isHidden(), !chips);
      EXPECT_EQ(cell->orginBGTop.lock()->isHidden(), !broadcast);
      EXPECT_EQ(cell->originContentLabel.lock()->text().empty(), !broadcast);
      // Reuse must not add another tap recognizer each time, or one tap would open two focus
      // screens.
      EXPECT_LE(cell->contentImageView.lock()->gestureRecognizers().size(), 1u) << "zoom installed once";
    }
  };
  // The loop may stop short of this offset when it is not a multiple of `step`; the upward pass
  // starts from it exactly.
  const double end = table->contentSize().height - table->bounds().height();
  for (double y = 0; y <= end; y += step) {
    table->setContentOffset({0, y});
    JourneyDriver::settle(0.05);
    checkVisible();
    // Stops at the first failing offset, so one fault does not repeat for every later step.
    if (HasFailure()) return;
  }
  // Going back up refills cells last filled on the way down, which is where stale content would
  // show.
  for (double y = end; y >= 0; y -= step) {
    table->setContentOffset({0, y});
    JourneyDriver::settle(0.05);
    checkVisible();
    if (HasFailure()) return;
  }
}

// Faults caught: a blog with only a small picture address asserting in the picture view (or zooming
// an empty address); a list without a module root zooming over nothing.
TEST_P(BlgFeedRowTest, AMissingPictureSizeFallsBackAndAListWithoutRootZoomsOverItsScreen) {
  openModule();
  auto onlySmall = blog("己", false, true);
  // Leaves only the small address: normal absent, larger empty.
  onlySmall->normalPicture.reset();
  onlySmall->largerPicture = "";
  auto cell = filled(*onlySmall);
  auto picture = cell->contentImageView.lock();
  EXPECT_FALSE(picture->isHidden());
  // Both larger size flags fall back to the small address instead of an empty or missing one.
  EXPECT_EQ(picture->imageUrlForImageSizeFlag(2)->absoluteString(), *onlySmall->smallPicture);
  EXPECT_EQ(picture->imageUrlForImageSizeFlag(3)->absoluteString(), *onlySmall->smallPicture);
  PhotoZoomManager manager;
  // Zooming uses the same fallback address.
  EXPECT_EQ(home()->photoZoomManagerMediaURLForView(manager, *picture), *onlySmall->smallPicture);

  // A list added as a plain child, with no module root handed to it.
  auto orphan = std::make_shared<MyBlogTableViewController>();
  tabStack()->topViewController()->addChildViewController(orphan);
  // Asking for the view loads it, as showing the list would.
  orphan->view();
  EXPECT_TRUE(orphan->parentController.expired());
  // Even without a root, zooming still finds a parent screen to present over.
  EXPECT_TRUE(orphan->parentViewControllerForPhotoZoomManager(manager)) << "a screen to zoom over";
}

// Phone and tablet are the two profiles each test runs on.
INSTANTIATE_TEST_SUITE_P(Profiles, BlgFeedRowTest,
                         ::testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet));

}  // namespace blg_feed_row_test

}  // namespace app
