#pragma once
// The busy overlay: a transparent view over its host (or a window) drawing a dark rounded box in the
// middle with an indicator (spinner, pie or ring progress, or a custom view), a one-line label and a
// multi-line details label. It fades or zooms in and out over 0.3 s, can wait a grace time before
// showing and stay a minimum time once shown, can run work on a queue or thread while shown and
// hide itself after, and then tells its delegate and its completion block that it has gone.
//
// A show cancels any hide still pending from an earlier showing (a delayed hide, the minimum-show
// wait, a hide animation), and a hide cancels a pending grace show, so a reused overlay is never hidden
// by an old timer. A delayed hide asked for while the overlay is hidden is for the show that follows
// (a toast styled before it is shown), and that show keeps it.
// A transform set by the caller (a player turned to landscape) is kept through showing, hiding and
// rotation; on a window the overlay turns with the status bar instead.
//
// Threads: views and timers on the main thread. Property setters work from any thread; what they
// change on screen is applied on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/text/Font.h"
#include "platform/ui/views/View.h"
#include "ui/Namespace.h"

namespace pf {
class DispatchQueue;
struct HopFailure;
class Label;
class Timer;
class Window;
}  // namespace pf

namespace ui {

class ProgressHUD;

class ProgressHUDDelegate {
 public:
  virtual ~ProgressHUDDelegate() = default;
  // The overlay has gone (after its hide animation).
  virtual void hudWasHidden(ProgressHUD& hud) { (void)hud; }
};

class ProgressHUD : public pf::View {
  PF_OBJECT(ProgressHUD, pf::View)

  // Indicator kinds.
  enum Mode : int { kIndeterminate = 0, kDeterminate = 1, kAnnularDeterminate = 2, kCustomView = 3, kText = 4 };
  // Show and hide animations.
  enum AnimationType : int { kFade = 0, kZoomOut = 1, kZoomIn = 2 };
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kPadding = 4;
  static constexpr double kCornerRadius = 10;

  using Block = std::function<void()>;
  using Failed = std::function<void(const pf::HopFailure&)>;

  ProgressHUD();
  explicit ProgressHUD(const pf::Rect& frame);
  ~ProgressHUD() override;

  // An overlay of the view's bounds (not yet added); a nil view logs "View must not be nil." and
  // gives an overlay of an empty frame.
  static std::shared_ptr<ProgressHUD> initWithView(const std::shared_ptr<pf::View>& view);
  static std::shared_ptr<ProgressHUD> initWithWindow(const std::shared_ptr<pf::Window>& window);

