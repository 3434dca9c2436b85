#pragma once

#include "ui/Namespace.h"
// One text toast at a time on a view: a toast asked for while another of the line shows there waits
// until that one has gone, so two boxes are never drawn over each other. A text already showing or
// waiting there is not shown twice: its block runs when that toast goes. One asked for while the same
// text is already hiding shows again after it. A busy overlay the line does not draw (a spinner over
// work) holds the line while it shows: toasts wait until it has gone. Main thread only.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/extension/ProgressHUDKivExtension.h"

namespace pf {
class View;
}

namespace ui {

class ProgressHUD;
class ProgressHUDDelegate;

class ToastLine {
 public:
  // While a hold on a view lives, toasts asked for there wait; the first of them shows once the last
  // hold has gone.
  class Hold {
   public:
    explicit Hold(const std::shared_ptr<pf::View>& view);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    std::weak_ptr<pf::View> view_;
  };

  // The toast's delegate (may be none) hears when it has gone, then the block (may be empty) runs. It
  // stays up for the seconds given.
  static void show(const std::shared_ptr<pf::View>& view, const std::string& text,
                   std::weak_ptr<ProgressHUDDelegate> delegate, std::function<void()> then,
                   double seconds = ProgressHUDKivExtension::kDismissDelay);

 private:
  struct Toast {
    std::string text;
    std::weak_ptr<ProgressHUDDelegate> delegate;
    std::vector<std::function<void()>> blocks;
    double seconds = ProgressHUDKivExtension::kDismissDelay;
  };
  struct Line {
    std::weak_ptr<pf::View> view;
    std::shared_ptr<ProgressHUD> showing;
    std::string showingText;
    std::deque<Toast> waiting;
    int holds = 0;
  };

  static std::vector<Line>& lines();
  static Line& lineOf(const std::shared_ptr<pf::View>& view);
  // Joins the block to a toast of that text showing or waiting without a delegate; false when none.
  static bool joinSameText(Line& line, const Toast& toast);
  static void showNext(const std::shared_ptr<pf::View>& view);
  // Whether the next waiting toast may show now.
  static bool mayShowNext(const Line& line);
};

}  // namespace ui
