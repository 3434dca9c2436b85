/*
 * Shows one question and its answers in a table. Row 0 is the question, with its topics as
 * rich-text links; row 1 is the answer count; each loaded answer follows in its own row. The first
 * answer page is loaded synchronously in viewDidLoad through requestData, whose closure returns a
 * step that fills answerList. Link taps, praise and edits come back through the rich label, answer
 * row and question row delegates. The question is edited in modifyView and written back only after
 * the service accepts the change, which also refreshes the question list. Row heights scale
 * 320×480 base sizes to the screen.
 */
#include "app/controller/ans/AnsQuesDetailContentViewController.h"

#include "app/components/richlabel/RichLabel.h"
#include "app/controller/ans/AnsModifyView.h"
#include "app/controller/ans/AnsQuesAnswerCell.h"
#include "app/controller/ans/AnsQuesAnswerCountCell.h"
#include "app/controller/ans/AnsQuesDetailCell.h"
#include "app/controller/ans/AnsQuesDetailViewController.h"
#include "app/controller/ans/AnsQuesViewController.h"
#include "app/model/ans/Answer.h"
#include "app/model/ans/QaQuestion.h"
#include "app/model/cmn/Page.h"
#include "app/service/ans/AnsService.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/KivRichLabelExtension.h"
#include "app/util/ViewUtil.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

// Topic names are separated by an ASCII comma or a full-width comma. The full-width comma takes
// three bytes in UTF-8, which is why the split below steps three.
constexpr char kAnsDetailComma[] = ",";
constexpr char kAnsDetailFullComma[] = "，";

// Width factor against a 320-point-wide screen; the next line gives the height factor against 480.
double ansDetailWidthScale() { return pf::Screen::mainScreen().bounds().width() / 320; }
double ansDetailHeightScale() { return pf::Screen::mainScreen().bounds().height() / 480; }
bool ansDetailIsTablet() { return pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad; }

// A text shorter than start compares unequal, so the answer is false.
bool ansDetailStartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}
bool ansDetailEndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One leading, then one trailing separator removed.
std::string ansDetailTrimSeparators(std::string names) {
  for (const char* separator : {kAnsDetailComma, kAnsDetailFullComma})
    if (ansDetailStartsWith(names, separator)) {
      names.erase(0, std::string(separator).size());
      break;
    }
  for (const char* separator : {kAnsDetailComma, kAnsDetailFullComma})
    if (ansDetailEndsWith(names, separator)) {
      names.erase(names.size() - std::string(separator).size());
      break;
    }
  return names;
}

bool ansDetailHasSeparator(const std::string& names) {
  return names.find(kAnsDetailComma) != std::string::npos || names.find(kAnsDetailFullComma) != std::string::npos;
}

// Splits on either comma and keeps empty pieces: "a,,b" gives "a", "" and "b", and a trailing
// comma gives an empty last piece.
std::vector<std::string> ansDetailSplit(const std::string& names) {
  std::vector<std::string> pieces;
  std::string piece;
  for (size_t i = 0; i < names.size();) {
    // Near the end substr yields fewer than three bytes, which cannot match the full-width comma.
    if (ansDetailStartsWith(names.substr(i, 3), kAnsDetailFullComma)) {
      pieces.push_back(piece);
      piece.clear();
      i += 3;
    } else if (names[i] == ',') {
      pieces.push_back(piece);
      piece.clear();
      ++i;
    } else {
      piece += names[i++];
    }
  }
  pieces.push_back(piece);
  return pieces;
}

// Only '\n' is removed; other whitespace stays.
std::string ansDetailWithoutLineFeeds(std::string text) {
  std::erase(text, '\n');
  return text;
}