  // Adds a new overlay as the view's topmost subview and shows it.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<pf::View>& view, bool animated);
  // The topmost overlay among the view's subviews, or nullptr.
  static std::shared_ptr<ProgressHUD> HUDForView(const pf::View& view);
  static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const pf::View& view);
  // Hides the topmost overlay, removing it when hidden; false when there is none.
  static bool hideHUDForView(const pf::View& view, bool animated);
  // Hides every overlay of the view, removing each; answers how many there were.
  static size_t hideAllHUDsForView(const pf::View& view, bool animated);

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double afterDelay);

  // Runs the method on a serial queue of its own while shown, holding target and object until it
  // ends, then hides (a method that throws too).
  void showWhileExecuting(Block method, std::shared_ptr<void> onTarget, std::shared_ptr<void> withObject,
                          bool animated);
  // Runs the block on the queue (the default global queue) while shown; then, on the main queue,
  // hides and runs the completion block once the overlay has gone. A block that throws hides the
  // overlay too; once it has gone, after the completion block, the failure block hears why.
  void showAnimated(bool animated, Block whileExecutingBlock);
  void showAnimated(bool animated, Block whileExecutingBlock, Block completionBlock);
  void showAnimated(bool animated, Block whileExecutingBlock, Block completionBlock, Failed failedBlock);
  void showAnimated(bool animated, Block whileExecutingBlock, std::shared_ptr<pf::DispatchQueue> onQueue);
  void showAnimated(bool animated, Block whileExecutingBlock, std::shared_ptr<pf::DispatchQueue> onQueue,
                    Block completionBlock, Failed failedBlock = {});

  // Properties.
  int mode() const EXCLUDES(lock_);
  void setMode(int mode) EXCLUDES(lock_);
  int animationType() const EXCLUDES(lock_);
  void setAnimationType(int type) EXCLUDES(lock_);
  std::shared_ptr<pf::View> customView() const EXCLUDES(lock_);
  void setCustomView(std::shared_ptr<pf::View> view) EXCLUDES(lock_);
  std::shared_ptr<ProgressHUDDelegate> delegate() const EXCLUDES(lock_);
  void setDelegate(std::weak_ptr<ProgressHUDDelegate> delegate) EXCLUDES(lock_);
  std::optional<std::string> labelText() const EXCLUDES(lock_);
  void setLabelText(std::optional<std::string> text) EXCLUDES(lock_);
  std::optional<std::string> detailsLabelText() const EXCLUDES(lock_);
  void setDetailsLabelText(std::optional<std::string> text) EXCLUDES(lock_);
  float opacity() const EXCLUDES(lock_);
  void setOpacity(float opacity) EXCLUDES(lock_);
  std::optional<pf::Color> color() const EXCLUDES(lock_);
  void setColor(std::optional<pf::Color> color) EXCLUDES(lock_);
  std::shared_ptr<const pf::Font> labelFont() const EXCLUDES(lock_);
  void setLabelFont(std::shared_ptr<const pf::Font> font) EXCLUDES(lock_);
  std::shared_ptr<const pf::Font> detailsLabelFont() const EXCLUDES(lock_);
  void setDetailsLabelFont(std::shared_ptr<const pf::Font> font) EXCLUDES(lock_);
  float xOffset() const EXCLUDES(lock_);
  void setXOffset(float offset) EXCLUDES(lock_);
  float yOffset() const EXCLUDES(lock_);
  void setYOffset(float offset) EXCLUDES(lock_);
  float margin() const EXCLUDES(lock_);
  void setMargin(float margin) EXCLUDES(lock_);
  bool dimBackground() const EXCLUDES(lock_);
  void setDimBackground(bool dim) EXCLUDES(lock_);
  float graceTime() const EXCLUDES(lock_);
  void setGraceTime(float seconds) EXCLUDES(lock_);
  float minShowTime() const EXCLUDES(lock_);
  void setMinShowTime(float seconds) EXCLUDES(lock_);
  bool taskInProgress() const EXCLUDES(lock_);
  void setTaskInProgress(bool inProgress) EXCLUDES(lock_);
  bool removeFromSuperViewOnHide() const EXCLUDES(lock_);
  void setRemoveFromSuperViewOnHide(bool remove) EXCLUDES(lock_);
  float progress() const EXCLUDES(lock_);
  void setProgress(float progress) EXCLUDES(lock_);
  pf::Size minSize() const EXCLUDES(lock_);
  void setMinSize(pf::Size size) EXCLUDES(lock_);
  bool isSquare() const EXCLUDES(lock_);
  void setSquare(bool square) EXCLUDES(lock_);
  Block completionBlock() const EXCLUDES(lock_);
  void setCompletionBlock(Block block) EXCLUDES(lock_);

  // What layout and drawing use, for callers that look.
  const std::shared_ptr<pf::View>& indicator() const { return indicator_; }
  const std::shared_ptr<pf::Label>& label() const { return label_; }
  const std::shared_ptr<pf::Label>& detailsLabel() const { return detailsLabel_; }
  // The box's size from the last layout.
  pf::Size size() const { return size_; }
  // Where the box is drawn in the bounds.
  pf::Rect boxRect() const;
  bool isShowing() const { return showStarted_.has_value(); }

  // A caller's transform; the overlay turns and zooms about it.
  void setTransform(const pf::AffineTransform& transform) override;
  void layoutSubviews() override;
  void drawRect(const pf::Rect& rect) override;
  void didMoveToSuperview() override;

 private:
  void showUsingAnimation(bool animated);
  void hideUsingAnimation(bool animated);
  void done() EXCLUDES(lock_);
  void cleanUp();
  // Runs the work on the queue while shown, then hides however it ended.
  void runWhileShown(Block work, std::shared_ptr<pf::DispatchQueue> queue, Failed failed);
  void updateIndicators();
  // Labels first, the indicator above them; views can take subviews only once owned.
  void attachSubviews();
  void applyObservedChange(const std::string& key);
  // Runs the view update now on the main thread, else later on the main queue while the overlay lives.
  void onMain(const std::string& key);
  // Cancels the hides of earlier showings; those asked for while hidden now belong to this one.
  void cancelPendingHides();
  void cancelGraceShow();
  void fitToSuperview();
  void setTransformForCurrentOrientation(bool animated);
  void deviceOrientationDidChange();
  void applyTransform(const pf::AffineTransform& transform);

  // Properties, any thread.
  mutable pf::Mutex lock_;
  int mode_ GUARDED_BY(lock_) = kIndeterminate;
  int animationType_ GUARDED_BY(lock_) = kFade;
  std::shared_ptr<pf::View> customView_ GUARDED_BY(lock_);
  std::weak_ptr<ProgressHUDDelegate> delegate_ GUARDED_BY(lock_);
  std::optional<std::string> labelText_ GUARDED_BY(lock_);
  std::optional<std::string> detailsLabelText_ GUARDED_BY(lock_);
  float opacity_ GUARDED_BY(lock_) = 0.8f;
  std::optional<pf::Color> color_ GUARDED_BY(lock_);
  std::shared_ptr<const pf::Font> labelFont_ GUARDED_BY(lock_);
  std::shared_ptr<const pf::Font> detailsLabelFont_ GUARDED_BY(lock_);
  float xOffset_ GUARDED_BY(lock_) = 0;
  float yOffset_ GUARDED_BY(lock_) = 0;
  float margin_ GUARDED_BY(lock_) = 20;
  bool dimBackground_ GUARDED_BY(lock_) = false;
  float graceTime_ GUARDED_BY(lock_) = 0;
  float minShowTime_ GUARDED_BY(lock_) = 0;
  bool taskInProgress_ GUARDED_BY(lock_) = false;
  bool removeFromSuperViewOnHide_ GUARDED_BY(lock_) = false;
  float progress_ GUARDED_BY(lock_) = 0;
  pf::Size minSize_ GUARDED_BY(lock_);
  bool square_ GUARDED_BY(lock_) = false;
  Block completionBlock_ GUARDED_BY(lock_);

  // Main thread.
  std::shared_ptr<pf::View> indicator_;
  std::shared_ptr<pf::Label> label_;
  std::shared_ptr<pf::Label> detailsLabel_;
  std::shared_ptr<pf::Timer> graceTimer_;
  std::shared_ptr<pf::Timer> minShowTimer_;
  struct DelayedHide {
    std::shared_ptr<pf::Timer> timer;
    bool forNextShow = false;
  };
  std::vector<DelayedHide> delayedHides_;
  std::optional<double> showStarted_;
  pf::Size size_;
  bool useAnimation_ = false;
  // Counts shows, so a hide animation that a show overtook does not finish.
  unsigned showCount_ = 0;
  std::shared_ptr<void> targetForExecution_;
  std::shared_ptr<void> objectForExecution_;
  pf::AffineTransform rotationTransform_;
  pf::NotificationCenter::Observation orientationObservation_;
};

}  // namespace ui
