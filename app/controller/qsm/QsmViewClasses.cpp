/*
 * Registers every survey class with the runtime, then binds interface-file names to members:
 * outlet names to weak view members and action names to methods. Finally it registers factories so
 * ViewUtil can build four screens by class name from an interface file. Within
 * registerQsmViewClasses, the exam classes come first, the runtime classes are registered before
 * their outlets and actions are defined, and the screen factories come last.
 */
#include "app/controller/qsm/QsmViewClasses.h"

#include "app/controller/ems/EmsViewClasses.h"
#include "app/controller/qsm/QsmAllTableViewCell.h"
#include "app/controller/qsm/QsmAllTableViewController.h"
#include "app/controller/qsm/QsmAllViewController.h"
#include "app/controller/qsm/QsmDescViewController.h"
#include "app/controller/qsm/QsmProcessViewController.h"
#include "app/controller/qsm/QsmQuestionViewController.h"
#include "app/controller/qsm/QsmReplyView.h"
#include "app/controller/qsm/QsmSubmitResultViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

namespace app {

namespace {

// The factory passes the interface file's name to the screen's constructor, so Screen needs a
// constructor taking that string.
template <typename Screen>
void registerQsmScreen() {
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

// The list side: the module root's interface, the list screen, its cell, the description screen
// and the reply view.
void defineQsmListClasses() {
  CmnModuleRootViewController::defineInterface();
  // Defined without a builder, so no outlets or actions are bound here.
  pf::NibRegistry::define<QsmAllViewController>();
  // Each string must match the connection name in the interface file exactly; renaming a member is
  // harmless only while the string stays the same.
  pf::NibRegistry::define<QsmAllTableViewCell>([](pf::NibClassBuilder<QsmAllTableViewCell>& b) {
    b.outlet("titleLabel", &QsmAllTableViewCell::titleLabel)
        .outlet("durationLabel", &QsmAllTableViewCell::durationLabel)
        .outlet("discussImageView", &QsmAllTableViewCell::discussImageView)
        .outlet("bgLeftImageView", &QsmAllTableViewCell::bgLeftImageView)
        .outlet("bgMidImageView", &QsmAllTableViewCell::bgMidImageView)
        .outlet("statusBtn", &QsmAllTableViewCell::statusBtn);
  });
  pf::NibRegistry::define<QsmDescViewController>([](pf::NibClassBuilder<QsmDescViewController>& b) {
    b.outlet("titleLabel", &QsmDescViewController::titleLabel)
        .outlet("durationLabel", &QsmDescViewController::durationLabel)
        .outlet("modeLabel", &QsmDescViewController::modeLabel)
        .outlet("sponsorLabel", &QsmDescViewController::sponsorLabel)
        .outlet("descLabel", &QsmDescViewController::descLabel)
        .outlet("bgTopImageView", &QsmDescViewController::bgTopImageView)
        .outlet("bgMidImageView", &QsmDescViewController::bgMidImageView)
        .outlet("bgBtmImageView", &QsmDescViewController::bgBtmImageView)
        .outlet("replySepImageView", &QsmDescViewController::replySepImageView)
        .outlet("enterBtmView", &QsmDescViewController::enterBtmView)
        .outlet("scrollView", &QsmDescViewController::scrollView)
        .action("enterBtnClick", &QsmDescViewController::enterBtnClick)
        .action("backBtnClick", &QsmDescViewController::backBtnClick);
  });
  pf::NibRegistry::define<QsmReplyView>([](pf::NibClassBuilder<QsmReplyView>& b) {
    b.outlet("titleLabel", &QsmReplyView::titleLabel)
        .outlet("contentLabel", &QsmReplyView::contentLabel)
        .outlet("replyInfoLabel", &QsmReplyView::replyInfoLabel)
        .outlet("bgTopImageView", &QsmReplyView::bgTopImageView)
        .outlet("bgMidImageView", &QsmReplyView::bgMidImageView)
        .outlet("bgBtmImageView", &QsmReplyView::bgBtmImageView);
  });
}

// The answering side: the one-question-at-a-time screen and the result screen shown after sending.
void defineQsmAnsweringClasses() {
  pf::NibRegistry::define<QsmProcessViewController>([](pf::NibClassBuilder<QsmProcessViewController>& b) {
    b.outlet("quesTypeBtn", &QsmProcessViewController::quesTypeBtn)
        .outlet("lastQuesBtn", &QsmProcessViewController::lastQuesBtn)
        .outlet("nextQuesBtn", &QsmProcessViewController::nextQuesBtn)
        .outlet("processLabel", &QsmProcessViewController::processLabel)
        .outlet("questionContainer", &QsmProcessViewController::questionContainer)
        .action("backBtnClick", &QsmProcessViewController::backBtnClick)
        .action("lastBtnClick", &QsmProcessViewController::lastBtnClick)
        .action("nextBtnClick", &QsmProcessViewController::nextBtnClick);
  });
  pf::NibRegistry::define<QsmSubmitResultViewController>(
      [](pf::NibClassBuilder<QsmSubmitResultViewController>& b) {
        b.outlet("bgMidImageView", &QsmSubmitResultViewController::bgMidImageView)
            .outlet("bgBtmImageView", &QsmSubmitResultViewController::bgBtmImageView)
            .action("backBtnClick", &QsmSubmitResultViewController::backBtnClick);
      });
}

}  // namespace

// The question rows are the exam's: their classes come with the exam screens.
void registerQsmViewClasses() {
  registerEmsViewClasses();
  // Six classes are registered with the runtime, but only four screens get a factory below; the
  // question table and list table controllers get none here.
  pf::registerClass<QsmAllViewController>();
  pf::registerClass<QsmAllTableViewController>();
  pf::registerClass<QsmDescViewController>();
  pf::registerClass<QsmProcessViewController>();
  pf::registerClass<QsmQuestionViewController>();
  pf::registerClass<QsmSubmitResultViewController>();
  defineQsmListClasses();
  defineQsmAnsweringClasses();
  registerQsmScreen<QsmAllViewController>();
  registerQsmScreen<QsmDescViewController>();
  registerQsmScreen<QsmProcessViewController>();
  registerQsmScreen<QsmSubmitResultViewController>();
}

}  // namespace app
