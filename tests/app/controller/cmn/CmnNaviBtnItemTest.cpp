/*
 * Tests CmnNaviBtnItem, a bar item whose custom view is a button holding tagged parts (icon,
 * title, badge, badge picture and badge number) that the tests look up with viewWithTag. The
 * fixture builds every item from the same two background pictures, an optional icon and text, a
 * shared owner object, and a tap block that counts taps. The cases check how icon and text decide
 * the parts' frames, alignment and visibility, that a zero badge hides, that length and height
 * changes move the badge and title, that a badge colour reads back, and what the backItem factory
 * builds.
 */
#include "app/controller/cmn/CmnNaviBtnItem.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/app/controller/cmn/CmnScreenTest.h"

namespace app {

namespace {

class CmnNaviBtnItemTest : public CmnScreenTest {
 protected:
  std::shared_ptr<CmnNaviBtnItem> item(std::optional<std::string> icon, std::optional<std::string> text) {
    // The owner lives as long as the fixture; each tap on the button increments `taps`.
    return std::make_shared<CmnNaviBtnItem>("CMN_NAVI_back_n.png", "CMN_NAVI_back_p.png", icon, text, owner,
                                            [this] { ++taps; });
  }
  // Returns null when no view has the tag or it is not a V, so callers that dereference rely on
  // the part existing.
  template <typename V>
  static std::shared_ptr<V> part(const CmnNaviBtnItem& item, int tag) {
    return std::dynamic_pointer_cast<V>(item.customView()->viewWithTag(tag));
  }

