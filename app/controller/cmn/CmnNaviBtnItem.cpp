/*
 * Builds a bar item from a background button that carries an icon, a title and a badge as
 * subviews, each found again through customView() by its tag. The hidden flags and
 * barWidth/barHeight decide the frames through the two frame functions. reframeParts applies them
 * again after each resize. The badge is a picture with a number label on it, and its colour comes
 * from tinting that picture.
 */
#include "app/controller/cmn/CmnNaviBtnItem.h"

#include "app/controller/cmn/ImageEditor.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// An absent name gives a null image, which leaves that background or icon empty.
std::shared_ptr<pf::Image> bundlePicture(const std::optional<std::string>& name) {
  return name ? pf::Image::named(*name, pf::Screen::mainScreen().scale()) : nullptr;
}

}  // namespace

std::shared_ptr<CmnNaviBtnItem> CmnNaviBtnItem::backItem(std::weak_ptr<void> target, std::function<void()> goback) {
  auto item = std::make_shared<CmnNaviBtnItem>("CMN_NAVI_back_n.png", "CMN_NAVI_back_p.png", std::nullopt, "返回",
                                               std::move(target), std::move(goback));
  // With a title and no icon the title fills the bar; shrinking from the default 60 to 55 resizes
  // the button and puts the title again at 55 × 30, centred.
  item->setItemLength(55);
  return item;
}

CmnNaviBtnItem::CmnNaviBtnItem(const std::optional<std::string>& image, const std::optional<std::string>& highlight,
                               const std::optional<std::string>& iconName, const std::optional<std::string>& text,
                               std::weak_ptr<void> target, std::function<void()> action) {
  auto background = std::make_shared<pf::Button>(pf::Rect(0, 0, barWidth, barHeight));
  background->setTag(kButtonTag);
  background->setBackgroundImage(bundlePicture(image), pf::Control::kNormal);
  background->setBackgroundImage(bundlePicture(highlight), pf::Control::kHighlighted);
  background->addTarget(std::move(target), "action",
                        [action = std::move(action)](pf::Control&, unsigned) {
                          if (action) action();
                        },
                        pf::Control::kTouchUpInside);

  // The starting frames depend on which parts are given: with no text the icon fills the whole 60
  // × 30 bar, and with no icon the title does.
  auto iconView = std::make_shared<pf::ImageView>(iconFrameForTitleHidden(!text));
  iconView->setTag(kIconTag);
  iconView->setImage(bundlePicture(iconName));

  auto titleLabel = std::make_shared<pf::Label>(titleLabelFrameForIconHidden(!iconName));
  titleLabel->setTag(kTitleTag);
  titleLabel->setText(text);
  titleLabel->setFont(pf::Font::systemFont(13));
  titleLabel->setTextAlignment(pf::TextAlignment::left);
  titleLabel->setBackgroundColor(pf::Color::clear());
  titleLabel->setTextColor(pf::Color::white());

  // The badge sits at x = barWidth − 20 = 40, y = −10, so it sticks out above the button's top
  // right.
  auto badgeView = std::make_shared<pf::View>(pf::Rect(barWidth - 20, -10, badgeWidth, badgeHeight));
  badgeView->setTag(kBadgeTag);
  badgeView->setBackgroundColor(pf::Color::clear());
  auto badgePicture = std::make_shared<pf::ImageView>(pf::Rect(0, 0, badgeWidth, badgeHeight));
  badgePicture->setTag(kBadgePictureTag);
  badgePicture->setImage(bundlePicture(kBadgeImageName));
  auto badgeLabel = std::make_shared<pf::Label>(pf::Rect(0, 0, badgeWidth, badgeHeight));
  badgeLabel->setTag(kBadgeNumberTag);
  badgeLabel->setBackgroundColor(pf::Color::clear());
  badgeLabel->setFont(pf::Font::systemFont(12));
  badgeLabel->setTextAlignment(pf::TextAlignment::center);
  badgeView->addSubview(badgePicture);
  badgeView->addSubview(badgeLabel);

  background->addSubview(iconView);
  background->addSubview(titleLabel);
  background->addSubview(badgeView);
  // The custom view must be set before the setters below, because they find the parts through
  // customView(). The setters also set the frames and alignment again.
  setCustomView(background);
  setTitleHidden(!text);
  setIconHidden(!iconName);
  // The badge starts hidden and is shown only by setBadgeNumber with a value other than 0.
  setBadgeHidden(true);
}

std::shared_ptr<pf::Button> CmnNaviBtnItem::button() const {
  return std::dynamic_pointer_cast<pf::Button>(customView());
}

std::shared_ptr<pf::ImageView> CmnNaviBtnItem::icon() const {
  // The lookup runs on the custom view, so replacing it with a view that lacks these tags gives
  // null here.
  return std::dynamic_pointer_cast<pf::ImageView>(customView()->viewWithTag(kIconTag));
}

std::shared_ptr<pf::Label> CmnNaviBtnItem::title() const {
  return std::dynamic_pointer_cast<pf::Label>(customView()->viewWithTag(kTitleTag));
}

