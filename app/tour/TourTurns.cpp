/*
 * Holds the list of main-thread waits the tour accepts, each a name with the screen and action
 * that waits. unallowed drops every held wait whose name is on that list. It groups the rest by
 * exact name in first-seen order and makes one line per name, with a count and the turn of its
 * first occurrence. ScreenTour turns these lines into findings for each shot, and the tour command
 * prints how many there are for the whole walk.
 */
#include "app/tour/TourTurns.h"

#include <algorithm>

#include "app/util/FileUploader.h"

namespace app {

const std::vector<TourTurns::AllowedWait>& TourTurns::allowedWaits() {
  // The static list is built once, on the first call. Names must match HeldWait names exactly:
  // server paths, plus FileUploader's own wait name for the upload. Order plays no part in lookup.
  static const std::vector<AllowedWait> waits = {
      {"/v1/ems/paper/loadPapers", "the exam description loads the paper and waits before the exam opens"},
      {"/v1/ems/paper/getLastPaper", "the exam description loads the latest paper (old answers) and waits"},
      {"/v1/ems/paper/batchSubmit", "the exam screen submits the paper and waits for the result"},
      {"/v1/qsm/survey/batchSubmit", "the survey screen submits the answers and waits"},
      {"/v1/uc/user/modifyUserPassword", "the password change waits for the server"},
      {"/v1/lcms/courseinfo/removeSelectedCourse", "removing a selected course waits for the server"},
      {"/v1/qa/question/get", "the question detail loads the question"},
      {"/v1/qa/question/isFavoriteQuestion", "the question detail asks whether it is collected"},
      {"/v1/qa/question/collect", "the question detail collects"},
      {"/v1/qa/question/cancelCollect", "the question detail stops collecting"},
      {"/v1/qa/question/share", "the question detail and the question editor share to the micro-blog"},
      {"/v1/qa/question/add", "the question editor asks"},
      {"/v1/qa/question/update", "the question editor changes the question"},
      {"/v1/qa/question/getTopicName", "the question detail and the question editor read the topics"},
      {"/v1/qa/questiontopic/getByContent", "a topic link looks its topic up"},
      {"/v1/qa/answer/checkAnswered", "the question detail asks whether the learner answered"},
      {"/v1/qa/answer/add", "the answer editor answers"},
      {"/v1/qa/answer/update", "the answer editor changes the answer"},
      {"/v1/qa/answer/agree", "the answer list praises an answer"},
      {"/v1/qa/answer/loadAnswers", "the question detail list's first load"},
      {"/v1/qa/questionuser/getUserInfo", "the Q&A profile loads the learner"},
      {"/v1/qa/question/loadTopicQuestions", "the Q&A topic detail list's first load"},
      {"/v1/qa/questiontopic/isAttentionTopic", "the Q&A topic detail asks whether it is followed"},
      {"/v1/qa/questiontopic/follow", "following a Q&A topic"},
      {"/v1/qa/questiontopic/cancelFollow", "unfollowing a Q&A topic"},
      {"/v1/wb/bloguser/getUserDetailById", "the micro-blog looks a person up"},
      {"/v1/wb/bloguser/getUserDetailByName", "the micro-blog looks a person up by name"},
      {"/v1/wb/bloguser/follow", "following a person"},
      {"/v1/wb/bloguser/cancelFollow", "unfollowing a person"},
      {"/v1/wb/blog/collect", "the blog detail collects"},
      {"/v1/wb/blog/cancelCollect", "the blog detail stops collecting"},
      {"/v1/wb/blog/post", "the blog composer posts"},
      {"/v1/sf/file/getImgUploadUrl", "the blog composer asks where to upload its picture"},
      {FileUploader::kTurnWaitName, "the blog composer uploads its picture"},
      {"/v1/wb/blog/repost", "the repost editor sends"},
      {"/v1/wb/comment/comment", "the comment editor sends"},
      {"/v1/wb/topic/isFollowed", "the topic screen asks whether it is followed"},
      {"/v1/wb/topic/follow", "following a topic"},
      {"/v1/wb/topic/cancelFollow", "unfollowing a topic"},
  };
  // The same list is returned on every call, so callers may hold the reference.
  return waits;
}

std::vector<std::string> TourTurns::unallowed(const std::vector<pf::HeldWait>& seen,
                                              const std::vector<AllowedWait>& allowed) {
  // first points into seen, so it is valid only during this call, while seen is alive and
  // unchanged.
  struct Unallowed {
    const pf::HeldWait* first;
    long times;
  };
  std::vector<Unallowed> found;
  for (const auto& wait : seen) {
    // A linear search over the list for each wait; a name on it is skipped whatever turn it came
    // from.
    const bool listed =
        std::ranges::any_of(allowed, [&](const AllowedWait& entry) { return wait.name == entry.name; });
    if (listed) continue;
    // Grouping uses the exact name; paths that differ in any character count as separate waits.
    auto known = std::ranges::find_if(found, [&](const Unallowed& u) { return u.first->name == wait.name; });
    if (known == found.end()) {
      // The first occurrence is kept, so the line reports the turn where the name was first seen.
      found.push_back({&wait, 1});
    } else {
      ++known->times;
    }
  }
  std::vector<std::string> lines;
  for (const auto& u : found) {
    // Two waits named "/v1/x", the first in turn "tap", give "main-thread wait not allowed: /v1/x
    // (2 times, first in tap)". An empty turn gives "no turn".
    lines.push_back("main-thread wait not allowed: " + u.first->name + " (" + std::to_string(u.times) +
                    (u.times == 1 ? " time" : " times") + ", first in " +
                    (u.first->turn.empty() ? std::string("no turn") : u.first->turn) + ")");
  }
  // The result is empty when seen is empty or every name is allowed.
  return lines;
}

}  // namespace app