void ansDetailShowFace(const std::shared_ptr<pf::ImageView>& view, const std::shared_ptr<QuestionUser>& user) {
  if (!view) return;
  auto placeholder = pf::Image::named(AnsQuesDetailContentViewController::kUserPlaceholder,
                                      pf::Screen::mainScreen().scale());
  const bool hasFace = user && user->userFaceUrl && !user->userFaceUrl->empty();
  if (hasFace) {
    ImageViewWebCache::setImageWithURL(view, pf::Url::parse(*user->userFaceUrl), placeholder);
    return;
  }
  // Cancelled, so a late picture of the row before never lands here.
  ImageViewWebCache::cancelCurrentImageLoad(*view);
  view->setImage(placeholder);
}

std::string ansDetailDay(const std::optional<pf::Date>& date) {
  // A missing date, or one the formatter rejects, shows as an empty string.
  return CommonUtil::parseStringResultOfDate(date, "yyyy-MM-dd").value_or("");
}

// Copies the question field by field into a new object, so an edit can set title and topicName
// without touching the shown question.
std::shared_ptr<QaQuestion> ansDetailCopyOf(const QaQuestion& question) {
  auto copy = std::make_shared<QaQuestion>();
  copy->questionId = question.questionId;
  copy->title = question.title;
  copy->content = question.content;
  copy->shareInWeibo = question.shareInWeibo;
  copy->answerCount = question.answerCount;
  copy->topicId = question.topicId;
  copy->topicName = question.topicName;
  copy->isFavorite = question.isFavorite;
  copy->isAnswered = question.isAnswered;
  copy->createBy = question.createBy;
  copy->createTime = question.createTime;
  copy->user = question.user;
  copy->questionTopic = question.questionTopic;
  return copy;
}

}  // namespace

AnsQuesDetailContentViewController::AnsQuesDetailContentViewController() = default;
AnsQuesDetailContentViewController::AnsQuesDetailContentViewController(std::string nibName)
    : AnsBaseTableViewController(std::move(nibName)) {}
AnsQuesDetailContentViewController::~AnsQuesDetailContentViewController() = default;

// Trims one separator from each end. A name with no separator is returned whole. Otherwise the
// pieces are walked, skipping a piece equal to the one before and stopping at the first empty
// piece: "a,a，b,,c" gives "a" and "b".
std::vector<std::string> AnsQuesDetailContentViewController::topicLinkNames(const std::optional<std::string>& names) {
  if (!names) return {};
  const std::string trimmed = ansDetailTrimSeparators(*names);
  if (trimmed.empty()) return {};
  if (!ansDetailHasSeparator(trimmed)) return {trimmed};
  std::vector<std::string> linked;
  const auto pieces = ansDetailSplit(trimmed);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && pieces[i] == pieces[i - 1]) continue;
    if (pieces[i].empty()) break;
    linked.push_back(pieces[i]);
  }
  return linked;
}

// A text up to 96 points tall fits the base height of 127; a taller text adds its excess. On a
// phone, 120 gives 127 + 24 = 151. On a tablet, both figures scale by height/480.
double AnsQuesDetailContentViewController::answerRowHeight(double textHeight) {
  const double base = ansDetailIsTablet() ? ansDetailHeightScale() * 127 : 127;
  const double limit = ansDetailIsTablet() ? ansDetailHeightScale() * 96 : 96;
  return textHeight > limit ? base + (textHeight - limit) : base;
}

void AnsQuesDetailContentViewController::viewDidLoad() {
  AnsBaseTableViewController::viewDidLoad();
  auto self = sharedAs<AnsQuesDetailContentViewController>();
  ansServer = std::make_shared<AnsService>(std::weak_ptr<ServiceDelegate>(self));
  commonServer = std::make_shared<CommonService>(std::weak_ptr<ServiceDelegate>(self));
  // The first page loads here, on the main thread.
  if (!currentPage) currentPage = std::make_shared<Page>();
  // The closure and then its step run right here, so the first page is read on the main thread
  // before the table reloads.
  if (Request request = requestData(kLoadRefresh, currentPage))
    if (ApplyStep apply = request()) apply();
  tableView()->reloadData();
}

