/*
 * Registers the exam module's screens with the platform at start-up in three layers.
 * pf::registerClass records the runtime classes, pf::NibRegistry records the outlets and actions
 * each interface file may bind, and ViewUtil holds factories keyed by class name that build a
 * screen from a nib name. registerEmsViewClasses is the only entry point. The helpers in the
 * anonymous namespace group the nib definitions into list, exam-taking and result screens.
 */
#include "app/controller/ems/EmsViewClasses.h"

#include "app/components/photozoom/PhotoZoomController.h"
#include "app/controller/ems/EmsAllTableViewCell.h"
#include "app/controller/ems/EmsAllTableViewController.h"
#include "app/controller/ems/EmsAllViewController.h"
#include "app/controller/ems/EmsDescViewController.h"
#include "app/controller/ems/EmsProcessViewController.h"
#include "app/controller/ems/EmsQuestionAnswerCell.h"
#include "app/controller/ems/EmsQuestionItemCell.h"
#include "app/controller/ems/EmsQuestionTextViewCell.h"
#include "app/controller/ems/EmsQuestionTitleCell.h"
#include "app/controller/ems/EmsQuestionViewController.h"
#include "app/controller/ems/EmsShowAllQuesViewController.h"
#include "app/controller/ems/EmsShowQuesBtnView.h"
#include "app/controller/ems/EmsSubmitResultViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/base/BaseTextView.h"