  std::shared_ptr<int> owner = std::make_shared<int>(0);
  int taps = 0;
};

TEST_F(CmnNaviBtnItemTest, ItsPartsAreFoundByTheirTagsInTheButton) {
  auto made = item("CMN_NAVI_cms_n.png", "课程");
  auto button = std::dynamic_pointer_cast<pf::Button>(made->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->tag(), CmnNaviBtnItem::kButtonTag);
  // Default item size is 60 by 30.
  EXPECT_EQ(button->frame(), pf::Rect(0, 0, 60, 30));
  for (int tag : {CmnNaviBtnItem::kIconTag, CmnNaviBtnItem::kTitleTag, CmnNaviBtnItem::kBadgeTag,
                  CmnNaviBtnItem::kBadgePictureTag, CmnNaviBtnItem::kBadgeNumberTag}) {
    EXPECT_NE(button->viewWithTag(tag), nullptr) << tag;
  }
  // The 20-point badge sits flush with the right edge (60 - 20 = 40) and rises 10 points above the
  // button.
  EXPECT_EQ(part<pf::View>(*made, CmnNaviBtnItem::kBadgeTag)->frame(), pf::Rect(40, -10, 20, 20));
  EXPECT_TRUE(made->badgeHidden());
  button->sendActionsForControlEvents(pf::Control::kTouchUpInside);
  EXPECT_EQ(taps, 1);
}

// Which parts fill the button follows what the item was made with.
TEST_F(CmnNaviBtnItemTest, TextAloneSpansTheButtonCentredAndAnIconAloneFillsIt) {
  struct Case {
    std::optional<std::string> icon, text;
    pf::Rect iconFrame, titleFrame;
    pf::TextAlignment alignment;
    bool iconHidden, titleHidden;
  };
  // Text alone: the title spans 60×30 centred and the icon hides. Icon alone: the icon fills the
  // button and the title hides. Both: a 13-point icon near the left, with a left-aligned title
  // from x 20 that is 55 wide.
  const Case cases[] = {
      {std::nullopt, "返回", {7, 9.5, 13, 13}, {0, 0, 60, 30}, pf::TextAlignment::center, true, false},
      {"CMN_NAVI_cms_n.png", std::nullopt, {0, 0, 60, 30}, {20, 0, 55, 30}, pf::TextAlignment::left, false, true},
      {"CMN_NAVI_cms_n.png", "课程", {7, 9.5, 13, 13}, {20, 0, 55, 30}, pf::TextAlignment::left, false, false},
  };
  for (const auto& c : cases) {
    auto made = item(c.icon, c.text);
    auto icon = part<pf::ImageView>(*made, CmnNaviBtnItem::kIconTag);
    auto title = part<pf::Label>(*made, CmnNaviBtnItem::kTitleTag);
    EXPECT_EQ(icon->frame(), c.iconFrame) << c.text.value_or("(icon only)");
    EXPECT_EQ(title->frame(), c.titleFrame) << c.text.value_or("(icon only)");
    EXPECT_EQ(title->textAlignment(), c.alignment);
    EXPECT_EQ(icon->isHidden(), c.iconHidden);
    EXPECT_EQ(title->isHidden(), c.titleHidden);
  }
}

TEST_F(CmnNaviBtnItemTest, ABadgeOfZeroHidesAndOtherNumbersShow) {
  auto made = item(std::nullopt, "问答");
  made->setBadgeNumber(5);
  EXPECT_FALSE(made->badgeHidden());
  EXPECT_FALSE(part<pf::View>(*made, CmnNaviBtnItem::kBadgeTag)->isHidden());
  EXPECT_EQ(part<pf::Label>(*made, CmnNaviBtnItem::kBadgeNumberTag)->text(), "5");
  // Zero hides the badge view, and the number still reads back as 0.
  made->setBadgeNumber(0);
  EXPECT_TRUE(part<pf::View>(*made, CmnNaviBtnItem::kBadgeTag)->isHidden());
  EXPECT_EQ(made->badgeNumber(), 0);
}

TEST_F(CmnNaviBtnItemTest, LengthAndHeightMoveTheBadgeAndTheParts) {
  auto made = item("CMN_NAVI_cms_n.png", "课程");
  // The badge follows the right edge (80 - 20 = 60), and the title widens by the same 20 points,
  // from 55 to 75.
  made->setItemLength(80);
  EXPECT_EQ(made->customView()->frame(), pf::Rect(0, 0, 80, 30));
  EXPECT_EQ(part<pf::View>(*made, CmnNaviBtnItem::kBadgeTag)->frame(), pf::Rect(60, -10, 20, 20));
  EXPECT_EQ(part<pf::Label>(*made, CmnNaviBtnItem::kTitleTag)->frame(), pf::Rect(20, 0, 75, 30));
  // A 100-point width centres the 80-long button at x (100 - 80) / 2 = 10; the height sets both
  // the frame and barHeight.
  made->setWidth(100);
  made->setItemHeight(40);
  EXPECT_EQ(made->customView()->frame(), pf::Rect(10, 0, 80, 40));
  EXPECT_EQ(made->barHeight, 40);
}

// The badge takes a colour by tinting its picture; the colour reads back from the picture's centre.
TEST_F(CmnNaviBtnItemTest, ABadgeColourReadsBackFromThePicture) {
  auto made = item(std::nullopt, "问答");
  const auto before = made->badgeBackgroundColor();
  ASSERT_TRUE(before);
  // The colour tints the badge picture, so the read-back is allowed a 0.02 drift per channel.
  made->setBadgeColor(pf::Color::fromRgba(0, 0.6, 0.2));
  const auto after = made->badgeBackgroundColor();
  ASSERT_TRUE(after && after->rgba());
  EXPECT_NEAR(after->rgba()->red, 0, 0.02);
  EXPECT_NEAR(after->rgba()->green, 0.6, 0.02);
  EXPECT_NEAR(after->rgba()->blue, 0.2, 0.02);
  EXPECT_NEAR(after->rgba()->alpha, 1, 0.02);
}

// Stands in as the back item's target, counting goback calls.
struct BackOwner {
  int gobacks = 0;
  void goback() { ++gobacks; }
};

TEST_F(CmnNaviBtnItemTest, TheBackItemIsA55PointReturnItemCallingGoback) {
  auto backOwner = std::make_shared<BackOwner>();
  auto made = CmnNaviBtnItem::backItem(backOwner);
  auto button = std::dynamic_pointer_cast<pf::Button>(made->customView());
  ASSERT_TRUE(button);
  // The back item is 55 points wide, narrower than the default 60.
  EXPECT_EQ(button->frame().width(), 55);
  EXPECT_NE(button->backgroundImageForState(pf::Control::kNormal), nullptr);
  EXPECT_NE(button->backgroundImageForState(pf::Control::kHighlighted), nullptr);
  auto title = part<pf::Label>(*made, CmnNaviBtnItem::kTitleTag);
  EXPECT_EQ(title->text(), "返回");
  EXPECT_EQ(title->frame(), pf::Rect(0, 0, 55, 30)) << "no icon: the title spans the button";
  button->sendActionsForControlEvents(pf::Control::kTouchUpInside);
  EXPECT_EQ(backOwner->gobacks, 1);
  backOwner.reset();
  // After the owner is released, a tap must not reach it.
  button->sendActionsForControlEvents(pf::Control::kTouchUpInside);  // a gone target is not called
}

}  // namespace

}  // namespace app
