/*
 * Registers everything the blog-detail interface files can name, through the one entry point
 * registerBlgDetailViewClasses. That covers three shared view classes, four table controllers, the
 * outlets and actions of each cell, screen and editor, and a factory per screen class. Each outlet
 * or action string is the name the interface file uses, and the member pointer binds that name to
 * a field or method here. The registrations can only serve interface loads that happen after this
 * call.
 */
#include "app/controller/blg/detail/BlgDetailViewClasses.h"

#include "app/components/photozoom/PhotoZoomController.h"
#include "app/components/richlabel/RichLabel.h"
#include "app/controller/blg/detail/BlgCommentCell.h"
#include "app/controller/blg/detail/BlgCommentEditViewController.h"
#include "app/controller/blg/detail/BlgCommentTableViewController.h"
#include "app/controller/blg/detail/BlgCommentViewController.h"
#include "app/controller/blg/detail/BlgDetailTableViewCell.h"
#include "app/controller/blg/detail/BlgDetailTableViewController.h"
#include "app/controller/blg/detail/BlgDetailViewController.h"
#include "app/controller/blg/detail/BlgEditBaseViewController.h"
#include "app/controller/blg/detail/BlgForwardEditViewController.h"
#include "app/controller/blg/detail/BlgTopicCell.h"
#include "app/controller/blg/detail/BlgTopicTableViewController.h"
#include "app/controller/blg/detail/BlgTopicViewController.h"
#include "app/controller/blg/detail/TopicDetailTableViewController.h"
#include "app/controller/blg/detail/TopicDetailViewController.h"
#include "app/controller/blg/detail/WblgShowImageViewController.h"
#include "app/controller/blg/detail/WriteBlogViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/base/BaseUIImageView.h"

