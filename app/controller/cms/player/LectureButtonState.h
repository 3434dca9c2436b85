#pragma once

#include "app/Namespace.h"

namespace app {

// What the video player's lecture button offers: the lecture shows (the button says "视频"), a lecture
// exists and is hidden ("讲义"), there is no lecture or it failed (the button is hidden), the player
// shows only a lecture (hidden).
enum class LectureButtonState { LectureShowing, LectureHidden, NoLecture, LectureOnly };

}  // namespace app
