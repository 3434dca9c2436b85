/*
 * Fills the description from the survey set before the view loads, then lays it out in code on
 * every layout pass. The bottom background goes under the middle one, and the enter area sits on
 * the bottom while the survey is open. The text is fitted, replies are stacked beneath it and the
 * scroll area is shortened to clear the enter area. Enter and back act only while this screen is
 * on top of its navigation stack, so taps during a push or pop do nothing.
 */
#include "app/controller/qsm/QsmDescViewController.h"

#include "app/controller/qsm/QsmAllTableViewCell.h"
#include "app/controller/qsm/QsmProcessViewController.h"
#include "app/controller/qsm/QsmReplyView.h"
#include "app/model/qsm/QsmSurvey.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/ViewUtil.h"
#include "core/util/CommonUtil.h"
#include "core/util/StringUtil.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"
#include "ui/extension/LabelKivExtension.h"

namespace app {

namespace {

// The resource dictionary in which survey mode codes are looked up for display text.
constexpr char kQsmSurveyModeDictionary[] = "SurveyMode";

// Moves a view vertically and keeps its x, width and height.
void qsmDescMoveTo(pf::View& view, double y) {
  pf::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

}  // namespace

QsmDescViewController::QsmDescViewController() = default;
QsmDescViewController::QsmDescViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
QsmDescViewController::~QsmDescViewController() = default;

void QsmDescViewController::initService() {
  commonService =
      std::make_shared<CommonService>(sharedAs<ServiceDelegate>());
}

void QsmDescViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Taken before any layout shortens the scroll view, so each pass subtracts from the original
  // height and not from an already shortened one.
  if (auto scroll = scrollView.lock()) scrollHeight_ = scroll->frame().height();
  // Without a survey the labels keep the interface file's text and no replies are built;
  // initReplyViews relies on this check.
  if (!survey) return;
  if (auto label = titleLabel.lock()) label->setText(survey->surveyName.value_or(""));
  if (auto label = durationLabel.lock()) label->setText(survey->durationText());
  if (auto label = modeLabel.lock()) {
    const auto resources = commonService ? commonService->resources() : nullptr;
    // A missing service, missing resources or a value that is not a string all give empty mode
    // text.
    const pf::Value mode =
        resources ? resources->valueForResourceKey(survey->surveyMode.value_or(""), kQsmSurveyModeDictionary)
                  : pf::Value();
    label->setText(mode.string() ? *mode.string() : "");
  }
  if (auto label = sponsorLabel.lock()) label->setText(survey->sponsor.value_or(""));
  if (auto label = descLabel.lock()) label->setText(survey->comments.value_or(""));
  initReplyViews();
}

void QsmDescViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Switches off the side-panel deck each time this screen appears.
  if (auto deck = panelDeckController(*this)) deck->setEnabled(false);
}

void QsmDescViewController::initReplyViews() {
  if (!survey->replyList) return;
  auto scroll = scrollView.lock();
  for (const auto& reply : *survey->replyList) {
    // Null entries in the reply list are skipped.
    if (!reply) continue;
    auto replyView = ViewUtil::view<QsmReplyView>();
    if (auto label = replyView->titleLabel.lock()) label->setText(reply->title.value_or(""));
    if (auto label = replyView->contentLabel.lock()) label->setText(reply->content.value_or(""));
    if (auto label = replyView->replyInfoLabel.lock())
      label->setText(pf::format(
          "%@ %@", reply->userName.value_or(""),
          CommonUtil::parseStringResultOfDate(reply->createTime, "yyyy-MM-dd HH:mm").value_or("")));
    if (scroll) scroll->addSubview(replyView);
    // The view is kept even without a scroll view, but resetReplyViewFrames then leaves it
    // unplaced.
    replyViews.push_back(replyView);
  }
}

bool QsmDescViewController::hasComments() const {
  return survey && !StringUtil::isNullOrEmpty(survey->comments);
}

bool QsmDescViewController::isOpen() const {
  // Open is the status the list worked out, compared with the list cell's enter status; nothing
  // here works it out again.
  return survey && survey->statusText == QsmAllTableViewCell::kEnterStatus;
}

void QsmDescViewController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  auto middle = bgMidImageView.lock();
  auto bottom = bgBtmImageView.lock();
  // Keeps the bottom background directly under the middle one, whatever height the middle has.
  if (middle && bottom) qsmDescMoveTo(*bottom, middle->frame().maxY());
  auto enter = enterBtmView.lock();
  if (enter) {
    enter->setHidden(!isOpen());
    // Lines the enter area's bottom up with the bottom background's bottom.
    if (isOpen() && bottom) qsmDescMoveTo(*enter, bottom->frame().maxY() - enter->frame().height());
  }
  // Fitted first, because the separator and the replies are placed from this label's frame.
  if (auto label = descLabel.lock()) LabelKivExtension::resetFrameToFit(*label);
  if (auto separator = replySepImageView.lock()) {
    // The separator shows only when there are both comments and replies.
    separator->setHidden(!hasComments() || replyViews.empty());
    if (auto label = descLabel.lock()) qsmDescMoveTo(*separator, label->frame().maxY() + 2);
  }
  // Runs last, since it reads the fitted label.
  resetReplyViewFrames();
}

void QsmDescViewController::resetReplyViewFrames() {
  auto scroll = scrollView.lock();
  auto label = descLabel.lock();
  if (!scroll || !label) return;
  if (!replyViews.empty()) {
    // Replies start 5 points below the label's top, plus its height when there are comments: a
    // label at y = 100 and 40 tall puts the first reply at 145, or at 105 without comments.
    double y = label->frame().origin.y + 5 + (hasComments() ? label->frame().height() : 0);
    for (const auto& reply : replyViews) {
      // The reply lays out its own parts first, so that its bottom background gives its height.
      reply->initSubViewFrames();
      const auto replyBottom = reply->bgBtmImageView.lock();
      const double h = replyBottom ? replyBottom->frame().maxY() : reply->frame().height();
      reply->setFrame(pf::Rect(reply->frame().origin.x, y, reply->frame().width(), h));
      y += h;
    }
    // The content ends at the last reply's bottom.
    scroll->setContentSize(pf::Size(scroll->frame().width(), y));
  } else {
    scroll->setContentSize(
        pf::Size(scroll->frame().width(), label->frame().origin.y + label->frame().height()));
  }
  auto enter = enterBtmView.lock();
  pf::Rect frame = scroll->frame();
  // Always taken from the original height: 400 points with an open 60-point enter area gives 340
  // on every pass.
  frame.size.height =
      scrollHeight_.value_or(frame.height()) - (enter && isOpen() ? enter->frame().height() : 0);
  scroll->setFrame(frame);
}

void QsmDescViewController::enterBtnClick() {
  if (!isOnTop() || !survey) return;
  auto process = std::dynamic_pointer_cast<QsmProcessViewController>(
      ViewUtil::viewControllerFromNibOfClass(QsmProcessViewController::kClassName));
  process->survey = survey;
  // The answering screen shares this survey object.
  navigationController()->pushViewController(process, true);
}

void QsmDescViewController::backBtnClick() {
  if (auto navigation = navigationController(); navigation && isOnTop())
    navigation->popViewControllerAnimated(true);
}

bool QsmDescViewController::isOnTop() const {
  auto navigation = navigationController();
  return navigation && navigation->topViewController().get() == this;
}

}  // namespace app
