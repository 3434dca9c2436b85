/*
 * Pull to refresh used where the platform has no refresh control. load decides whether the legacy
 * control stands in and, if so, hooks table view controllers to post
 * kTableViewControllerDidSetView when their view is set. In a scroll view, didMoveToSuperview adds
 * the subviews, places the control above the content, records the top inset and observes the
 * content offset. followPull turns each offset change into arrow progress and a state, and
 * setRefreshControlState shows or hides the parts and animates the top inset.
 */
#include "app/components/refresh/LegacyRefreshControl.h"

#include <algorithm>

#include "app/components/refresh/LegacyRefreshArrowView.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/AssociatedObjects.h"
#include "platform/text/Font.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

namespace app {

namespace {

// Set only by load; until load runs it is false, and make answers the platform control.
bool legacyRefreshInstalled = false;

// The key of a table view controller's legacy control.
const char kLegacyRefreshControlKey = 0;

// Stands in for the replaced view setter of table view controllers.
void announceTableViewControllerView(pf::TableViewController& controller) {
  // A controller not owned by a shared pointer posts nothing.
  auto shared = controller.weak_from_this().lock();
  if (!shared) return;
  pf::NotificationCenter::defaultCenter().post(LegacyRefreshControl::kTableViewControllerDidSetView,
                                               std::static_pointer_cast<pf::TableViewController>(shared));
}

pf::Color legacyRefreshGrey() {
  return pf::Color::fromWhite(0.5, 1.0);
}

}  // namespace

bool LegacyRefreshControl::load() {
  // Each call re-decides. Where the platform has a refresh control, the hook is replaced by an
  // empty one.
  legacyRefreshInstalled = !pf::RefreshControl::isAvailable();
  pf::TableViewController::setViewSetHook(legacyRefreshInstalled ? announceTableViewControllerView
                                                                 : pf::TableViewController::ViewSetHook());
  return legacyRefreshInstalled;
}

bool LegacyRefreshControl::isInstalled() {
  return legacyRefreshInstalled;
}

std::shared_ptr<pf::Control> LegacyRefreshControl::make() {
  if (!legacyRefreshInstalled) return std::make_shared<pf::RefreshControl>();
  return std::make_shared<LegacyRefreshControl>();
}

void LegacyRefreshControl::registerForInterfaceFiles() {
  pf::NibRegistry::define<LegacyRefreshControl>([](pf::NibClassBuilder<LegacyRefreshControl>& b) {
    b.madeBy(&LegacyRefreshControl::makeFromInterfaceFile);
    b.property("tintColor", pf::NibKind::Colour, [](LegacyRefreshControl& control, const pf::NibValue& value) {
      // std::get throws bad_variant_access if the decoded value is not a colour.
      control.setDecodedTintColor(std::get<pf::Color>(value));
    });
    b.property("attributedTitle", &LegacyRefreshControl::setAttributedTitle);
  });
}

std::shared_ptr<LegacyRefreshControl> LegacyRefreshControl::makeFromInterfaceFile() {
  auto control = std::make_shared<LegacyRefreshControl>();
  // Held weakly so the observer does not keep the control alive; a dead control ignores the
  // notification.
  std::weak_ptr<LegacyRefreshControl> weak = control;
  control->viewSetObservation_ = pf::NotificationCenter::defaultCenter().addObserver(
      kTableViewControllerDidSetView, nullptr, [weak](const pf::Notification& notification) {
        auto self = weak.lock();
        auto controller = notification.objectAs<pf::TableViewController>();
        if (self && controller) self->tableViewControllerDidSetView(*controller);
      });
  return control;
}

void LegacyRefreshControl::setDecodedTintColor(const pf::Color& tint) {
  setTintColor(tint);
  // The tint is applied before it becomes the default, and a later setTintColor(none) returns to
  // it.
  defaultTintColor_ = tint;
}

void LegacyRefreshControl::awakeFromNib() {
  viewSetObservation_.remove();
  pf::Control::awakeFromNib();
}

void LegacyRefreshControl::tableViewControllerDidSetView(pf::TableViewController& controller) {
  // The first announcement ends the listening, whether or not this controller is taken.
  viewSetObservation_.remove();
  // A view set to none leaves no table to join.
  if (!controller.isViewLoaded() || refreshControlOf(controller).get() == this) return;
  setRefreshControlOf(controller, sharedAs<LegacyRefreshControl>());
}

std::shared_ptr<LegacyRefreshControl> LegacyRefreshControl::refreshControlOf(const pf::TableViewController& controller) {
  return pf::AssociatedObjects::get<LegacyRefreshControl>(controller, &kLegacyRefreshControlKey);
}

void LegacyRefreshControl::setRefreshControlOf(pf::TableViewController& controller,
                                               const std::shared_ptr<LegacyRefreshControl>& control) {
  // Setting the control already there does nothing, so it is not added to the table again.
  if (refreshControlOf(controller) == control) return;
  pf::AssociatedObjects::set(controller, &kLegacyRefreshControlKey, control);
  auto table = controller.tableView();
  // A null control only clears the association. A control is added only when the table exists and
  // it is not already a subview of it.
  if (control && table && control->superview() != table) table->addSubview(control);
}

LegacyRefreshControl::LegacyRefreshControl()
    : pf::Control(pf::Rect(0, 0, 320, kHeight)), defaultTintColor_(legacyRefreshGrey()) {
  populateSubviews();
  // Run before the control is shared: the weak pointer stays empty and, with no superview, no
  // inset changes.
  setRefreshControlState(kHidden);
  setAutoresizingMask(kFlexibleWidth | kFlexibleBottomMargin);
  setBackgroundColor(pf::Color::clear());
}

void LegacyRefreshControl::populateSubviews() {
  const pf::Rect b = bounds();
  // Inset 12 points on each side; the default frame gives the arrow 296×36.
  arrow_ = std::make_shared<LegacyRefreshArrowView>(pf::Rect(b.origin.x + 12, b.origin.y + 12, b.width() - 24, b.height() - 24));
  arrow_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  // An empty frame until layoutSubviews gives a titled control its label strip.
  textLabel_ = std::make_shared<pf::Label>(pf::Rect());
  textLabel_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  textLabel_->setTextAlignment(pf::TextAlignment::center);
  textLabel_->setFont(pf::Font::systemFont(pf::Font::smallSystemFontSize()));
  textLabel_->setBackgroundColor(pf::Color::clear());
  textLabel_->setTextColor(legacyRefreshGrey());
  spinner_ = std::make_shared<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
  spinner_->setCenter({b.midX(), b.midY()});
  spinner_->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin |
                                kFlexibleBottomMargin);
}

