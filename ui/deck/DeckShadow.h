#pragma once
// The sliding view's looks: the shadow it casts (a layer of its own under the sliding view, unless
// the delegate places it), the rounded corners of the centre towards the sides that exist, and the
// centre's opacity while at most one side exists. Animated changes follow the slide under way. A part
// of PanelDeckController, which owns it; main thread only.

#include <memory>
#include <optional>

#include "platform/ui/layers/TimingFunction.h"
#include "ui/Namespace.h"

namespace pf {
class Layer;
class Path;
}  // namespace pf

namespace ui {

class DeckShadow {
 public:
  explicit DeckShadow(PanelDeckController& deck);
  DeckShadow(const DeckShadow&) = delete;
  DeckShadow& operator=(const DeckShadow&) = delete;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled, bool animated);
  const std::shared_ptr<pf::Layer>& layer() const { return layer_; }
  void apply(bool animated);
  void remove();
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  void applyCornerRadius(bool animated);
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  void applyOpacity();

 private:
  // The slide under way: its duration and timing.
  bool currentAnimationDuration(double& duration, std::optional<pf::TimingFunction>& timing) const;
  std::shared_ptr<pf::Path> cornerPath() const;

  PanelDeckController& deck_;
  std::shared_ptr<pf::Layer> layer_;
  bool enabled_ = true;
  double cornerRadius_ = 0;
  double opacity_ = 1.0;
};

}  // namespace ui
