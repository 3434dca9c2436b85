/*
 * Registers the feed module's classes so interface files and name lookups can build them. This
 * covers shared view classes, list controllers, row cells' outlets and actions, and screens'
 * outlets and actions, and each screen is registered under its class name with a factory that
 * takes a nib name. Screens that only wrap an embedded list share one recipe, which defines their
 * listContainer outlet and registers them. registerBlgFeedViewClasses is the sole entry point;
 * everything else stays file-local.
 */
#include "app/controller/blg/feeds/BlgFeedViewClasses.h"

#include "app/components/photozoom/PhotoZoomController.h"
#include "app/components/richlabel/RichLabel.h"
#include "app/controller/blg/feeds/BlgAllTableViewController.h"
#include "app/controller/blg/feeds/BlgAllViewController.h"
#include "app/controller/blg/feeds/BlgMainCell.h"
#include "app/controller/blg/feeds/BlgMainViewController.h"
#include "app/controller/blg/feeds/BlgSquareViewController.h"
#include "app/controller/blg/feeds/BlgUserInfoViewController.h"
#include "app/controller/blg/feeds/MyAttentionCell.h"
#include "app/controller/blg/feeds/MyAttentionTableViewController.h"
#include "app/controller/blg/feeds/MyAttentionViewController.h"
#include "app/controller/blg/feeds/MyBlogTableViewController.h"
#include "app/controller/blg/feeds/MyBlogViewController.h"
#include "app/controller/blg/feeds/MyCollectTableViewController.h"
#include "app/controller/blg/feeds/MyCollectViewController.h"
#include "app/controller/blg/feeds/MyTopicTableViewController.h"
#include "app/controller/blg/feeds/MyTopicViewController.h"
#include "app/controller/blg/feeds/MyfansTableViewController.h"
#include "app/controller/blg/feeds/MyfansViewController.h"
#include "app/controller/blg/feeds/SearchBlogViewController.h"
#include "app/controller/blg/feeds/SearchPeopleCell.h"
#include "app/controller/blg/feeds/SearchPeopleViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/base/BaseUIImageView.h"

