/*
 * Registers the course detail screen's classes with the platform runtime. registerClass covers the
 * view controllers, and NibRegistry::define covers the cells, views and controllers built from nib
 * files. Each builder pairs an outlet name string with the member pointer it fills, and
 * CmsRecommandView also binds an action. registerCmsDetailViewClasses runs these steps in a fixed
 * order. It then adds three screen factories to ViewUtil, keyed by class name, so screens can be
 * created by name. The helpers sit in an anonymous namespace and are reached only through that
 * public function.
 */
#include "app/controller/cms/detail/CmsDetailViewClasses.h"

#include "app/controller/cms/detail/CmsBaseInfoCell.h"
#include "app/controller/cms/detail/CmsBriefCell.h"
#include "app/controller/cms/detail/CmsBriefViewController.h"
#include "app/controller/cms/detail/CmsCommentCell.h"
#include "app/controller/cms/detail/CmsCommentDetailBottomBar.h"
#include "app/controller/cms/detail/CmsCommentDetailCell.h"
#include "app/controller/cms/detail/CmsCommentDetailViewController.h"
#include "app/controller/cms/detail/CmsCommentNumCell.h"
#include "app/controller/cms/detail/CmsCommentReplyCell.h"
#include "app/controller/cms/detail/CmsCommentReplyQtyCell.h"
#include "app/controller/cms/detail/CmsCommentReplyViewController.h"
#include "app/controller/cms/detail/CmsCommentViewController.h"
#include "app/controller/cms/detail/CmsCourseUnSelectedPromptView.h"
#include "app/controller/cms/detail/CmsDetailBaseViewController.h"
#include "app/controller/cms/detail/CmsDetailNoCommentCell.h"
#include "app/controller/cms/detail/CmsDetailViewController.h"
#include "app/controller/cms/detail/CmsRecommandView.h"
#include "app/controller/cms/detail/CmsRecommandViewController.h"
#include "app/controller/cms/detail/CmsStudySelCosCell.h"
#include "app/controller/cms/detail/CmsStudyUnSelCell.h"
#include "app/controller/cms/detail/CmsStudyViewController.h"
#include "app/controller/cms/detail/DownloadCell.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressView.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/WebView.h"