// The closure captures the controller weakly and the service, question id, load type and page by
// value. Only the returned step, built by pageStep, reaches answerList.
AnsQuesDetailContentViewController::Request AnsQuesDetailContentViewController::requestData(
    int type, std::shared_ptr<Page> page) {
  std::weak_ptr<AnsQuesDetailContentViewController> weak =
      sharedAs<AnsQuesDetailContentViewController>();
  const AnsService::Text questionId = question ? question->questionId : std::nullopt;
  return [weak, service = ansServer, questionId, type, page]() -> ApplyStep {
    // Without a service or page, the closure returns an empty step, which callers skip.
    if (!service || !page) return {};
    AnsService::PagePtr answer = service->loadAnswersOfQuestion(questionId, page);
    return pageStep(weak, &AnsQuesDetailContentViewController::answerList, answer, type);
  };
}

// Asks the service on each call; nullopt without a question or service.
std::optional<std::string> AnsQuesDetailContentViewController::topicNames() {
  if (!question || !ansServer) return std::nullopt;
  return ansServer->getTopicNameByQuestionId(question->questionId);
}

std::string AnsQuesDetailContentViewController::getTopics() {
  // The linked names are kept so richLabelDidSelectLinkWithContent can map a link target back to
  // the name as typed.
  linkedNames_ = topicLinkNames(topicNames());
  const int size = static_cast<int>(ansDetailWidthScale() * 14);
  // The markup opens with a newline so the topics start below the title, and the links are
  // separated by single spaces.
  std::string markup = "\n";
  for (size_t i = 0; i < linkedNames_.size(); ++i) {
    if (i > 0) markup += " ";
    markup += KivRichLabelExtension::rtHrefStrForTittle(linkedNames_[i], linkedNames_[i], size, kLinkTitleColor,
                                                        kLinkBackgroundColor, kLinkPressedColor);
  }
  return markup;
}

// Plain text used only to measure the question row. It is trimmed and split like topicLinkNames
// but keeps repeated names, stops at the first empty piece, joins with spaces and drops line
// feeds.
std::string AnsQuesDetailContentViewController::getValiatedStrOfTopics() {
  const auto names = topicNames();
  if (!names) return "";
  const std::string trimmed = ansDetailTrimSeparators(*names);
  if (!ansDetailHasSeparator(trimmed)) return ansDetailWithoutLineFeeds(trimmed);
  std::string joined;
  for (const auto& piece : ansDetailSplit(trimmed)) {
    if (piece.empty()) break;
    if (!joined.empty()) joined += " ";
    joined += piece;
  }
  return ansDetailWithoutLineFeeds(joined);
}

void AnsQuesDetailContentViewController::richLabelDidSelectLinkWithContent(RichLabel&, const std::string& content) {
  // The link target lost the characters markup cannot carry: find the name as typed.
  std::string name = content;
  // When no linked name maps to the content, the content itself is used as the name.
  for (const auto& linked : linkedNames_)
    if (KivRichLabelExtension::hrefText(linked) == content) {
      name = linked;
      break;
    }
  auto topic = ansServer ? ansServer->getQuestionByFilterText(name) : nullptr;
  // Without a service, the listener is told with a null topic.
  if (auto listener = linkDelegate.lock()) listener->didPressLink(topic);
}

std::optional<bool> AnsQuesDetailContentViewController::agreeAnswer(const std::shared_ptr<Answer>& answer) {
  // Returns false rather than nullopt, so the row keeps its praise control.
  if (!answer || !ansServer) return false;
  const bool ok = ansServer->agree(answer->answerId);
  // isAgree takes the result and the count rises only on success; the table reloads either way.
  answer->isAgree = ok;
  if (ok) ++answer->agreeCount;
  tableView()->reloadData();
  return ok;
}

void AnsQuesDetailContentViewController::editQuestion() {
  if (!modifyView || !question) return;
  // Opens the overlay for question editing with the default limit, the title as text and the
  // current topic names, then takes the caret.
  modifyView->setContentLimitedSize(AnsDistributeView::kDefaultLimit);
  modifyView->setHidden(false);
  modifyView->viewType = AnsDistributeView::kEditQuestion;
  modifyView->setContent(question->title);
  modifyView->setTopicContent(ansServer->getTopicNameByQuestionId(question->questionId));
  modifyView->takeCaret();
}

