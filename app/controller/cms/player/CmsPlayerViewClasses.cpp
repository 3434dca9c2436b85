/*
 * Makes the player and download screens known to the runtime, and ties each view's outlet and
 * action names to its members and methods for nib loading. It also registers factories that build
 * two of the screens from a nib name. registerCmsPlayerViewClasses is the single entry point; it
 * registers the classes first, then the nib definitions, then the factories.
 */
#include "app/controller/cms/player/CmsPlayerViewClasses.h"

#include "app/controller/cms/player/CmsCosDownloadedCell.h"
#include "app/controller/cms/player/CmsDetailDownloadCell.h"
#include "app/controller/cms/player/CmsDownloadCourseViewController.h"
#include "app/controller/cms/player/CmsDownloadDeleteBar.h"
#include "app/controller/cms/player/CmsDownloadSwitchBar.h"
#include "app/controller/cms/player/CmsDownloadViewCotnroller.h"
#include "app/controller/cms/player/CmsDownloadingCell.h"
#include "app/controller/cms/player/CmsMainMediaPlayerViewController.h"
#include "app/controller/cms/player/CmsMediaPlayerBottomView.h"
#include "app/controller/cms/player/CmsMediaPlayerHeaderView.h"
#include "app/controller/cms/player/CmsMediaPlayerViewController.h"
#include "app/controller/cms/player/CmsMediaPlayerVolumeView.h"
#include "app/controller/cms/player/CmsOnlylecturePlayerViewController.h"
#include "app/controller/cms/player/CmsScoDownloadedCell.h"
#include "app/controller/cms/player/MeidaPlayer.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressView.h"
#include "platform/ui/views/TableView.h"