namespace app {

namespace {

// Maps a screen's kClassName to a factory that builds the screen from a nib name. So Screen must
// expose kClassName and a constructor taking the nib name as a std::string.
template <typename Screen>
void registerBlgDetailScreen() {
  // The lambda captures nothing, so each call builds a new screen from the nib name it is handed.
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

// Defines the three row classes: the detail row, the comment row and the topic row.
void defineBlgDetailRows() {
  pf::NibRegistry::define<BlgDetailTableViewCell>([](pf::NibClassBuilder<BlgDetailTableViewCell>& b) {
    // The detail row binds both halves: the blog's own fields and the reposted blog's
    // original/origin/orgin fields. It also binds the four button actions that the row forwards.
    // Strings such as orginBGTop are kept exactly as written, since each must match its name in
    // the interface file.
    b.outlet("contentLabel", &BlgDetailTableViewCell::contentLabel)
        .outlet("contentTopic", &BlgDetailTableViewCell::contentTopic)
        .outlet("currentImgView", &BlgDetailTableViewCell::currentImgView)
        .outlet("broadcastLabel", &BlgDetailTableViewCell::broadcastLabel)
        .outlet("commentsLabel", &BlgDetailTableViewCell::commentsLabel)
        .outlet("broadcastBtn", &BlgDetailTableViewCell::broadcastBtn)
        .outlet("commentsBtn", &BlgDetailTableViewCell::commentsBtn)
        .outlet("btnBackgroundImgView", &BlgDetailTableViewCell::btnBackgroundImgView)
        .outlet("lineImgView", &BlgDetailTableViewCell::lineImgView)
        .outlet("originalBlgContent", &BlgDetailTableViewCell::originalBlgContent)
        .outlet("originalBlgTopic", &BlgDetailTableViewCell::originalBlgTopic)
        .outlet("originalImgView", &BlgDetailTableViewCell::originalImgView)
        .outlet("originalBroadcastNum", &BlgDetailTableViewCell::originalBroadcastNum)
        .outlet("originalCommentsNum", &BlgDetailTableViewCell::originalCommentsNum)
        .outlet("originBroadcastBtn", &BlgDetailTableViewCell::originBroadcastBtn)
        .outlet("originCommentsBtn", &BlgDetailTableViewCell::originCommentsBtn)
        .outlet("orginBGTop", &BlgDetailTableViewCell::orginBGTop)
        .outlet("orginBGCenter", &BlgDetailTableViewCell::orginBGCenter)
        .outlet("orginBGBottom", &BlgDetailTableViewCell::orginBGBottom)
        .outlet("fromTitle", &BlgDetailTableViewCell::fromTitle)
        .outlet("fromLabel", &BlgDetailTableViewCell::fromLabel)
        .outlet("timeLabel", &BlgDetailTableViewCell::timeLabel)
        .action("broadcastOriginalBlog:", &BlgDetailTableViewCell::broadcastOriginalBlog)
        .action("commentsOriginalBlog:", &BlgDetailTableViewCell::commentsOriginalBlog)
        .action("broadcastCurrentBlog:", &BlgDetailTableViewCell::broadcastCurrentBlog)
        .action("commentsCurrentBlog:", &BlgDetailTableViewCell::commentsCurrentBlog);
  });
  // The comment row has four outlets and no actions.
  pf::NibRegistry::define<BlgCommentCell>([](pf::NibClassBuilder<BlgCommentCell>& b) {
    b.outlet("userName", &BlgCommentCell::userName)
        .outlet("timeLabel", &BlgCommentCell::timeLabel)
        .outlet("contentLabel", &BlgCommentCell::contentLabel)
        .outlet("lineImgView", &BlgCommentCell::lineImgView);
  });
  // The topic row binds only its title label.
  pf::NibRegistry::define<BlgTopicCell>(
      [](pf::NibClassBuilder<BlgTopicCell>& b) { b.outlet("titleLabel", &BlgTopicCell::titleLabel); });
}

// Defines the screens. Only the detail screen gets an action, showUserInfo:, beside its avatar and
// name outlets. The comment and topic screens bind just listContainer, where their lists are laid.
// The topic detail screen adds a title label and an action bar.
void defineBlgDetailScreens() {
  pf::NibRegistry::define<BlgDetailViewController>([](pf::NibClassBuilder<BlgDetailViewController>& b) {
    b.outlet("userPic", &BlgDetailViewController::userPic)
        .outlet("userName", &BlgDetailViewController::userName)
        .outlet("actionBar", &BlgDetailViewController::actionBar)
        .outlet("listContainer", &BlgDetailViewController::listContainer)
        .action("showUserInfo:", &BlgDetailViewController::showUserInfo);
  });
  pf::NibRegistry::define<BlgCommentViewController>([](pf::NibClassBuilder<BlgCommentViewController>& b) {
    b.outlet("listContainer", &BlgCommentViewController::listContainer);
  });
  pf::NibRegistry::define<BlgTopicViewController>([](pf::NibClassBuilder<BlgTopicViewController>& b) {
    b.outlet("listContainer", &BlgTopicViewController::listContainer);
  });
  pf::NibRegistry::define<TopicDetailViewController>([](pf::NibClassBuilder<TopicDetailViewController>& b) {
    b.outlet("titleLabel", &TopicDetailViewController::titleLabel)
        .outlet("actionBar", &TopicDetailViewController::actionBar)
        .outlet("listContainer", &TopicDetailViewController::listContainer);
  });
}

void defineBlgDetailEditors() {
  // The text view, check box, counter, clear view and their two actions are defined once, on the
  // editor base class both editors derive from.
  pf::NibRegistry::define<BlgEditBaseViewController>([](pf::NibClassBuilder<BlgEditBaseViewController>& b) {
    b.outlet("textView", &BlgEditBaseViewController::textView)
        .outlet("checkbox", &BlgEditBaseViewController::checkbox)
        .outlet("numLabel", &BlgEditBaseViewController::numLabel)
        .outlet("cleanView", &BlgEditBaseViewController::cleanView)
        .action("cleanBtn:", &BlgEditBaseViewController::cleanBtn)
        .action("checkBoxBtnPressed:", &BlgEditBaseViewController::checkBoxBtnPressed);
  });
  // The repost and comment editors bind nothing of their own, so their builders are empty, but
  // each class still gets a definition.
  pf::NibRegistry::define<BlgForwardEditViewController>([](pf::NibClassBuilder<BlgForwardEditViewController>&) {});
  pf::NibRegistry::define<BlgCommentEditViewController>([](pf::NibClassBuilder<BlgCommentEditViewController>&) {});
  // WriteBlogViewController keeps its own outlet set and its own clear action rather than the
  // editor base's.
  pf::NibRegistry::define<WriteBlogViewController>([](pf::NibClassBuilder<WriteBlogViewController>& b) {
    b.outlet("blogText", &WriteBlogViewController::blogText)
        .outlet("blogField", &WriteBlogViewController::blogField)
        .outlet("fieldBgImgView", &WriteBlogViewController::fieldBgImgView)
        .outlet("cleanView", &WriteBlogViewController::cleanView)
        .outlet("numLabel", &WriteBlogViewController::numLabel)
        .outlet("toolBar", &WriteBlogViewController::toolBar)
        .action("clearContentView:", &WriteBlogViewController::clearContentView)
        .action("tellViewTap:", &WriteBlogViewController::tellViewTap);
  });
  // The image viewer binds a single image view.
  pf::NibRegistry::define<WblgShowImageViewController>([](pf::NibClassBuilder<WblgShowImageViewController>& b) {
    b.outlet("showImgView", &WblgShowImageViewController::showImgView);
  });
}

}  // namespace

// Registers in four steps: the shared view classes first, then the four table controllers, then
// the interface definitions, then the screen factories. Only the eight screen classes get nib-name
// factories. The table controllers are registered through pf::registerClass instead, and the cells
// only through their definitions.
void registerBlgDetailViewClasses() {
  // RichLabel, BaseUIImageView and PhotoZoomController each register themselves for interface
  // files before any definition here is made.
  RichLabel::registerForInterfaceFiles();
  BaseUIImageView::registerForInterfaceFiles();
  PhotoZoomController::registerForInterfaceFiles();
  pf::registerClass<BlgDetailTableViewController>();
  pf::registerClass<BlgCommentTableViewController>();
  pf::registerClass<BlgTopicTableViewController>();
  pf::registerClass<TopicDetailTableViewController>();
  defineBlgDetailRows();
  defineBlgDetailScreens();
  defineBlgDetailEditors();
  // Each screen's factory is keyed by its own kClassName, which is what
  // ViewUtil::viewControllerFromNibOfClass is given elsewhere in this code.
  registerBlgDetailScreen<BlgDetailViewController>();
  registerBlgDetailScreen<BlgCommentViewController>();
  registerBlgDetailScreen<BlgTopicViewController>();
  registerBlgDetailScreen<TopicDetailViewController>();
  registerBlgDetailScreen<BlgForwardEditViewController>();
  registerBlgDetailScreen<BlgCommentEditViewController>();
  registerBlgDetailScreen<WriteBlogViewController>();
  registerBlgDetailScreen<WblgShowImageViewController>();
}

}  // namespace app