void AnsQuesDetailContentViewController::selectedLeftBtnItem() {
  if (!modifyView || modifyView->viewType != AnsDistributeView::kEditQuestion || !question) return;
  // Edited on a copy: the question changes only when the server took the change.
  auto edited = ansDetailCopyOf(*question);
  const auto text = modifyView->content();
  // A missing or empty text keeps the old title.
  const bool titleChanged = text && !text->empty();
  if (titleChanged) edited->title = text;
  const std::string topics = ansServer->reBuiltTopicNameOfTopicName(modifyView->topicContent().value_or(""));
  // When the rebuilt topics are empty, the question's current topic names are kept.
  if (topics.empty())
    edited->topicName = ansServer->getTopicNameByQuestionId(edited->questionId);
  else
    edited->topicName = topics;
  // When neither title nor topics changed, no server call is made; the overlay just closes and the
  // detail refreshes.
  if (titleChanged || !topics.empty()) {
    // The check runs on the rebuilt topics even when only the title changed. A refusal returns
    // with the overlay still shown and nothing refreshed.
    if (!ansServer->checkTopicLegalWithTopicName(topics)) return;
    if (ansServer->updateQuestion(edited)) {
      question->title = edited->title;
      question->topicName = edited->topicName;
      auto detail = linkDelegate.lock();
      // The question list behind the detail refreshes only while the detail's qesVC is still
      // alive.
      if (auto list = detail ? detail->qesVC.lock() : nullptr) {
        list->loadType = kLoadRefresh;
        list->refreshData();
      }
    }
  }
  // Also reached when the server refused the update: the overlay hides and the detail refreshes
  // with the old question.
  modifyView->setHidden(true);
  refreshData();
}

void AnsQuesDetailContentViewController::selectedRightBtnItem() {
  if (!modifyView) return;
  // Cancel clears only the main text; the topic area keeps what was typed.
  modifyView->setContent(std::nullopt);
  modifyView->setHidden(true);
}

void AnsQuesDetailContentViewController::goback() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

long AnsQuesDetailContentViewController::numberOfRowsInSection(pf::TableView&, long) {
  // Two fixed rows come before the answers, so a question with no answers still shows 2 rows.
  return static_cast<long>(answerList.size()) + 2;
}

std::shared_ptr<pf::TableViewCell> AnsQuesDetailContentViewController::cellForRowAtIndexPath(
    pf::TableView& tableView, const pf::IndexPath& indexPath) {
  if (indexPath.row == 0) return questionCell(tableView);
  if (indexPath.row == 1) return answerCountCell(tableView);
  // Row 2 maps to answer 0. An index past the list gives a row built for a null answer.
  const size_t index = static_cast<size_t>(indexPath.row - 2);
  return answerCell(tableView, index < answerList.size() ? answerList[index] : nullptr);
}

std::shared_ptr<pf::TableViewCell> AnsQuesDetailContentViewController::questionCell(pf::TableView& tableView) {
  auto cell = ViewUtil::cell<AnsQuesDetailCell>(tableView);
  auto self = sharedAs<AnsQuesDetailContentViewController>();
  const int size = static_cast<int>(ansDetailWidthScale() * 14);
  const auto title = question ? question->title : std::nullopt;
  // The title goes in as white markup followed by the topic links. getTopics also refreshes
  // linkedNames_ for link taps.
  cell->setQuestionDetail(KivRichLabelExtension::rtNormalStrForTitle(title, size, "#FFFFFF") + getTopics());
  if (auto label = cell->questionDetailLabel.lock()) label->setDelegate(std::weak_ptr<RichLabelDelegate>(self));
  cell->delegate = std::weak_ptr<AnsQuesDetailCellDelegate>(self);
  const auto asker = question ? question->user : nullptr;
  if (auto label = cell->quizerNameLabel.lock()) label->setText(asker ? asker->nickName.value_or("") : "");
  if (auto label = cell->quizDateLabel.lock()) label->setText(ansDetailDay(question ? question->createTime : std::nullopt));
  ansDetailShowFace(cell->quizerImg.lock(), asker);
  return cell;
}

