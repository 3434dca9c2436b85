/*
 * Shows one list of questions, whose variant is chosen by the view type. setViewType sets up the
 * navigation items, and viewDidLoad creates the service, the search bar (for the search-all
 * variant) and the first refresh. requestData gives the base class a Request closure that holds
 * copies of the service, the type, the searched text and the page. It returns a pageStep that
 * fills qesInfoList. The data source methods draw rows only from qesInfoList. Opening the editor
 * or a detail is allowed only while this list is on top of its navigation controller.
 */
#include "app/controller/ans/AnsQuesViewController.h"

#include "app/controller/ans/AnsMainViewController.h"
#include "app/controller/ans/AnsQuesDetailViewController.h"
#include "app/controller/ans/AnsQuesListCell.h"
#include "app/controller/ans/AnsQuesQuizViewController.h"
#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/model/ans/QaQuestion.h"
#include "app/model/cmn/Page.h"
#include "app/service/ans/AnsService.h"
#include "app/util/ViewUtil.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

// Only the ASCII space is trimmed, not tabs or newlines. An empty or all-space text gives "". For
// example, "  ab c " has first 2 and last 5, so substr(2, 4) gives "ab c".
std::string ansTrimSpaces(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The picture is loaded at the main screen's scale.
std::shared_ptr<const pf::Image> ansListPicture(const std::string& name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

AnsQuesViewController::AnsQuesViewController() = default;
AnsQuesViewController::AnsQuesViewController(std::string nibName)
    : AnsBaseTableViewController(std::move(nibName)) {}
AnsQuesViewController::~AnsQuesViewController() = default;

// Each closure holds the list only weakly, so the buttons that keep the closures do not keep the
// list alive. viewType_ has to be set before viewDidLoad for the search bar to be built.
void AnsQuesViewController::setViewType(int viewType) {
  viewType_ = viewType;
  std::weak_ptr<AnsQuesViewController> weak =
      sharedAs<AnsQuesViewController>();
  if (viewType == kSearchAll) {
    // searchBar is whatever configSearchBar last made; configSearchBar sets the title view again
    // itself.
    navigationItem()->setTitleView(searchBar);
    // The deck is looked up at the tap: the list is not in its navigation controller yet.
    auto menu = std::make_shared<CmnNaviBtnItem>("CMN_BASE_menu_n.png", "CMN_BASE_menu_p.png", std::nullopt,
                                                 std::nullopt, weak, [weak] {
                                                   if (auto self = weak.lock()) self->toggleMenu();
                                                 });
    menu->setItemSize(pf::Size(38, 30));
    navigationItem()->setLeftBarButtonItem(menu);
    auto ask = std::make_shared<CmnNaviBtnItem>("ANS_QUES_edit_n.png", "ANS_QUES_edit_p.png", std::nullopt,
                                                std::nullopt, weak, [weak] {
                                                  if (auto self = weak.lock()) self->quiz();
                                                });
    ask->setItemSize(pf::Size(32, 32));
    navigationItem()->setRightBarButtonItem(ask);
    return;
  }
  // Any type other than 1 and 2, including 0, gets the "my questions" title.
  const char* title = viewType == kMyAnswered   ? "我的回答"
                      : viewType == kMyFavorite ? "我的收藏"
                                                : "我的问题";
  setNavgationItemTitle(title);
  auto back = std::make_shared<CmnNaviBtnItem>("CMN_BASE_btn_n.png", "CMN_BASE_btn_p.png", std::nullopt,
                                               "返回", weak, [weak] {
                                                 if (auto self = weak.lock()) self->goback();
                                               });
  navigationItem()->setLeftBarButtonItem(back);
}

void AnsQuesViewController::toggleMenu() {
  // Nothing happens when no deck is found for the tab.
  if (auto deck = AnsMainViewController::deckOfTab(*this)) deck->toggleLeftView();
}

// The service has to exist before refreshData, because requestData copies ansServer into its
// closure.
void AnsQuesViewController::viewDidLoad() {
  AnsBaseTableViewController::viewDidLoad();
  ansServer = std::make_shared<AnsService>(sharedAs<ServiceDelegate>());
  if (viewType_ == kSearchAll) configSearchBar();
  resetNodataViewImageName(kNoQuestionImage, kNoQuestionText);
  refreshData();
  ansServer->updateQuestionReminder();
}

void AnsQuesViewController::viewWillAppear(bool animated) {
  AnsBaseTableViewController::viewWillAppear(animated);
  // Reloading on each appearance picks up rows changed while other screens were on top. The tab
  // bar is shown again here because the pushed screens hide it.
  tableView()->reloadData();
  auto navigation = navigationController();
  if (auto tabs = navigation ? navigation->tabBarController() : nullptr) tabs->tabBar()->setHidden(false);
}

void AnsQuesViewController::configSearchBar() {
  // This keeps 200 pt of a 320-wide screen. For example, a width of 375 gives 375 / 320 × 200 =
  // 234.375.
  const double width = pf::Screen::mainScreen().bounds().width() / 320 * 200;
  searchBar = std::make_shared<pf::SearchBar>(pf::Rect(0, 0, width, 44));
  navigationItem()->setTitleView(searchBar);
  searchBar->setBackgroundColor(pf::Color::clear());
  // The bar puts its parts in on first use; its first subview is its background.
  searchBar->textField();
  if (!searchBar->subviews().empty()) searchBar->subviews().front()->removeFromSuperview();
  searchBar->setDelegate(sharedAs<pf::SearchBarDelegate>());
  std::weak_ptr<AnsQuesViewController> weak =
      sharedAs<AnsQuesViewController>();
  // Every text field in the bar gets a search return key and a hide button that runs hideKeyBoard,
  // which also starts a search.
  for (const auto& subview : searchBar->subviews()) {
    auto field = std::dynamic_pointer_cast<pf::TextField>(subview);
    if (!field) continue;
    field->setReturnKeyType(pf::ReturnKeyType::Search);
    ViewUtil::keyBoardShouldShowHiddenButtonOfTextField(field, true, weak, [weak] {
      if (auto self = weak.lock()) self->hideKeyBoard();
    });
  }
}

// Only a search starts the paging again: the shown rows are still those of the last search, and a
// load-more goes on after them.
void AnsQuesViewController::textDidChange(pf::SearchBar&, const std::string& searchText) {
  // Only a trimmed copy is stored, and "   " becomes "". requestData reads the bar itself, not
  // this field.
  searchBarText = ansTrimSpaces(searchText);
}

void AnsQuesViewController::searchBarSearchButtonClicked(pf::SearchBar&) {
  // Ending editing goes through hideKeyBoard, so the search button starts a refresh.
  hideKeyBoard();
}

void AnsQuesViewController::hideKeyBoard() {
  // The refresh is started before the keyboard is dismissed.
  refreshData();
  if (searchBar) searchBar->resignFirstResponder();
}

// A refresh reads the bar's text here, on the main queue; a load-more asks for more of that search.
AnsQuesViewController::Request AnsQuesViewController::requestData(int type, std::shared_ptr<Page> page) {
  // A type outside 0 to 3 gives an empty Request.
  if (viewType_ < kMyAsked || viewType_ > kSearchAll) return {};
  // Only a refresh takes the text again. A load-more reuses searchedText_, so edits made in
  // between do not change the next page.
  if (type == kLoadRefresh)
    searchedText_ = searchBar ? std::optional<std::string>(searchBar->text()) : std::nullopt;
  std::weak_ptr<AnsQuesViewController> weak =
      sharedAs<AnsQuesViewController>();
  // The closure touches nothing of the controller except through weak. pageStep builds the step
  // that puts the page's rows into qesInfoList, with type telling it whether this was a refresh or
  // a load-more.
  return [weak, service = ansServer, viewType = viewType_, text = searchedText_, type, page]() -> ApplyStep {
    AnsService::PagePtr answer;
    switch (viewType) {
      case kMyAsked:
        answer = service->loadMyAskedQuestions(page);
        break;
      case kMyAnswered:
        answer = service->loadMyAnsweredQuestions(page);
        break;
      case kMyFavorite:
        answer = service->loadMyFavoriteQuestions(page);
        break;
      // After the range check this default case is reached only by kSearchAll.
      default:
        answer = service->loadQuestionByContent(text, page);
        break;
    }
    return pageStep(weak, &AnsQuesViewController::qesInfoList, answer, type);
  };
}

void AnsQuesViewController::quiz() {
  auto navigation = navigationController();
  // Once the editor is pushed, this list is no longer on top, so a second tap does nothing. bVC is
  // the list the editor refreshes when it closes.
  if (!navigation || !isOnTop()) return;
  auto editor = std::dynamic_pointer_cast<AnsQuesQuizViewController>(
      ViewUtil::viewControllerFromNibOfClass(AnsQuesQuizViewController::kClassName));
  if (!editor) return;
  editor->setHidesBottomBarWhenPushed(true);
  editor->bVC = sharedAs<AnsBaseTableViewController>();
  navigation->pushViewController(editor, true);
}

void AnsQuesViewController::goback() {
  if (auto navigation = navigationController(); navigation && isOnTop())
    navigation->popViewControllerAnimated(true);
}

// Identity is compared by raw pointer to the top controller.
bool AnsQuesViewController::isOnTop() const {
  auto navigation = navigationController();
  return navigation && navigation->topViewController().get() == this;
}

long AnsQuesViewController::numberOfRowsInSection(pf::TableView&, long) {
  return static_cast<long>(qesInfoList.size());
}

std::optional<double> AnsQuesViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  // 86 pt on a 480-tall screen, scaled. For example, a height of 667 gives 667 / 480 × 86 ≈ 119.5.
  return pf::Screen::mainScreen().bounds().height() / 480 * 86;
}

std::shared_ptr<pf::TableViewCell> AnsQuesViewController::cellForRowAtIndexPath(
    pf::TableView& tableView, const pf::IndexPath& indexPath) {
  // Cells are reused, so every field is set on each call, empty ones included. A row outside the
  // list is drawn blank rather than keeping the old contents.
  auto cell = ViewUtil::cell<AnsQuesListCell>(tableView);
  const bool inside = indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < qesInfoList.size();
  const auto question = inside ? qesInfoList[indexPath.row] : nullptr;
  const auto asker = question ? question->user : nullptr;
  if (auto label = cell->questionContentLabel.lock())
    label->setText(question ? question->title.value_or("") : "");
  if (auto label = cell->quizerLabel.lock()) label->setText(asker ? asker->nickName.value_or("") : "");
  if (auto label = cell->quizTimeLabel.lock())
    label->setText(
        question ? CommonUtil::parseStringResultOfDate(question->createTime, "yyyy-MM-dd").value_or("") : "");
  if (auto label = cell->answerQtyLabel.lock())
    label->setText(pf::format("%lld个答案", question ? question->answerCount : 0LL));
  if (auto picture = cell->userImgView.lock()) {
    const auto placeholder = ansListPicture(kUserPlaceholder);
    const bool hasFace = asker && asker->userFaceUrl && !asker->userFaceUrl->empty();
    // A new load, or a cancel, so a late picture of the row before never lands here.
    if (hasFace)
      ImageViewWebCache::setImageWithURL(picture, pf::Url::parse(*asker->userFaceUrl), placeholder);
    else {
      ImageViewWebCache::cancelCurrentImageLoad(*picture);
      picture->setImage(placeholder);
    }
  }
  return cell;
}

void AnsQuesViewController::didSelectRowAtIndexPath(pf::TableView& tableView,
                                                    const pf::IndexPath& indexPath) {
  // The row is deselected before the checks, so even an ignored tap clears the highlight. The
  // guards are the same as in quiz.
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= qesInfoList.size()) return;
  auto navigation = navigationController();
  if (!navigation || !isOnTop()) return;
  auto detail = std::dynamic_pointer_cast<AnsQuesDetailViewController>(
      ViewUtil::viewControllerFromNibOfClass(AnsQuesDetailViewController::kClassName));
  if (!detail) return;
  detail->question = qesInfoList[indexPath.row];
  detail->setNavgationItemTitle("问题");
  detail->setHidesBottomBarWhenPushed(true);
  detail->qesVC = sharedAs<AnsQuesViewController>();
  navigation->pushViewController(detail, true);
}

}  // namespace app