namespace app {

namespace {

// Maps the screen's kClassName to a factory that builds it with the nib name passed in, so
// ViewUtil can create the screen by name. Each Screen used here needs a kClassName and a
// constructor taking a std::string.
template <typename Screen>
void registerEmsScreen() {
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

void defineEmsListClasses() {
  CmnModuleRootViewController::defineInterface();
  // The exam list is defined with no outlets or actions, so its interface file binds none through
  // this registry.
  pf::NibRegistry::define<EmsAllViewController>();
  pf::NibRegistry::define<EmsAllTableViewCell>([](pf::NibClassBuilder<EmsAllTableViewCell>& b) {
    // Each outlet string must match the name the interface file uses, and the member pointer is
    // where the loaded view is stored; a mismatch leaves that weak pointer empty.
    b.outlet("examNameLabel", &EmsAllTableViewCell::examNameLabel)
        .outlet("scoreLabel", &EmsAllTableViewCell::scoreLabel)
        .outlet("statusLabel", &EmsAllTableViewCell::statusLabel)
        .outlet("examTimeLabel", &EmsAllTableViewCell::examTimeLabel)
        .outlet("scoreIconImageView", &EmsAllTableViewCell::scoreIconImageView)
        .outlet("scoreBtmImageView", &EmsAllTableViewCell::scoreBtmImageView);
  });
  // Actions bind handlers by name on their own. backBtnClick has no matching button outlet, and
  // none is needed for an action.
  pf::NibRegistry::define<EmsDescViewController>([](pf::NibClassBuilder<EmsDescViewController>& b) {
    b.outlet("examNameLabel", &EmsDescViewController::examNameLabel)
        .outlet("examTimeLabel", &EmsDescViewController::examTimeLabel)
        .outlet("durationLabel", &EmsDescViewController::durationLabel)
        .outlet("passScoreLabel", &EmsDescViewController::passScoreLabel)
        .outlet("creditLabel", &EmsDescViewController::creditLabel)
        .outlet("sponsorLabel", &EmsDescViewController::sponsorLabel)
        .outlet("descriptionTextView", &EmsDescViewController::descriptionTextView)
        .outlet("enterExamBtn", &EmsDescViewController::enterExamBtn)
        .outlet("enterMakeupExamBtn", &EmsDescViewController::enterMakeupExamBtn)
        .outlet("viewAnswerBtn", &EmsDescViewController::viewAnswerBtn)
        .action("enterBtnClick", &EmsDescViewController::enterBtnClick)
        .action("enterMakeupBtnClick", &EmsDescViewController::enterMakeupBtnClick)
        .action("viewAnswerBtnClick", &EmsDescViewController::viewAnswerBtnClick)
        .action("backBtnClick", &EmsDescViewController::backBtnClick);
  });
}

void defineEmsProcessClasses() {
  // The exam-taking screen binds its navigation buttons and the container the question is shown
  // in, and maps four button actions to its handlers.
  pf::NibRegistry::define<EmsProcessViewController>([](pf::NibClassBuilder<EmsProcessViewController>& b) {
    b.outlet("examNameLabel", &EmsProcessViewController::examNameLabel)
        .outlet("examProcessLabel", &EmsProcessViewController::examProcessLabel)
        .outlet("leftTimeLabel", &EmsProcessViewController::leftTimeLabel)
        .outlet("quesTypeBtn", &EmsProcessViewController::quesTypeBtn)
        .outlet("lastQuesBtn", &EmsProcessViewController::lastQuesBtn)
        .outlet("nextQuesBtn", &EmsProcessViewController::nextQuesBtn)
        .outlet("backBtn", &EmsProcessViewController::backBtn)
        .outlet("viewAllBtn", &EmsProcessViewController::viewAllBtn)
        .outlet("questionContainer", &EmsProcessViewController::questionContainer)
        .action("backBtnClick", &EmsProcessViewController::backBtnClick)
        .action("lastBtnClick", &EmsProcessViewController::lastBtnClick)
        .action("nextBtnClick", &EmsProcessViewController::nextBtnClick)
        .action("viewAllBtnClick", &EmsProcessViewController::viewAllBtnClick);
  });
  // The cells a question is built from each bind only their own content views and take no actions.
  pf::NibRegistry::define<EmsQuestionTitleCell>([](pf::NibClassBuilder<EmsQuestionTitleCell>& b) {
    b.outlet("contentLabel", &EmsQuestionTitleCell::contentLabel);
  });
  pf::NibRegistry::define<EmsQuestionItemCell>([](pf::NibClassBuilder<EmsQuestionItemCell>& b) {
    b.outlet("selectionImageView", &EmsQuestionItemCell::selectionImageView)
        .outlet("contentLabel", &EmsQuestionItemCell::contentLabel);
  });
  pf::NibRegistry::define<EmsQuestionTextViewCell>([](pf::NibClassBuilder<EmsQuestionTextViewCell>& b) {
    b.outlet("contentTextView", &EmsQuestionTextViewCell::contentTextView);
  });
  pf::NibRegistry::define<EmsQuestionAnswerCell>([](pf::NibClassBuilder<EmsQuestionAnswerCell>& b) {
    b.outlet("answer", &EmsQuestionAnswerCell::answer)
        .outlet("analysisTitle", &EmsQuestionAnswerCell::analysisTitle)
        .outlet("analysis", &EmsQuestionAnswerCell::analysis);
  });
}

// Result screen, all-questions sheet and the numbered button view that the sheet's cells create.
void defineEmsResultClasses() {
  pf::NibRegistry::define<EmsSubmitResultViewController>([](pf::NibClassBuilder<EmsSubmitResultViewController>& b) {
    b.outlet("emotionImageView", &EmsSubmitResultViewController::emotionImageView)
        .outlet("resultContentLabel", &EmsSubmitResultViewController::resultContentLabel)
        .outlet("resultScoreLabel", &EmsSubmitResultViewController::resultScoreLabel)
        .outlet("viewAnswerBtn", &EmsSubmitResultViewController::viewAnswerBtn)
        .action("viewAnswerBtnClick", &EmsSubmitResultViewController::viewAnswerBtnClick)
        .action("returnBtnClick", &EmsSubmitResultViewController::returnBtnClick);
  });
  pf::NibRegistry::define<EmsShowAllQuesViewController>([](pf::NibClassBuilder<EmsShowAllQuesViewController>& b) {
    // The outlet names keep the member's "Preffix" spelling, so the interface file must use that
    // same string.
    b.outlet("scorePreffixLabel", &EmsShowAllQuesViewController::scorePreffixLabel)
        .outlet("scoreLabel", &EmsShowAllQuesViewController::scoreLabel)
        .outlet("scoreSuffixLabel", &EmsShowAllQuesViewController::scoreSuffixLabel)
        .outlet("leftTimeLabel", &EmsShowAllQuesViewController::leftTimeLabel)
        .outlet("processLabel", &EmsShowAllQuesViewController::processLabel)
        .outlet("quesTableView", &EmsShowAllQuesViewController::quesTableView)
        .action("backBtnClick", &EmsShowAllQuesViewController::backBtnClick);
  });
  pf::NibRegistry::define<EmsShowQuesBtnView>([](pf::NibClassBuilder<EmsShowQuesBtnView>& b) {
    b.outlet("bgBtn", &EmsShowQuesBtnView::bgBtn)
        .outlet("quesNoLabel", &EmsShowQuesBtnView::quesNoLabel)
        .outlet("resultImageView", &EmsShowQuesBtnView::resultImageView)
        .action("bgBtnClick", &EmsShowQuesBtnView::bgBtnClick);
  });
}

}  // namespace

void registerEmsViewClasses() {
  // Seven classes get runtime registration. EmsAllTableViewController and
  // EmsQuestionViewController get no nib definition or factory here.
  pf::registerClass<EmsAllViewController>();
  pf::registerClass<EmsAllTableViewController>();
  pf::registerClass<EmsDescViewController>();
  pf::registerClass<EmsProcessViewController>();
  pf::registerClass<EmsQuestionViewController>();
  pf::registerClass<EmsSubmitResultViewController>();
  pf::registerClass<EmsShowAllQuesViewController>();
  // The custom text view makes its class available to interface files, as the photo zoom does on
  // the next line.
  BaseTextView::registerForInterfaceFiles();
  // Question pictures zoom on the photo zoom's own screen.
  PhotoZoomController::registerForInterfaceFiles();
  defineEmsListClasses();
  defineEmsProcessClasses();
  defineEmsResultClasses();
  // Only four screens get ViewUtil factories; the all-questions sheet and the question screen get
  // none here.
  registerEmsScreen<EmsAllViewController>();
  registerEmsScreen<EmsDescViewController>();
  registerEmsScreen<EmsProcessViewController>();
  registerEmsScreen<EmsSubmitResultViewController>();
}

}  // namespace app
