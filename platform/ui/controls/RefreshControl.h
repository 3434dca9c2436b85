#pragma once
// Pull to refresh on a table: while the content is pulled down a circular arrow grows from 30 % of
// the control's height to three quarters of a circle with its head; pulling past the height while
// dragging starts refreshing (a spinner turns in place of the arrow) and sends value changed (4096)
// to the targets, once per drag: a refresh that ends while the finger still holds the content down
// starts no other until the finger has lifted. endRefreshing lets the content go back up. The title,
// when set, shows below the arrow or spinner. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/Control.h"

namespace pf {

class ActivityIndicatorView;
class Label;
class ScrollView;

class RefreshControl : public Control {
  PF_OBJECT(RefreshControl, Control)

  static constexpr double kHeight = 60;

  RefreshControl();

  // Whether the platform offers this control. Tests switch it off to run code written for systems
  // without one; it is on at start.
  static bool isAvailable();
  static void setAvailable(bool available);

  bool isRefreshing() const { return refreshing_; }
  // Shows the control above the content until endRefreshing; sends nothing.
  void beginRefreshing();
  void endRefreshing();
  const std::optional<std::string>& attributedTitle() const { return title_; }
  void setAttributedTitle(std::optional<std::string> title);
  // How far the arrow has grown, 0 (none) to 1 (three quarters of a circle).
  double arrowProgress() const { return arrowProgress_; }
  const std::shared_ptr<ActivityIndicatorView>& spinner() const { return spinner_; }
  const std::shared_ptr<Label>& titleLabel() const { return label_; }

  // Sent by the table it sits on at every scroll.
  void scrollViewDidScroll(ScrollView& scrollView);

  void didMoveToSuperview() override;
  void layoutSubviews() override;
  void drawRect(const Rect& rect) override;

 private:
  void ensureSubviews();
  void setArrowProgress(double progress);
  Point indicatorCenter() const;

  std::shared_ptr<Label> label_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::optional<std::string> title_;
  double arrowProgress_ = 0;
  bool refreshing_ = false;
  // Cleared when a drag starts a refresh, set again once no finger drags: one refresh per pull.
  bool armed_ = true;
};

}  // namespace pf