void LegacyRefreshControl::ensureSubviews() {
  // Added once the control is shared: a view cannot be a superview while it is being made.
  if (arrow_->superview().get() == this) return;
  addSubview(arrow_);
  addSubview(textLabel_);
  addSubview(spinner_);
}

void LegacyRefreshControl::beginRefreshing() {
  refreshing_ = true;
  setRefreshControlState(kRefreshing);
}

void LegacyRefreshControl::endRefreshing() {
  refreshing_ = false;
  setRefreshControlState(kHidden);
}

void LegacyRefreshControl::setTintColor(std::optional<pf::Color> color) {
  // Falls back to defaultTintColor_, which is grey or the tint decoded from an interface file.
  const pf::Color tint = color.value_or(defaultTintColor_);
  textLabel_->setTextColor(tint);
  arrow_->setTintColor(tint);
  spinner_->setColor(tint);
}

const pf::Color& LegacyRefreshControl::tintColor() const {
  return arrow_->tintColor();
}

void LegacyRefreshControl::setAttributedTitle(std::optional<std::string> title) {
  attributedTitle_ = std::move(title);
  textLabel_->setText(attributedTitle_);
  setNeedsLayout();
}

void LegacyRefreshControl::showAtOnce(pf::View& view) {
  // Cancels a fade-out from kHidden that may still be running, so the view shows at once.
  view.layer()->removeAnimationForKey("opacity");
  view.setAlpha(1);
}

void LegacyRefreshControl::setRefreshControlState(RefreshState state) {
  refreshControlState_ = state;
  // Every state but kRefreshing puts the top inset back to the one recorded on joining the scroll
  // view.
  double top = originalTopContentInset_;
  std::weak_ptr<LegacyRefreshControl> weak;
  // Empty while the control is not yet shared, so the completion below then does nothing.
  if (auto shared = weak_from_this().lock()) weak = std::static_pointer_cast<LegacyRefreshControl>(shared);
  switch (state) {
    case kPulling:
    case kReady:
      showAtOnce(*this);
      showAtOnce(*arrow_);
      showAtOnce(*textLabel_);
      spinner_->stopAnimating();
      break;
    case kRefreshing:
      // A refresh the user's pull started is a refresh too.
      refreshing_ = true;
      showAtOnce(*this);
      pf::View::animateWithDuration(
          kStateDuration, [this] { arrow_->setAlpha(0); },
          [weak](bool) {
            // The spinner starts only if the state is still kRefreshing when the arrow has faded.
            if (auto control = weak.lock(); control && control->refreshControlState_ == kRefreshing)
              control->spinner_->startAnimating();
          });
      // For example, with an original inset of 64 and a height of 60, the content sits 124 down,
      // leaving the control uncovered.
      top = frame().height() + originalTopContentInset_;
      break;
    case kHidden:
      pf::View::animateWithDuration(kStateDuration, [this] { setAlpha(0); });
      spinner_->stopAnimating();
      break;
  }
  auto scroll = std::dynamic_pointer_cast<pf::ScrollView>(superview());
  const pf::EdgeInsets wanted{top, 0, 0, 0};
  // Nothing is animated outside a scroll view or when the inset is already the wanted one.
  if (!scroll || scroll->contentInset() == wanted) return;
  pf::View::animateWithDuration(kStateDuration, [scroll, wanted] { scroll->setContentInset(wanted); });
}