namespace app {

namespace {

// Registers a screen in two steps: first the runtime class, then the app's name-to-factory table
// keyed by Screen::kClassName. After that, ViewUtil can build the screen by name, and checks such
// as isScreenClassRegistered find it.
template <typename Screen>
void registerBlgFeedScreen() {
  pf::registerClass<Screen>();
  // The factory passes the nib name to the screen's nib-name constructor, so every screen
  // registered this way needs one.
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

// Used for screens whose only outlet is the list container. It defines that outlet and then
// registers the screen as above.
template <typename Container>
void defineBlgFeedContainer() {
  pf::NibRegistry::define<Container>(
      [](pf::NibClassBuilder<Container>& b) { b.outlet("listContainer", &Container::listContainer); });
  registerBlgFeedScreen<Container>();
}

// Each outlet string must match the name in the row's interface file, and the member it binds must
// match the type there.
void defineBlgFeedRows() {
  // Binds eighteen outlets. The strings keep the interface file's spellings, such as orginBGTop
  // and broadcastIMG, so a rename must change both sides together.
  pf::NibRegistry::define<BlgMainCell>([](pf::NibClassBuilder<BlgMainCell>& b) {
    b.outlet("avatarImageView", &BlgMainCell::avatarImageView)
        .outlet("nickNameLabel", &BlgMainCell::nickNameLabel)
        .outlet("timeLabel", &BlgMainCell::timeLabel)
        .outlet("contentLabel", &BlgMainCell::contentLabel)
        .outlet("topicLabel", &BlgMainCell::topicLabel)
        .outlet("contentImageView", &BlgMainCell::contentImageView)
        .outlet("originImageView", &BlgMainCell::originImageView)
        .outlet("originContentLabel", &BlgMainCell::originContentLabel)
        .outlet("originTopicLabel", &BlgMainCell::originTopicLabel)
        .outlet("fromLabelTitle", &BlgMainCell::fromLabelTitle)
        .outlet("fromLabel", &BlgMainCell::fromLabel)
        .outlet("broadcastIMG", &BlgMainCell::broadcastIMG)
        .outlet("broadcastLabel", &BlgMainCell::broadcastLabel)
        .outlet("commentsIMG", &BlgMainCell::commentsIMG)
        .outlet("commentsLabel", &BlgMainCell::commentsLabel)
        .outlet("orginBGTop", &BlgMainCell::orginBGTop)
        .outlet("orginBGCenter", &BlgMainCell::orginBGCenter)
        .outlet("orginBGBottom", &BlgMainCell::orginBGBottom);
  });
  pf::NibRegistry::define<SearchPeopleCell>([](pf::NibClassBuilder<SearchPeopleCell>& b) {
    b.outlet("userPic", &SearchPeopleCell::userPic)
        .outlet("userName", &SearchPeopleCell::userName)
        .outlet("fanLabel", &SearchPeopleCell::fanLabel);
  });
  // Of the three rows, this is the only one with an action: the file's attentionBtn: is wired to
  // attentionBtnTapped, which reports the tap to the row's list.
  pf::NibRegistry::define<MyAttentionCell>([](pf::NibClassBuilder<MyAttentionCell>& b) {
    b.outlet("userPic", &MyAttentionCell::userPic)
        .outlet("userName", &MyAttentionCell::userName)
        .outlet("attentionBtn", &MyAttentionCell::attentionBtn)
        .action("attentionBtn:", &MyAttentionCell::attentionBtnTapped);
  });
}

void defineBlgFeedScreens() {
  // Defined with an empty recipe, so it binds nothing from its interface file but is still known
  // to the registry.
  pf::NibRegistry::define<BlgMainViewController>([](pf::NibClassBuilder<BlgMainViewController>&) {});
  // Binds the same outlet as the container screens, but its definition and registration happen in
  // two separate places.
  pf::NibRegistry::define<BlgAllViewController>([](pf::NibClassBuilder<BlgAllViewController>& b) {
    b.outlet("listContainer", &BlgAllViewController::listContainer);
  });
  // Action names end in a colon, as the interface file spells them. Each name is bound to its own
  // member function.
  pf::NibRegistry::define<BlgSquareViewController>([](pf::NibClassBuilder<BlgSquareViewController>& b) {
    b.outlet("leftBtn", &BlgSquareViewController::leftBtn)
        .outlet("rightBtn", &BlgSquareViewController::rightBtn)
        .outlet("searchTextField", &BlgSquareViewController::searchTextField)
        .action("searchBlogBtnPressed:", &BlgSquareViewController::searchBlogBtnPressed)
        .action("searchPeopleBtnPressed:", &BlgSquareViewController::searchPeopleBtnPressed)
        .action("searchBtnPressed:", &BlgSquareViewController::searchBtnPressed);
  });
  // Profile screen: four corner buttons with their labels, a collect button with its label, and
  // the follow button. Each of those six buttons is wired to its own action.
  pf::NibRegistry::define<BlgUserInfoViewController>([](pf::NibClassBuilder<BlgUserInfoViewController>& b) {
    b.outlet("userName", &BlgUserInfoViewController::userName)
        .outlet("userPic", &BlgUserInfoViewController::userPic)
        .outlet("attentionBtn", &BlgUserInfoViewController::attentionBtn)
        .outlet("leftUpBtn", &BlgUserInfoViewController::leftUpBtn)
        .outlet("rightUpBtn", &BlgUserInfoViewController::rightUpBtn)
        .outlet("leftDownBtn", &BlgUserInfoViewController::leftDownBtn)
        .outlet("rightDownBtn", &BlgUserInfoViewController::rightDownBtn)
        .outlet("collectBtn", &BlgUserInfoViewController::collectBtn)
        .outlet("leftUpLabel", &BlgUserInfoViewController::leftUpLabel)
        .outlet("rightUpLabel", &BlgUserInfoViewController::rightUpLabel)
        .outlet("leftDownLabel", &BlgUserInfoViewController::leftDownLabel)
        .outlet("rightDownLabel", &BlgUserInfoViewController::rightDownLabel)
        .outlet("collectLabel", &BlgUserInfoViewController::collectLabel)
        .action("leftUpBtnPressed:", &BlgUserInfoViewController::leftUpBtnPressed)
        .action("leftDownBtnPressed:", &BlgUserInfoViewController::leftDownBtnPressed)
        .action("rightUpBtnPressed:", &BlgUserInfoViewController::rightUpBtnPressed)
        .action("rightDownBtnPressed:", &BlgUserInfoViewController::rightDownBtnPressed)
        .action("collectBtnPressed:", &BlgUserInfoViewController::collectBtnPressed)
        .action("attentionBtnPressed:", &BlgUserInfoViewController::attentionBtnPressed);
  });
}

}  // namespace

// Run this before any of these interface files loads or any of these screens is looked up by name,
// since both read what is registered here.
void registerBlgFeedViewClasses() {
  RichLabel::registerForInterfaceFiles();
  BaseUIImageView::registerForInterfaceFiles();
  PhotoZoomController::registerForInterfaceFiles();
  // List controllers get only the runtime registration, with no nib recipe and no name factory.
  // They are made directly, as the home tab does with make_shared.
  pf::registerClass<BlgAllTableViewController>();
  pf::registerClass<SearchBlogViewController>();
  pf::registerClass<SearchPeopleViewController>();
  pf::registerClass<MyAttentionTableViewController>();
  pf::registerClass<MyfansTableViewController>();
  pf::registerClass<MyBlogTableViewController>();
  pf::registerClass<MyCollectTableViewController>();
  pf::registerClass<MyTopicTableViewController>();
  defineBlgFeedRows();
  defineBlgFeedScreens();
  // These four got their nib recipes in defineBlgFeedScreens, so only their registration is left.
  registerBlgFeedScreen<BlgMainViewController>();
  registerBlgFeedScreen<BlgAllViewController>();
  registerBlgFeedScreen<BlgSquareViewController>();
  registerBlgFeedScreen<BlgUserInfoViewController>();
  // Wrapper screens: each call defines the listContainer outlet and registers the screen.
  defineBlgFeedContainer<MyAttentionViewController>();
  defineBlgFeedContainer<MyfansViewController>();
  defineBlgFeedContainer<MyBlogViewController>();
  defineBlgFeedContainer<MyTopicViewController>();
  defineBlgFeedContainer<MyCollectViewController>();
}

}  // namespace app
