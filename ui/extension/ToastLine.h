#pragma once

#include "ui/Namespace.h"
// One text toast at a time on a view: a toast asked for while another of the line shows there waits
// until that one has gone, so two boxes are never drawn over each other. A text already showing or
// waiting there is not shown twice: its block runs when that toast goes. One asked for while the same
// text is already hiding shows again after it. Main thread only.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {
class View;
}

namespace ui {

class ProgressHUD;
class ProgressHUDDelegate;

class ToastLine {
 public:
  // The toast's delegate (may be none) hears when it has gone, then the block (may be empty) runs.
  static void show(const std::shared_ptr<pf::View>& view, const std::string& text,
                   std::weak_ptr<ProgressHUDDelegate> delegate, std::function<void()> then);

 private:
  struct Toast {
    std::string text;
    std::weak_ptr<ProgressHUDDelegate> delegate;
    std::vector<std::function<void()>> blocks;
  };
  struct Line {
    std::weak_ptr<pf::View> view;
    std::shared_ptr<ProgressHUD> showing;
    std::string showingText;
    std::deque<Toast> waiting;
  };

  static std::vector<Line>& lines();
  static Line& lineOf(const std::shared_ptr<pf::View>& view);
  // Joins the block to a toast of that text showing or waiting without a delegate; false when none.
  static bool joinSameText(Line& line, const Toast& toast);
  static void showNext(const std::shared_ptr<pf::View>& view);
};

}  // namespace ui