void LegacyRefreshControl::repositionAboveContent() {
  auto holder = superview();
  const double width = holder ? holder->bounds().width() : frame().width();
  const double height = bounds().height();
  setFrame(pf::Rect(0, -height, width, height));
}

void LegacyRefreshControl::willMoveToSuperview(pf::View* newSuperview) {
  pf::Control::willMoveToSuperview(newSuperview);
  // Dropping the observation token ends the old scroll view's observation before the move.
  offsetObservation_.reset();
}

void LegacyRefreshControl::didMoveToSuperview() {
  pf::Control::didMoveToSuperview();
  ensureSubviews();
  auto scroll = std::dynamic_pointer_cast<pf::ScrollView>(superview());
  if (!scroll) return;
  repositionAboveContent();
  std::weak_ptr<LegacyRefreshControl> weak = sharedAs<LegacyRefreshControl>();
  offsetObservation_ = scroll->observeContentOffset([weak](pf::ScrollView& s, pf::Point old) {
    if (auto control = weak.lock()) control->followPull(s, old);
  });
  // Read on each arrival, so the inset a scroll view had then is the one states restore.
  originalTopContentInset_ = scroll->contentInset().top;
}

void LegacyRefreshControl::followPull(pf::ScrollView& s, pf::Point oldOffset) {
  // Offset changes from a scroll view the control has left are ignored.
  if (superview().get() != &s) return;
  const double h = bounds().height();
  const double offsetY = s.contentOffset().y;
  const double pull = -offsetY - originalTopContentInset_;
  const double oldPull = -oldOffset.y;
  const double p = pull / h;
  // With h = 60, a pull of 18 or less (p ≤ 0.3) shows no arrow, 39 gives 0.5, and 60 gives a full
  // arrow.
  arrow_->setProgress(p <= 0.3 ? 0 : (p - 0.3) / 0.7);
  // Records the offset at which a deceleration began and clears it once deceleration stops. An
  // offset of 0 at that moment records nothing.
  if (!s.isDecelerating()) {
    decelerationStartOffset_ = 0;
  } else if (decelerationStartOffset_ == 0) {
    decelerationStartOffset_ = offsetY;
  }
  if (refreshControlState_ == kRefreshing) {
    // While refreshing, the inset follows the pull within [0, h]: offset −30 gives inset 30, and
    // −100 gives 60.
    s.setContentInset({std::min(std::max(-offsetY, 0.0), h), 0, 0, 0});
  } else if (decelerationStartOffset_ > 0) {
    // A deceleration that began with the content scrolled up hides the control.
    setRefreshControlState(kHidden);
  } else if (pull >= h || (pull > 0 && oldPull >= h)) {
    if (s.isDragging()) {
      setRefreshControlState(kReady);
    } else if (refreshControlState_ == kReady) {
      // Only the release of a pull held ready refreshes: the content springing back past the height
      // after a refresh that already ended starts none.
      releasedPastTheHeight();
    }
  } else if (s.isDecelerating() || pull <= 0) {
    setRefreshControlState(kHidden);
  } else {
    setRefreshControlState(kPulling);
  }
  if (pull > h) {
    // Pulled beyond its height, the control is centred in the gap. For example, offset −100 puts
    // its centre at y = −50.
    setCenter({s.bounds().midX(), offsetY / 2});
  } else {
    repositionAboveContent();
  }
}

void LegacyRefreshControl::releasedPastTheHeight() {
  // Without a value-changed target, the control logs and stays ready instead of refreshing.
  if (!(allControlEvents() & kValueChanged)) {
    pf::Log::write("No action configured for UIControlEventValueChanged event, not transitioning to refreshing state");
    return;
  }
  // The state changes before the actions are sent, so targets already see a refreshing control.
  setRefreshControlState(kRefreshing);
  sendActionsForControlEvents(kValueChanged);
}

void LegacyRefreshControl::layoutSubviews() {
  ensureSubviews();
  const pf::Rect b = bounds();
  const bool titled = attributedTitle_ && !attributedTitle_->empty();
  // A title raises the arrow and spinner 10 points and gives the label the bottom 25 points;
  // without one, the label gets an empty frame.
  const pf::Point middle{b.midX(), titled ? b.midY() - 10 : b.midY()};
  spinner_->setCenter(middle);
  arrow_->setCenter(middle);
  textLabel_->setFrame(titled ? pf::Rect(0, b.maxY() - 25, b.width(), 25) : pf::Rect());
}

}  // namespace app