namespace app {

namespace {

void defineCmsStudyClasses() {
  // Has no outlets, so it is defined without a builder.
  pf::NibRegistry::define<DownloadCell>();
  // Ten outlets for the course header cell, from the cover image down to the background image.
  // Each string pairs a nib outlet name with the member pointer it fills.
  pf::NibRegistry::define<CmsBaseInfoCell>([](pf::NibClassBuilder<CmsBaseInfoCell>& b) {
    b.outlet("courseImgView", &CmsBaseInfoCell::courseImgView)
        .outlet("courseNameLabel", &CmsBaseInfoCell::courseNameLabel)
        .outlet("courseStudyTypeLabel", &CmsBaseInfoCell::courseStudyTypeLabel)
        .outlet("lecturerLabel", &CmsBaseInfoCell::lecturerLabel)
        .outlet("studyTimeLabel", &CmsBaseInfoCell::studyTimeLabel)
        .outlet("studyScoreLabel", &CmsBaseInfoCell::studyScoreLabel)
        .outlet("graduateConditionLabel", &CmsBaseInfoCell::graduateConditionLabel)
        .outlet("courseCatagoryLabel", &CmsBaseInfoCell::courseCatagoryLabel)
        .outlet("courseTypeBgImgView", &CmsBaseInfoCell::courseTypeBgImgView)
        .outlet("backgroundImageView", &CmsBaseInfoCell::backgroundImageView);
  });
  // Outlets for the study tab's row of a selected course: progress, download state, check mark and
  // name.
  pf::NibRegistry::define<CmsStudySelCosCell>([](pf::NibClassBuilder<CmsStudySelCosCell>& b) {
    b.outlet("playIcon", &CmsStudySelCosCell::playIcon)
        .outlet("progressValueLable", &CmsStudySelCosCell::progressValueLable)
        .outlet("downloadStatusView", &CmsStudySelCosCell::downloadStatusView)
        .outlet("downIcon", &CmsStudySelCosCell::downIcon)
        .outlet("downState", &CmsStudySelCosCell::downState)
        .outlet("checkSymbol", &CmsStudySelCosCell::checkSymbol)
        .outlet("scoNameLabel", &CmsStudySelCosCell::scoNameLabel)
        .outlet("studyProgress", &CmsStudySelCosCell::studyProgress)
        .outlet("courseContentView", &CmsStudySelCosCell::courseContentView)
        .outlet("studyProgressPromptLabel", &CmsStudySelCosCell::studyProgressPromptLabel);
  });
  // The study tab's row for a course that has not been selected needs only its icon and section
  // name.
  pf::NibRegistry::define<CmsStudyUnSelCell>([](pf::NibClassBuilder<CmsStudyUnSelCell>& b) {
    b.outlet("icon", &CmsStudyUnSelCell::icon).outlet("sectionName", &CmsStudyUnSelCell::sectionName);
  });
  // These four outlets are the weak members that setHideAlert toggles and that actionRect reads.
  // An outlet left unconnected in the nib leaves its member empty, and actionRect then returns a
  // null rect.
  pf::NibRegistry::define<CmsCourseUnSelectedPromptView>([](pf::NibClassBuilder<CmsCourseUnSelectedPromptView>& b) {
    b.outlet("promptActionBtn", &CmsCourseUnSelectedPromptView::promptActionBtn)
        .outlet("promptLabel", &CmsCourseUnSelectedPromptView::promptLabel)
        .outlet("promptImgView", &CmsCourseUnSelectedPromptView::promptImgView)
        .outlet("srcRectView", &CmsCourseUnSelectedPromptView::srcRectView);
  });
  // The brief cell shows either the course text or the no-result prompt view.
  pf::NibRegistry::define<CmsBriefCell>([](pf::NibClassBuilder<CmsBriefCell>& b) {
    b.outlet("courseBriefView", &CmsBriefCell::courseBriefView).outlet("noResPromptView", &CmsBriefCell::noResPromptView);
  });
}

// Defines the comment tab's cells, the comment detail cells, the bottom bar and the reply screen's
// outlets.
void defineCmsCommentCells() {
  pf::NibRegistry::define<CmsCommentCell>([](pf::NibClassBuilder<CmsCommentCell>& b) {
    b.outlet("userImgView", &CmsCommentCell::userImgView)
        .outlet("userNameLabel", &CmsCommentCell::userNameLabel)
        .outlet("dateTimeLabel", &CmsCommentCell::dateTimeLabel)
        .outlet("replyQtyLabel", &CmsCommentCell::replyQtyLabel)
        .outlet("commentLabel", &CmsCommentCell::commentLabel)
        .outlet("replyIconImgView", &CmsCommentCell::replyIconImgView)
        .outlet("replyPhaseLabel", &CmsCommentCell::replyPhaseLabel);
  });
  // The comment count row: background, left image and the count phrase.
  pf::NibRegistry::define<CmsCommentNumCell>([](pf::NibClassBuilder<CmsCommentNumCell>& b) {
    b.outlet("bgImg", &CmsCommentNumCell::bgImg)
        .outlet("leftImg", &CmsCommentNumCell::leftImg)
        .outlet("numPhrase", &CmsCommentNumCell::numPhrase);
  });
  // Has no outlets; everything in it comes from its nib.
  pf::NibRegistry::define<CmsDetailNoCommentCell>();
  // One comment in the comment detail list: avatar, name, time and text.
  pf::NibRegistry::define<CmsCommentDetailCell>([](pf::NibClassBuilder<CmsCommentDetailCell>& b) {
    b.outlet("userImg", &CmsCommentDetailCell::userImg)
        .outlet("userName", &CmsCommentDetailCell::userName)
        .outlet("commentTime", &CmsCommentDetailCell::commentTime)
        .outlet("commentContent", &CmsCommentDetailCell::commentContent);
  });
  // One reply under a comment, with its own background image.
  pf::NibRegistry::define<CmsCommentReplyCell>([](pf::NibClassBuilder<CmsCommentReplyCell>& b) {
    b.outlet("replyerImg", &CmsCommentReplyCell::replyerImg)
        .outlet("replyName", &CmsCommentReplyCell::replyName)
        .outlet("replyTime", &CmsCommentReplyCell::replyTime)
        .outlet("replyBgImg", &CmsCommentReplyCell::replyBgImg)
        .outlet("replyContent", &CmsCommentReplyCell::replyContent);
  });
  // The row that shows how many replies a comment has.
  pf::NibRegistry::define<CmsCommentReplyQtyCell>([](pf::NibClassBuilder<CmsCommentReplyQtyCell>& b) {
    b.outlet("replyQty", &CmsCommentReplyQtyCell::replyQty)
        .outlet("replyPhrase", &CmsCommentReplyQtyCell::replyPhrase)
        .outlet("replyQtyBgImg", &CmsCommentReplyQtyCell::replyQtyBgImg);
  });
  // The comment detail's bar with reply, transmit and share buttons.
  pf::NibRegistry::define<CmsCommentDetailBottomBar>([](pf::NibClassBuilder<CmsCommentDetailBottomBar>& b) {
    b.outlet("reply", &CmsCommentDetailBottomBar::reply)
        .outlet("transmit", &CmsCommentDetailBottomBar::transmit)
        .outlet("share", &CmsCommentDetailBottomBar::share);
  });
  // This controller is also passed to registerClass in registerCmsDetailViewClasses; here it gets
  // the text view, clear button and remaining-word label of its nib.
  pf::NibRegistry::define<CmsCommentReplyViewController>([](pf::NibClassBuilder<CmsCommentReplyViewController>& b) {
    b.outlet("editView", &CmsCommentReplyViewController::editView)
        .outlet("commentReplyView", &CmsCommentReplyViewController::commentReplyView)
        .outlet("wordClearBtn", &CmsCommentReplyViewController::wordClearBtn)
        .outlet("oddWordQty", &CmsCommentReplyViewController::oddWordQty);
  });
}

// Defines the recommendation screen and its item views.
void defineCmsRecommandClasses() {
  pf::NibRegistry::define<CmsRecommandView>([](pf::NibClassBuilder<CmsRecommandView>& b) {
    b.outlet("imgView", &CmsRecommandView::imgView)
        .outlet("titleLabel", &CmsRecommandView::titleLabel)
        .outlet("contentLabel", &CmsRecommandView::contentLabel)
        .outlet("btn", &CmsRecommandView::btn)
        .action("buttonPressed", &CmsRecommandView::buttonPressed);
  });
  // The recommendation controller pages through a scroll view with a page control.
  pf::NibRegistry::define<CmsRecommandViewController>([](pf::NibClassBuilder<CmsRecommandViewController>& b) {
    b.outlet("scrollView", &CmsRecommandViewController::scrollView)
        .outlet("pageControl", &CmsRecommandViewController::pageControl);
  });
}

}  // namespace

// Runs once for the whole course detail feature: controllers first, then the nib definitions, then
// the name-keyed screen factories.
void registerCmsDetailViewClasses() {
  // The tab shell, the tab base and each concrete tab, plus the comment detail and reply screens.
  pf::registerClass<CmsDetailViewController>();
  pf::registerClass<CmsDetailBaseViewController>();
  pf::registerClass<CmsStudyViewController>();
  pf::registerClass<CmsBriefViewController>();
  pf::registerClass<CmsCommentViewController>();
  pf::registerClass<CmsCommentDetailViewController>();
  pf::registerClass<CmsCommentReplyViewController>();
  defineCmsStudyClasses();
  defineCmsCommentCells();
  // Registered here, after the comment cells and just before its nib outlets are defined.
  pf::registerClass<CmsRecommandViewController>();
  defineCmsRecommandClasses();
  // The factory passes the requested nib name through to the controller.
  ViewUtil::registerScreenClass(CmsRecommandViewController::kClassName, [](const std::string& nibName) {
    return std::make_shared<CmsRecommandViewController>(nibName);
  });
  // The reply screen is likewise built from the nib name it is asked for.
  ViewUtil::registerScreenClass(CmsCommentReplyViewController::kClassName, [](const std::string& nibName) {
    return std::make_shared<CmsCommentReplyViewController>(nibName);
  });
  // The shell ignores the nib name and builds its tabs in code, in viewDidLoad.
  ViewUtil::registerScreenClass(CmsDetailViewController::kClassName,
                                [](const std::string&) { return std::make_shared<CmsDetailViewController>(); });
}

}  // namespace app
