#pragma once
// Dragging the deck's centre: the pan recognisers on the views the panning mode names, what a pan may
// begin on, the finger's offset (elastic past the open offset), where a released pan settles; the
// ledges the sides open to and the sizes given for them; the parallax of the side views; and the
// preview bounce, a damped shake of the centre towards a side. A part of PanelDeckController, which
// owns it; main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/graphics/Rect.h"
#include "ui/Namespace.h"
#include "ui/deck/DeckSideMap.h"
#include "ui/deck/PanelDeckTypes.h"

namespace pf {
class Class;
class GestureRecognizer;
class PanGestureRecognizer;
class Touch;
class View;
}  // namespace pf

namespace ui {

class DeckPanning {
 public:
  explicit DeckPanning(PanelDeckController& deck);
  DeckPanning(const DeckPanning&) = delete;
  DeckPanning& operator=(const DeckPanning&) = delete;

  // --- Recognisers.
  const std::vector<std::shared_ptr<pf::PanGestureRecognizer>>& panners() const { return panners_; }
  void addPanners();
  void removePanners();
  // Now, or once no pan is under way.
  void setNeedsAddPanners();
  bool hasActivePanner() const;
  void setCancelsTouchesInView(bool cancels);
  void disablePanOverViewsOfClass(const pf::Class& cls) { disabledPanClasses_.insert(&cls); }
  void enablePanOverViewsOfClass(const pf::Class& cls) { disabledPanClasses_.erase(&cls); }
  bool isPanDisabledOverViewsOfClass(const pf::Class& cls) const { return disabledPanClasses_.count(&cls) > 0; }
  std::vector<const pf::Class*> viewClassesWithDisabledPan() const;

  // --- The gesture recogniser delegate's answers.
  std::optional<bool> shouldBegin(pf::GestureRecognizer& recognizer);
  std::optional<bool> shouldReceiveTouch(pf::GestureRecognizer& recognizer, pf::Touch& touch);
  std::optional<bool> shouldRecognizeSimultaneously(pf::GestureRecognizer& recognizer, pf::GestureRecognizer& other);
  double locationOfPanner(pf::PanGestureRecognizer& panner, unsigned orientation) const;

  // --- Ledges and sizes.
  double ledge(DeckSide side) const;
  void setLedge(double ledge, DeckSide side);
  double maxLedge() const { return maxLedge_; }
  void setSize(double size, DeckSide side, std::function<void(bool finished)> completion);
  void setMaxSize(double size, std::function<void(bool finished)> completion);
  double sizeAsLedge(double size, DeckSide side) const;
  double ledgeAsSize(double ledge, unsigned mode, DeckSide side) const;
  // After a turn of the device, in view size mode: each side keeps its view's size, the maximum its
  // extent along the sliding axis.
  void followTurn(pf::Size before, pf::Size after, bool horizontal);

  // --- Parallax.
  void setParallax();
  pf::Rect leftParallax() const;
  pf::Rect rightParallax() const;

  // --- Preview bounce.
  std::optional<std::vector<double>> bouncingValues(DeckSide side, double maximumBounce, float numberOfBounces,
                                                    float dampingFactor, double duration) const;
  bool previewBounce(DeckSide side, double distance, double duration, float numberOfBounces, float dampingFactor,
                     bool callDelegate, DeckCompletionBlock completion);

 private:
  void addPanner(const std::shared_ptr<pf::View>& view);
  void addPannersIfAllPannersAreInactiveAndNeeded();
  void pan(pf::PanGestureRecognizer& panner);
  void pan(pf::PanGestureRecognizer& panner, unsigned orientation);
  void endPan(pf::PanGestureRecognizer& panner, double v, unsigned orientation);
  DeckOffsetOrientation orientationOfVelocity(pf::PanGestureRecognizer& panner) const;
  double slidingPosition(unsigned orientation) const;
  double extent(unsigned orientation) const;

  PanelDeckController& deck_;
  DeckSideMap<double> ledges_;
  double maxLedge_ = 0;
  std::set<const pf::Class*> disabledPanClasses_;
  std::vector<std::shared_ptr<pf::PanGestureRecognizer>> panners_;
  pf::Point panOrigin_;
  bool needsAddPannersIfAllPannersAreInactive_ = false;
};

}  // namespace ui
