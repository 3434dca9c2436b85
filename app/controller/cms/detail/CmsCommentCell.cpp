/*
 * Fills one comment row from a Discuss and sizes its text. fillWithDiscuss sets the face, name,
 * text, time and reply count. setCommentContent stores the text and asks for a layout, in which
 * layoutSubviews puts the text label under the face at its measured height. rowHeightForContent
 * gives the table the matching row height from the same measure, taken at the full screen width.
 */
#include "app/controller/cms/detail/CmsCommentCell.h"

#include <limits>

#include "app/model/cms/Discuss.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/ColorExpanded.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

bool cmsCommentIsTablet() { return pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad; }

// Measures wrapped text in the system font, 26 points on a tablet and 14 otherwise, at the given
// width with unbounded height.
double cmsCommentTextHeight(const std::string& text, double width) {
  const double size = cmsCommentIsTablet() ? 26 : 14;
  return pf::StringDrawing::sizeOfText(text, *pf::Font::systemFont(size), {width, std::numeric_limits<double>::infinity()},
                                       pf::LineBreakMode::wordWrap)
      .height;
}

}  // namespace

void CmsCommentCell::setCommentContent(std::optional<std::string> content) {
  commentContent_ = std::move(content);
  if (auto label = commentLabel.lock()) label->setText(commentContent_.value_or(""));
  // The layout pass resizes the text label to the new text.
  setNeedsLayout();
}

void CmsCommentCell::fillWithDiscuss(const Discuss& discuss, bool showsReplyCount) {
  if (auto face = userImgView.lock()) {
    const auto& address = discuss.creator ? discuss.creator->faceUrl : std::nullopt;
    const auto url = address ? pf::Url::parse(*address) : std::nullopt;
    // A missing creator, face address or unparsable address passes nullopt, leaving the bundled
    // avatar shown.
    ImageViewWebCache::setImageWithURL(face, url, pf::Image::named(kAvatar, pf::Screen::mainScreen().scale()));
  }
  if (auto name = userNameLabel.lock())
    name->setText(discuss.creator ? discuss.creator->userName.value_or("") : std::string());
  setCommentContent(discuss.content);
  if (auto date = dateTimeLabel.lock())
    date->setText(CommonUtil::parseStringResultOfDate(discuss.createTime, kDateFormat).value_or(""));
  if (auto count = replyQtyLabel.lock()) {
    // The count is the number of replies held in discussList; the count, its icon and its phrase
    // are shown or hidden together.
    count->setText(pf::format("%d", static_cast<int>(discuss.discussList.size())));
    count->setHidden(!showsReplyCount);
  }
  if (auto icon = replyIconImgView.lock()) icon->setHidden(!showsReplyCount);
  if (auto phrase = replyPhaseLabel.lock()) phrase->setHidden(!showsReplyCount);
}

double CmsCommentCell::rowHeightForContent(const std::optional<std::string>& content) {
  const double height = cmsCommentTextHeight(content.value_or(""), pf::Screen::mainScreen().bounds().width());
  // Example: a text measuring 34 points on a phone gives a 104-point row.
  return height + (cmsCommentIsTablet() ? 161 : 70);
}

void CmsCommentCell::layoutSubviews() {
  pf::TableViewCell::layoutSubviews();
  const auto blue = ColorExpanded::colorWithHexString("0x007DBF");
  // Blue is applied only when the hex string parses.
  if (auto name = userNameLabel.lock(); name && blue) name->setTextColor(*blue);
  if (auto count = replyQtyLabel.lock(); count && blue) count->setTextColor(*blue);
  auto label = commentLabel.lock();
  auto face = userImgView.lock();
  if (!label || !face) return;
  pf::Rect frame = label->frame();
  // The text label starts 5 points below the face, and its height is measured at a fixed width of
  // 740 on a tablet or 310 otherwise.
  frame.origin.y = face->frame().maxY() + 5;
  frame.size.height = cmsCommentTextHeight(commentContent_.value_or(""), cmsCommentIsTablet() ? 740 : 310);
  label->setFrame(frame);
}

}  // namespace app