std::shared_ptr<pf::View> CmnNaviBtnItem::badge() const {
  return customView()->viewWithTag(kBadgeTag);
}

pf::Rect CmnNaviBtnItem::iconFrameForTitleHidden(bool hidden) const {
  // When the title is shown the icon is 13 × 13 at (7, 9.5) on the left; when the title is hidden
  // the icon takes the whole bar.
  return hidden ? pf::Rect(0, 0, barWidth, barHeight) : pf::Rect(7, 9.5, 13, 13);
}

pf::Rect CmnNaviBtnItem::titleLabelFrameForIconHidden(bool hidden) const {
  // When the icon is shown the title starts at x = 20 and is barWidth − 5 wide (55 for the default
  // 60).
  return hidden ? pf::Rect(0, 0, barWidth, barHeight) : pf::Rect(20, 0, barWidth - 5, barHeight);
}

void CmnNaviBtnItem::setTitleHidden(bool hidden) {
  titleHidden_ = hidden;
  title()->setHidden(hidden);
  icon()->setFrame(iconFrameForTitleHidden(hidden));
}

void CmnNaviBtnItem::setIconHidden(bool hidden) {
  iconHidden_ = hidden;
  icon()->setHidden(hidden);
  title()->setFrame(titleLabelFrameForIconHidden(hidden));
  // Once the icon is hidden the title has the whole bar, so its text is centred rather than
  // left-aligned.
  title()->setTextAlignment(hidden ? pf::TextAlignment::center : pf::TextAlignment::left);
}

void CmnNaviBtnItem::setBadgeHidden(bool hidden) {
  badgeHidden_ = hidden;
  badge()->setHidden(hidden);
}

void CmnNaviBtnItem::reframeParts() {
  // The badge frame is reset to 20 × 20 at the top right of the new barWidth. The title and icon
  // take the frames their flags call for.
  badge()->setFrame(pf::Rect(barWidth - 20, -10, 20, 20));
  title()->setFrame(titleLabelFrameForIconHidden(iconHidden_));
  icon()->setFrame(iconFrameForTitleHidden(titleHidden_));
}

void CmnNaviBtnItem::setItemLength(double length) {
  barWidth = length;
  // Only the width changes; the current height is read back from the button, and the button stays
  // at the origin.
  barHeight = customView()->frame().height();
  customView()->setFrame(pf::Rect(0, 0, barWidth, barHeight));
  reframeParts();
}

void CmnNaviBtnItem::setItemHeight(double height) {
  barHeight = height;
  barWidth = customView()->frame().width();
  // Only the height changes; the button keeps its width and is centred across the item's width().
  customView()->setFrame(pf::Rect((width() - barWidth) * 0.5, 0, barWidth, barHeight));
  reframeParts();
}

void CmnNaviBtnItem::setItemSize(pf::Size size) {
  // Length goes first so that the height step reads back the new width.
  setItemLength(size.width);
  setItemHeight(size.height);
}

void CmnNaviBtnItem::setItemTitle(const std::optional<std::string>& text) {
  title()->setText(text);
}

void CmnNaviBtnItem::setIconImg(std::shared_ptr<const pf::Image> image) {
  icon()->setImage(std::move(image));
}

void CmnNaviBtnItem::setItemBackGroundImg(std::shared_ptr<const pf::Image> image) {
  button()->setBackgroundImage(std::move(image), pf::Control::kNormal);
}

void CmnNaviBtnItem::setBadgeNumber(int number) {
  badgeNumber_ = number;
  auto label = std::dynamic_pointer_cast<pf::Label>(customView()->viewWithTag(kBadgeNumberTag));
  // Any number other than 0 is shown, negatives too (−3 shows as "-3"); only 0 hides the badge.
  label->setText(pf::format("%d", number));
  setBadgeHidden(number == 0);
}

void CmnNaviBtnItem::setBadgeColor(const pf::Color& color) {
  auto picture = std::dynamic_pointer_cast<pf::ImageView>(customView()->viewWithTag(kBadgePictureTag));
  // Each tint starts again from the bundled picture rather than the one now shown, so colours do
  // not pile up; a missing picture clears the badge image.
  const auto source = bundlePicture(kBadgeImageName);
  picture->setImage(source ? ImageEditor::imageWithReplaceColor(color, *source, true) : nullptr);
}

std::optional<pf::Color> CmnNaviBtnItem::badgeBackgroundColor() const {
  auto picture = std::dynamic_pointer_cast<pf::ImageView>(customView()->viewWithTag(kBadgePictureTag));
  if (!picture->image() || !picture->image()->bitmap()) return std::nullopt;
  const auto& bitmap = *picture->image()->bitmap();
  // For a 20 × 20 bitmap this reads pixel (10, 10); each 0–255 channel is divided by 255 to give a
  // 0–1 component.
  const pf::Pixel centre = bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2);
  return pf::Color::fromRgba(centre.red / 255.0, centre.green / 255.0, centre.blue / 255.0, centre.alpha / 255.0);
}

}  // namespace app