std::shared_ptr<pf::TableViewCell> AnsQuesDetailContentViewController::answerCountCell(pf::TableView& tableView) {
  auto cell = ViewUtil::cell<AnsQuesAnswerCountCell>(tableView);
  if (auto label = cell->answerCountLabel.lock())
    label->setText(pf::format("%lld个答案", question ? question->answerCount : 0LL));
  return cell;
}

std::shared_ptr<pf::TableViewCell> AnsQuesDetailContentViewController::answerCell(
    pf::TableView& tableView, const std::shared_ptr<Answer>& answer) {
  auto cell = ViewUtil::cell<AnsQuesAnswerCell>(tableView);
  const auto currentUserId = commonServer ? commonServer->getCurrentUserId() : std::nullopt;
  // Only the author edits an answer; an answer or a session without a user id is nobody's.
  const bool own = answer && answer->userId && currentUserId && *answer->userId == *currentUserId;
  if (auto button = cell->editBtn.lock()) button->setHidden(!own);
  if (auto label = cell->agreeCountLabel.lock()) label->setText(pf::format("%lld", answer ? answer->agreeCount : 0LL));
  // The praise control hides when there is no answer or the answer is already praised.
  if (auto button = cell->agreeBtn.lock()) button->setHidden(!answer || answer->isAgree);
  if (auto label = cell->replyContentLabel.lock()) label->setText(answer ? answer->content.value_or("") : "");
  const auto author = answer ? answer->user : nullptr;
  ansDetailShowFace(cell->replyerIconImgView.lock(), author);
  if (auto label = cell->replyerNameLabel.lock()) label->setText(author ? author->nickName.value_or("") : "");
  if (auto label = cell->replyDateLabel.lock()) label->setText(ansDetailDay(answer ? answer->answerTime : std::nullopt));
  cell->answer = answer;
  // Edits go to the object behind linkDelegate, seen as an AnsQuesAnswerCellDelegate; praise stays
  // with this controller.
  std::shared_ptr<AnsQuesAnswerCellDelegate> editor = linkDelegate.lock();
  cell->delegate = editor;
  cell->agreeDelegate = sharedAs<AnsQuesDetailContentViewController>();
  // Asks for layout so the text is placed again at its measured height for the new content.
  cell->setNeedsLayout();
  return cell;
}

// The text column is 225 points, scaled; the font is 14 on a phone and 14 × width scale on a
// tablet. On a 320×480 phone, a title of 34 and topics of 17 give 34 + 17 + 29 = 80, so the
// minimum of 112 applies.
double AnsQuesDetailContentViewController::questionRowHeight() {
  const double fontSize = ansDetailIsTablet() ? ansDetailWidthScale() * 14 : 14;
  const double width = ansDetailWidthScale() * 225;
  const double title = AnsQuesAnswerCell::measure(question ? question->title.value_or("") : "", fontSize, width);
  const double topics = AnsQuesAnswerCell::measure(getValiatedStrOfTopics(), fontSize, width);
  return std::max(ansDetailHeightScale() * 112, title + topics + ansDetailHeightScale() * 29);
}

std::optional<double> AnsQuesDetailContentViewController::heightForRowAtIndexPath(pf::TableView&,
                                                                                  const pf::IndexPath& indexPath) {
  if (indexPath.row == 0) return questionRowHeight();
  // The count row is 30 points, scaled by screen height.
  if (indexPath.row == 1) return ansDetailHeightScale() * 30;
  const size_t index = static_cast<size_t>(indexPath.row - 2);
  const auto answer = index < answerList.size() ? answerList[index] : nullptr;
  // Measured with the same contentHeight the answer row uses in layoutSubviews, so the row fits
  // the placed text.
  return answerRowHeight(AnsQuesAnswerCell::contentHeight(answer ? answer->content.value_or("") : ""));
}

}  // namespace app
