#pragma once
// Pull to refresh for tables on systems whose platform has no refresh control of its own: a circular
// arrow grows while the user pulls the content down and glows once the pull reaches the control's
// height; released there, the control spins above the content (kept uncovered by the top inset) and
// sends value changed (4096) to its targets until endRefreshing.
//
// Where the platform has its own control (the list base uses it), make() answers that one; load(), the
// start-up step, installs the legacy control only where the platform has none. The control follows
// its scroll view through the view's content-offset observation, which ends when it leaves the
// scroll view or goes.
//
// An interface file may hold the control with its tint and title. While that file loads, the control
// listens for a table view controller setting its view (the start-up step has such controllers
// announce it) and becomes that controller's refresh control; it stops listening at awakeFromNib or
// at the first announcement. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/Namespace.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Point.h"
#include "platform/ui/controls/Control.h"

namespace pf {
class ActivityIndicatorView;
class Label;
class ScrollView;
class TableViewController;
}  // namespace pf

namespace app {

class LegacyRefreshArrowView;

class LegacyRefreshControl : public pf::Control {
  PF_OBJECT(LegacyRefreshControl, pf::Control)

  enum class RefreshState { kHidden, kPulling, kReady, kRefreshing };
  using enum RefreshState;
  static constexpr double kHeight = 60;
  // Seconds every change of state animates.
  static constexpr double kStateDuration = 0.2;

  // The start-up step: where the platform has no refresh control, the legacy one stands in for it.
  // Answers whether it does.
  static bool load();
  static bool isInstalled();
  // The platform's refresh control where it has one, a legacy control otherwise.
  static std::shared_ptr<pf::Control> make();
  // Interface files may name the class, with "tintColor" and "attributedTitle".
  static void registerForInterfaceFiles();
  // Posted, with the controller as object, after a table view controller's view is set, while the
  // legacy control is installed.
  static constexpr char kTableViewControllerDidSetView[] = "LegacyRefreshControl_UITableViewController_DidSetView";

  // The legacy control a table view controller carries (where the platform has no refresh control,
  // the controller's own slot cannot hold it). Setting another one adds it to the controller's table
  // when it is not there yet; the previous one stays where it is.
  static std::shared_ptr<LegacyRefreshControl> refreshControlOf(const pf::TableViewController& controller);
  static void setRefreshControlOf(pf::TableViewController& controller,
                                  const std::shared_ptr<LegacyRefreshControl>& control);

  LegacyRefreshControl();

  bool isRefreshing() const { return refreshing_; }
  void beginRefreshing();
  void endRefreshing();
  // The label's, arrow's and spinner's colour; none gives the default grey. Every control can take
  // one through pf::Appearance::of<LegacyRefreshControl>().
  void setTintColor(std::optional<pf::Color> color);
  const pf::Color& tintColor() const;
  // Shown in the label below the arrow; none or empty shows no label.
  void setAttributedTitle(std::optional<std::string> title);
  const std::optional<std::string>& attributedTitle() const { return attributedTitle_; }
  RefreshState refreshControlState() const { return refreshControlState_; }
  void setRefreshControlState(RefreshState state);
  // Just above the content: (0, -height, superview width, height).
  void repositionAboveContent();

  const std::shared_ptr<pf::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<pf::ActivityIndicatorView>& spinner() const { return spinner_; }
  const std::shared_ptr<LegacyRefreshArrowView>& arrow() const { return arrow_; }
  double originalTopContentInset() const { return originalTopContentInset_; }

  void willMoveToSuperview(pf::View* newSuperview) override;
  void didMoveToSuperview() override;
  void layoutSubviews() override;
  void awakeFromNib() override;

 private:
  // A control as an interface file makes it: listening for a table view controller's view.
  static std::shared_ptr<LegacyRefreshControl> makeFromInterfaceFile();
  // A tint from a file is also the one setTintColor(none) goes back to.
  void setDecodedTintColor(const pf::Color& tint);
  void tableViewControllerDidSetView(pf::TableViewController& controller);
  // Makes the arrow, the label and the spinner; ensureSubviews adds them.
  void populateSubviews();
  void ensureSubviews();
  void followPull(pf::ScrollView& scrollView, pf::Point oldOffset);
  void releasedPastTheHeight();
  void showAtOnce(pf::View& view);

  std::shared_ptr<pf::Label> textLabel_;
  std::shared_ptr<pf::ActivityIndicatorView> spinner_;
  std::shared_ptr<LegacyRefreshArrowView> arrow_;
  pf::Color defaultTintColor_;
  double originalTopContentInset_ = 0;
  double decelerationStartOffset_ = 0;
  bool refreshing_ = false;
  std::optional<std::string> attributedTitle_;
  RefreshState refreshControlState_ = kHidden;
  std::shared_ptr<void> offsetObservation_;
  pf::NotificationCenter::Observation viewSetObservation_;
};

}  // namespace app
