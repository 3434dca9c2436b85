// Where a blog written here says it came from, in the home feed and in its detail.

#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "tests/app/controller/blg/detail/BlgDetailJourneyTest.h"

namespace app {

namespace blg_client_label_test {

class BlgClientLabelTest : public BlgDetailJourneyTest {};

// Fault caught: a blog written at the desktop reading "来自 iPhone客户端".
TEST_F(BlgClientLabelTest, ABlogWrittenHereNamesThisClient) {
  tapRightButton(*blgRoot->blgAllViewController);
  settle();
  auto composer = top<WriteBlogViewController>();
  ASSERT_TRUE(composer);
  composer->blogText.lock()->becomeFirstResponder();
  pf::HeadlessHost(window).typeText("桌面上写的一条");
  tapRightButton(*composer);
  waitForBoxToHide();
  waitForList(*home());
  ASSERT_TRUE(home()->blogAt(0));
  EXPECT_EQ(home()->blogAt(0)->content, "桌面上写的一条");
  EXPECT_EQ(home()->blogAt(0)->clientType, "LINUX_DESKTOP");
  auto row = blogRow(*home(), 0);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->fromLabel.lock()->text(), "Linux客户端");
}

}  // namespace blg_client_label_test

}  // namespace app