namespace app {

namespace {

// Defines the player's header, bottom bar and volume strip, the detail download cell, and the two
// player controllers.
void defineCmsPlayerBars() {
  pf::NibRegistry::define<CmsMediaPlayerHeaderView>([](pf::NibClassBuilder<CmsMediaPlayerHeaderView>& b) {
    // Each outlet string names the member it fills. For example, "titleLabel" fills the header
    // label that the lecture-only player sets to the unit's name.
    b.outlet("titleLabel", &CmsMediaPlayerHeaderView::titleLabel)
        .outlet("lectureBtn", &CmsMediaPlayerHeaderView::lectureBtn)
        .action("backBtnPressed", &CmsMediaPlayerHeaderView::backBtnPressed)
        .action("lectureBtnPressed", &CmsMediaPlayerHeaderView::lectureBtnPressed);
  });
  // The bottom bar binds two separate slider actions: "progressSliderValueChanging" and
  // "progressSliderValueChange". Binding one name to the other's method would swap what happens
  // during a drag and on release.
  pf::NibRegistry::define<CmsMediaPlayerBottomView>([](pf::NibClassBuilder<CmsMediaPlayerBottomView>& b) {
    b.outlet("playBtn", &CmsMediaPlayerBottomView::playBtn)
        .outlet("startTimeLabel", &CmsMediaPlayerBottomView::startTimeLabel)
        .outlet("endTimeLabel", &CmsMediaPlayerBottomView::endTimeLabel)
        .outlet("progressSlider", &CmsMediaPlayerBottomView::progressSlider)
        .outlet("speedBtn", &CmsMediaPlayerBottomView::speedBtn)
        .outlet("captionBtn", &CmsMediaPlayerBottomView::captionBtn)
        .action("playBtnPressed", &CmsMediaPlayerBottomView::playBtnPressed)
        .action("speedBtnPressed", &CmsMediaPlayerBottomView::speedBtnPressed)
        .action("captionBtnPressed", &CmsMediaPlayerBottomView::captionBtnPressed)
        .action("progressSliderValueChanging", &CmsMediaPlayerBottomView::progressSliderValueChanging)
        .action("progressSliderValueChange", &CmsMediaPlayerBottomView::progressSliderValueChange);
  });
  pf::NibRegistry::define<CmsMediaPlayerVolumeView>([](pf::NibClassBuilder<CmsMediaPlayerVolumeView>& b) {
    // "volumeSliderValueChanging" is the strip's method that hands the slider's value to its
    // owner's setSystemVolume.
    b.outlet("volumeSlider", &CmsMediaPlayerVolumeView::volumeSlider)
        .action("volumeSliderValueChanging", &CmsMediaPlayerVolumeView::volumeSliderValueChanging);
  });
  pf::NibRegistry::define<CmsDetailDownloadCell>([](pf::NibClassBuilder<CmsDetailDownloadCell>& b) {
    // These strings repeat the member names exactly, palyIconImgView included, so a rename has to
    // change both sides.
    b.outlet("sectionName", &CmsDetailDownloadCell::sectionName)
        .outlet("palyIconImgView", &CmsDetailDownloadCell::palyIconImgView)
        .outlet("downloadStateView", &CmsDetailDownloadCell::downloadStateView)
        .outlet("downloadStateBgBtn", &CmsDetailDownloadCell::downloadStateBgBtn)
        .outlet("downloadStateImgBtn", &CmsDetailDownloadCell::downloadStateImgBtn)
        .outlet("downloadStateLabel", &CmsDetailDownloadCell::downloadStateLabel)
        .action("downloadBtnClick", &CmsDetailDownloadCell::downloadBtnClick);
  });
  // These two are defined with no builder, so no outlets or actions are bound for them here.
  pf::NibRegistry::define<MeidaPlayer>();
  pf::NibRegistry::define<CmsMediaPlayerViewController>();
}

// Defines the download manager's course screen, its switch and delete bars, and its three kinds of
// cell.
void defineCmsDownloadManager() {
  pf::NibRegistry::define<CmsDownloadCourseViewController>(
      [](pf::NibClassBuilder<CmsDownloadCourseViewController>& b) {
        b.outlet("downloadContentView", &CmsDownloadCourseViewController::downloadContentView)
            .outlet("noDownloadInfoPromptView", &CmsDownloadCourseViewController::noDownloadInfoPromptView)
            .outlet("downloadPromptTitleLabel", &CmsDownloadCourseViewController::downloadPromptTitleLabel)
            .outlet("downloadPromptLabel1", &CmsDownloadCourseViewController::downloadPromptLabel1)
            .outlet("downloadPromptLabel2", &CmsDownloadCourseViewController::downloadPromptLabel2);
      });
  pf::NibRegistry::define<CmsDownloadSwitchBar>([](pf::NibClassBuilder<CmsDownloadSwitchBar>& b) {
    // The switch bar has a left and a right selected symbol, each paired with a label and with a
    // button whose click is bound as an action.
    b.outlet("switchItemSelectedSymbolL", &CmsDownloadSwitchBar::switchItemSelectedSymbolL)
        .outlet("switchItemSelectedSymbolR", &CmsDownloadSwitchBar::switchItemSelectedSymbolR)
        .outlet("downloadingLabel", &CmsDownloadSwitchBar::downloadingLabel)
        .outlet("downloadedLabel", &CmsDownloadSwitchBar::downloadedLabel)
        .outlet("downloadingBtn", &CmsDownloadSwitchBar::downloadingBtn)
        .outlet("downloadedBtn", &CmsDownloadSwitchBar::downloadedBtn)
        .action("downloadingBtnClick", &CmsDownloadSwitchBar::downloadingBtnClick)
        .action("downloadedBtnClick", &CmsDownloadSwitchBar::downloadedBtnClick);
  });
  pf::NibRegistry::define<CmsDownloadDeleteBar>([](pf::NibClassBuilder<CmsDownloadDeleteBar>& b) {
    // The delete bar binds actions only for select-all and delete. Its left button is bound as an
    // outlet alone.
    b.outlet("rightLabel", &CmsDownloadDeleteBar::rightLabel)
        .outlet("leftLabel", &CmsDownloadDeleteBar::leftLabel)
        .outlet("leftBtn", &CmsDownloadDeleteBar::leftBtn)
        .outlet("selectAllBtn", &CmsDownloadDeleteBar::selectAllBtn)
        .outlet("deletebtn", &CmsDownloadDeleteBar::deletebtn)
        .action("selectAllBtnClick", &CmsDownloadDeleteBar::selectAllBtnClick)
        .action("deleteBtnClick", &CmsDownloadDeleteBar::deleteBtnClick);
  });
  pf::NibRegistry::define<CmsDownloadingCell>([](pf::NibClassBuilder<CmsDownloadingCell>& b) {
    // The downloading cell binds outlets only, so none of its controls fire actions through this
    // definition.
    b.outlet("courseImgView", &CmsDownloadingCell::courseImgView)
        .outlet("scoNameLabel", &CmsDownloadingCell::scoNameLabel)
        .outlet("courseNameLabel", &CmsDownloadingCell::courseNameLabel)
        .outlet("downloadProgressBar", &CmsDownloadingCell::downloadProgressBar)
        .outlet("downloadPromptLabel", &CmsDownloadingCell::downloadPromptLabel)
        .outlet("courseContentView", &CmsDownloadingCell::courseContentView)
        .outlet("checkSymbol", &CmsDownloadingCell::checkSymbol)
        .outlet("downloadStateLabel", &CmsDownloadingCell::downloadStateLabel)
        .outlet("downloadStatusImageView", &CmsDownloadingCell::downloadStatusImageView);
  });
  pf::NibRegistry::define<CmsCosDownloadedCell>([](pf::NibClassBuilder<CmsCosDownloadedCell>& b) {
    // The two downloaded cells bind outlets only.
    b.outlet("courseImg", &CmsCosDownloadedCell::courseImg)
        .outlet("scoDownloadedNumLabel", &CmsCosDownloadedCell::scoDownloadedNumLabel)
        .outlet("courseTitleLabel", &CmsCosDownloadedCell::courseTitleLabel)
        .outlet("courseContentView", &CmsCosDownloadedCell::courseContentView)
        .outlet("checkSymbol", &CmsCosDownloadedCell::checkSymbol);
  });
  pf::NibRegistry::define<CmsScoDownloadedCell>([](pf::NibClassBuilder<CmsScoDownloadedCell>& b) {
    b.outlet("leftImgView", &CmsScoDownloadedCell::leftImgView)
        .outlet("titleLabel", &CmsScoDownloadedCell::titleLabel)
        .outlet("downloadedProgressLabel", &CmsScoDownloadedCell::downloadedProgressLabel);
  });
}

}  // namespace

void registerCmsPlayerViewClasses() {
  // Six controllers are registered. CmsMainMediaPlayerViewController and CmsDownloadViewCotnroller
  // are not given a nib definition in this file.
  pf::registerClass<MeidaPlayer>();
  pf::registerClass<CmsMediaPlayerViewController>();
  pf::registerClass<CmsMainMediaPlayerViewController>();
  pf::registerClass<CmsOnlylecturePlayerViewController>();
  pf::registerClass<CmsDownloadViewCotnroller>();
  pf::registerClass<CmsDownloadCourseViewController>();
  defineCmsPlayerBars();
  defineCmsDownloadManager();
  // A screen is looked up by its class name and built with the nib name it is given. Of the six
  // controllers, only the download course screen and the media player get a factory here.
  ViewUtil::registerScreenClass(CmsDownloadCourseViewController::kClassName, [](const std::string& nibName) {
    return std::make_shared<CmsDownloadCourseViewController>(nibName);
  });
  ViewUtil::registerScreenClass(CmsMediaPlayerViewController::kClassName, [](const std::string& nibName) {
    // This uses the media player's explicit nib-name constructor, not its default one.
    return std::make_shared<CmsMediaPlayerViewController>(nibName);
  });
}

}  // namespace app
