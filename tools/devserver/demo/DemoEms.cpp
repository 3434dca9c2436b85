/*
 * Serves the open interface's exam module from ems/exams.json, keeping each user's standing in
 * each exam in memory. A standing is seeded from the data on the user's first look at the exam,
 * then changes as papers are entered and submitted. installDemoEms reads and checks the file, and
 * installDemoEmsFrom builds one shared ExamBook whose mutex serializes every call, registers six
 * methods over it and adds a route for question pictures. Exam windows are days counted from the
 * install time, so they move with the server's start. Marking happens on submit: choice and
 * true/false questions are compared with the stored answer, and other types leave the exam
 * unjudged unless it sets autoJudge.
 */
#include "tools/devserver/demo/DemoEms.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/devserver/Exchange.h"
#include "tools/devserver/demo/DemoPicture.h"

namespace devserver {

namespace {

using nlohmann::json;

// Joins the parts of a multi-part answer; comparable below treats it as exactly two characters.
constexpr char kSeparator[] = "``";
// Exam windows in the data are counted in days, which startOf and endOf turn into epoch
// milliseconds.
constexpr long long kDayMillis = 24LL * 3600 * 1000;
constexpr char kEmsPicturePath[] = "/media/ems/";

long long nowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Only these question types are marked against the stored answer; any other type earns 0 and needs
// a judge unless the exam sets autoJudge.
bool autoJudged(const std::string& type) {
  return type == "SINGLE" || type == "MULTIPLE" || type == "JUDGMENT";
}

// The right answer as an answer must equal it: one trailing separator dropped and, for true/false
// questions, anything after the first separator.
std::string comparable(std::string answer, const std::string& type) {
  // For example, a MULTIPLE answer "A``B``" becomes "A``B", and a JUDGMENT answer "T``x" becomes
  // "T".
  if (answer.ends_with(kSeparator)) answer.resize(answer.size() - 2);
  if (type == "JUDGMENT") answer = answer.substr(0, answer.find(kSeparator));
  return answer;
}

// One question's marking: the answer sent, whether it matched, and the score earned, which is
// either the question's full score or 0.
struct Marks {
  std::string userAnswer;
  bool passed = false;
  float userScore = 0;
};

// One user's standing in one exam.
struct Standing {
  // Moves from unjoined to join_unsubmit on entering, then to passed, unpassed or unjudged on
  // marking; the data may seed any value.
  std::string status = "unjoined";
  int examCount = 0;
  // Attempts left, which is takeLimit minus examCount and drops by one on each entry; it can go
  // below zero and is shown clamped to 0.
  int remainJoinCount = 0;
  // Holds the exam's credit once passed and 0 otherwise; userExamScore is the sum of question
  // scores earned and totalScore the sum possible.
  float score = 0;
  float totalScore = 0;
  float userExamScore = 0;
  long long firstJoinTime = 0;
  long long submitTime = 0;
  std::map<std::string, Marks> marks;  // by question id
};

// Holds the exams and every user's standing in them. Each public method holds mutex_ for its whole
// run, because even reads may create a standing.
class ExamBook {
 public:
  // address: the stand-in's full address of a path, for the pictures the data names by path.
  ExamBook(json exams, long long startMillis, std::function<std::string(const std::string&)> address)
      : exams_(std::move(exams)), start_(startMillis), address_(std::move(address)) {}

  json examList(const std::string& userId) {
    std::lock_guard lock(mutex_);
    json results = json::array();
    for (const json& exam : exams_) results.push_back(examOf(exam, standing(userId, exam)));
    // serverTime lets the caller compare each exam's absolute startTime and endTime with the
    // server's clock.
    return {{"serverTime", nowMillis()}, {"results", std::move(results)}};
  }

  int enterable(const std::string& userId) {
    std::lock_guard lock(mutex_);
    int count = 0;
    const long long now = nowMillis();
    for (const json& exam : exams_) {
      const Standing& s = standing(userId, exam);
      // An exam counts while its window holds and the user has not started, has an attempt in
      // progress, or failed an exam that allows automatic retakes with attempts left.
      const bool open = now >= startOf(exam) && now <= endOf(exam);
      const bool retake = s.status == "unpassed" && exam.value("autoRejoin", false) && s.remainJoinCount > 0;
      if (open && (s.status == "unjoined" || s.status == "join_unsubmit" || retake)) ++count;
    }
    return count;
  }

  int unjudged(const std::string& userId) {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const json& exam : exams_) count += standing(userId, exam).status == "unjudged" ? 1 : 0;
    return count;
  }

  // Entering starts an attempt, or goes on with the one not yet submitted.
  json enter(const std::string& userId, const std::string& examId) {
    std::lock_guard lock(mutex_);
    const json* exam = find(examId);
    // An unknown exam gives an empty list rather than an error.
    if (!exam) return json::array();
    Standing& s = standing(userId, *exam);
    const long long now = nowMillis();
    const bool open = now >= startOf(*exam) && now <= endOf(*exam);
    const bool retake = s.status == "unpassed" && exam->value("autoRejoin", false) && s.remainJoinCount > 0;
    // Only a fresh start or an allowed retake opens a new attempt. An attempt in progress, a
    // closed window or a passed exam returns the paper as it stands, leaving the standing
    // unchanged.
    if (open && (s.status == "unjoined" || retake)) {
      s.status = "join_unsubmit";
      ++s.examCount;
      --s.remainJoinCount;
      // Each new attempt overwrites this, so it is the start of the latest attempt.
      s.firstJoinTime = now;
      s.marks.clear();
    }
    // Marks are left out, so the paper being answered shows no results.
    return json::array({paperOf(*exam, s, userId, false)});
  }

  json lastPaper(const std::string& userId, const std::string& examId) {
    std::lock_guard lock(mutex_);
    const json* exam = find(examId);
    if (!exam) return nullptr;
    return paperOf(*exam, standing(userId, *exam), userId, true);
  }

  json submit(const std::string& userId, const json& paper) {
    std::lock_guard lock(mutex_);
    const std::string examId = paper.value("examId", "");
    const std::string resultId = paper.value("examResultId", "");
    const json* exam = find(examId);
    // The paperId sent must match the exam's own paper; an absent examId finds no exam.
    if (!exam || exam->at("paper").value("paperId", "") != paper.value("paperId", "")) {
      return result(resultId, "paperNotFound");
    }
    Standing& s = standing(userId, *exam);
    // Only an attempt that was entered and not yet submitted can be marked, so submitting the same
    // attempt a second time is refused.
    if (s.status != "join_unsubmit") return result(resultId, "notJoined");
    mark(*exam, s, paper);
    return result(resultId, "success");
  }

 private:
  const json* find(const std::string& examId) const {
    for (const json& exam : exams_) {
      if (exam.value("examId", "") == examId) return &exam;
    }
    return nullptr;
  }

  // Offsets from the install time T. By default an exam opens a day before T and closes 30 days
  // after; with startDays 2 it opens at T + 172800000.
  long long startOf(const json& exam) const { return start_ + exam.value("startDays", -1LL) * kDayMillis; }
  long long endOf(const json& exam) const { return start_ + exam.value("endDays", 30LL) * kDayMillis; }

  // A user's first look at an exam finds the standing the data gives: "status", "examCount" and the
  // "answers" of the attempt so far, by question id.
  Standing& standing(const std::string& userId, const json& exam) {
    // Keyed by user and exam id, so each user's standing in an exam is independent. Only the first
    // call for a pair reads the data.
    auto [it, made] = standings_.try_emplace({userId, exam.value("examId", "")});
    Standing& s = it->second;
    if (!made) return s;
    s.examCount = exam.value("examCount", 0);
    // With takeLimit 3 and examCount 1 from the data, two attempts remain.
    s.remainJoinCount = exam.value("takeLimit", 1) - s.examCount;
    if (exam.contains("answers")) {
      json sent = {{"questions", json::array()}};
      for (const auto& [questionId, answer] : exam["answers"].items()) {
        sent["questions"].push_back({{"questionId", questionId}, {"userAnswer", answer}});
      }
      // Seeded answers are marked as if submitted, which yields marks and scores; submitTime
      // becomes the moment of this first look.
      mark(exam, s, sent);
    }
    // Set after marking, so the user first sees the data's status rather than the computed one,
    // while the scores from marking remain.
    s.status = exam.value("status", "unjoined");
    return s;
  }

  void mark(const json& exam, Standing& s, const json& paper) {
    std::map<std::string, std::string> sent;
    // Answers that are not strings are ignored, and a question id sent twice keeps its last
    // answer.
    for (const json& q : paper.value("questions", json::array())) {
      if (q.contains("userAnswer") && q["userAnswer"].is_string())
        sent[q.value("questionId", "")] = q["userAnswer"];
    }
    const bool autoJudge = exam.value("autoJudge", false);
    bool everyJudged = true;
    float sum = 0;
    float total = 0;
    // Marks are rebuilt from the exam's own questions, so answers to question ids that are not on
    // the paper are dropped.
    s.marks.clear();
    for (const json& q : exam.at("paper").value("questions", json::array())) {
      const std::string id = q.value("questionId", "");
      const std::string type = q.value("type", "");
      const float score = q.value("score", 0.0f);
      Marks m;
      if (const auto it = sent.find(id); it != sent.end()) m.userAnswer = it->second;
      if (autoJudged(type)) {
        // An empty answer never passes, even against an empty stored answer.
        m.passed = !m.userAnswer.empty() && m.userAnswer == comparable(q.value("answer", ""), type);
        m.userScore = m.passed ? score : 0;
      } else if (!autoJudge) {
        everyJudged = false;
      }
      sum += m.userScore;
      total += score;
      s.marks[id] = m;
    }
    s.submitTime = nowMillis();
    s.totalScore = total;
    s.userExamScore = sum;
    if (!everyJudged) {
      s.status = "unjudged";
      s.score = 0;
      return;
    }
    // Passes when the earned sum reaches passRate percent of the total (60 by default). With a
    // total of 25 and passRate 60, the user needs 15.
    const bool passed = sum >= total * exam.value("passRate", 60.0f) / 100.0f;
    s.status = passed ? "passed" : "unpassed";
    s.score = passed ? exam.value("credit", 0.0f) : 0;
  }

  json examOf(const json& exam, const Standing& s) const {
    // The exam as the user sees it: internal fields removed, the window given as absolute times,
    // and the user's standing merged in.
    json out = exam;
    out.erase("paper");
    out.erase("answers");
    out.erase("startDays");
    out.erase("endDays");
    out["startTime"] = startOf(exam);
    out["endTime"] = endOf(exam);
    out["status"] = s.status;
    out["examCount"] = s.examCount;
    out["remainJoinCount"] = std::max(s.remainJoinCount, 0);
    out["score"] = s.score;
    out["totalScore"] = s.totalScore;
    out["userExamScore"] = s.userExamScore;
    return out;
  }

  json paperOf(const json& exam, const Standing& s, const std::string& userId, bool withMarks) const {
    json paper = exam.at("paper");
    const std::string examId = exam.value("examId", "");
    paper["examId"] = examId;
    // The install time, the same for every paper.
    paper["generateTime"] = start_;
    paper["examCount"] = s.examCount;
    // For user u1, exam e1 and a second attempt this is "R-u1-e1-2", so it changes with each
    // attempt.
    paper["examResultId"] = "R-" + userId + "-" + examId + "-" + std::to_string(s.examCount);
    if (s.firstJoinTime) paper["firstJoinTime"] = s.firstJoinTime;
    for (json& q : paper["questions"]) {
      q["paperId"] = paper.value("paperId", "");
      if (q.contains("attachments") && q["attachments"].is_array()) {
        for (json& attachment : q["attachments"]) {
          const std::string url = attachment.value("url", "");
          // Paths beginning with "/" become full addresses on this server, such as the pictures
          // served under /media/ems/.
          if (url.starts_with("/")) attachment["url"] = address_(url);
        }
      }
      if (!withMarks) continue;
      const auto m = s.marks.find(q.value("questionId", ""));
      if (m == s.marks.end()) continue;
      q["userAnswer"] = m->second.userAnswer;
      q["passed"] = m->second.passed;
      q["userScore"] = m->second.userScore;
    }
    // Totals appear only once the standing has been marked, which includes seeded answers.
    if (withMarks && s.submitTime) {
      paper["submitTime"] = s.submitTime;
      paper["score"] = s.userExamScore;
      paper["passed"] = s.status == "passed";
      paper["credit"] = s.score;
    }
    return paper;
  }

  static json result(const std::string& examResultId, const std::string& code) {
    json answer = {{"resultCode", code}};
    // The result id is echoed only when the paper carried one.
    if (!examResultId.empty()) answer["examResultId"] = examResultId;
    return answer;
  }

  std::mutex mutex_;
  const json exams_;
  const long long start_;
  const std::function<std::string(const std::string&)> address_;
  // By (userId, examId); it grows with each new pair and lives as long as the book.
  std::map<std::pair<std::string, std::string>, Standing> standings_;
};

// A missing file and text that is not JSON both give nullopt, which installDemoEms turns into a
// discarded value.
std::optional<json> readExamFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  json parsed = json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

// A parameter's JSON text, decoded; null when it is absent or no JSON.
json examParameter(const OpenCall& call, const std::string& name) {
  const auto it = call.parameters.find(name);
  if (it == call.parameters.end()) return nullptr;
  json value = json::parse(it->second, nullptr, false);
  return value.is_discarded() ? json(nullptr) : value;
}

// Every exam names itself and carries a paper with a list of questions.
bool wellFormed(const json& data) {
  // One malformed exam rejects the whole file, so the module is left out rather than partly
  // served.
  if (!data.is_object() || !data.contains("exams") || !data["exams"].is_array()) return false;
  for (const json& exam : data["exams"]) {
    if (!exam.is_object() || !exam.contains("examId") || !exam["examId"].is_string()) return false;
    if (!exam.contains("paper") || !exam["paper"].is_object()) return false;
    if (!exam["paper"].contains("questions") || !exam["paper"]["questions"].is_array()) return false;
  }
  return true;
}

}  // namespace

void installDemoEms(OpenServer& server, const std::string& dataFolder) {
  const std::string path = dataFolder + "/ems/exams.json";
  installDemoEmsFrom(server, readExamFile(path).value_or(json(json::value_t::discarded)), path);
}

void installDemoEmsFrom(OpenServer& server, const json& data, const std::string& path) {
  // Registers nothing and explains why on stderr.
  if (data.is_discarded() || !wellFormed(data)) {
    std::fprintf(stderr, "demo exams left out: %s is missing or malformed\n", path.c_str());
    return;
  }
  // Every handler shares this one book. The address function holds the server by reference, so it
  // works only while that server lives.
  auto book = std::make_shared<ExamBook>(data.at("exams"), nowMillis(),
                                         [&server](const std::string& path) { return server.url(path); });
  // "/media/ems/<name>.png": the pictures of questions and options, one colour per name.
  server.route("/media/ems/*", [](Exchange& exchange) {
    const std::string& path = exchange.request().path;
    const std::string prefix = kEmsPicturePath;
    // The name lies between the prefix and ".png" and must not be empty: "/media/ems/q1.png" gives
    // "q1".
    if (path.size() > prefix.size() + 4 && path.ends_with(".png"))
      return DemoPicture::answer(exchange, path.substr(prefix.size(), path.size() - prefix.size() - 4));
    exchange.respond(404, "no such picture\n");
  });
  server.method("/v1/ems/exam/loadExamsAfter", [book](const OpenCall& call) {
    // Every method acts for the calling user, call.user->userId.
    return OpenAnswer::json(book->examList(call.user->userId).dump());
  });
  server.method("/v1/ems/exam/myExamReminder", [book](const OpenCall& call) {
    // Counts are answered as bare JSON numbers.
    return OpenAnswer::json(std::to_string(book->enterable(call.user->userId)));
  });
  server.method("/v1/ems/exam/judgingExamReminder", [book](const OpenCall& call) {
    return OpenAnswer::json(std::to_string(book->unjudged(call.user->userId)));
  });
  server.method("/v1/ems/paper/loadPapers", [book](const OpenCall& call) {
    const json examIds = examParameter(call, "examIds");
    json papers = json::array();
    // examIds must decode to a single string id; anything else answers an empty list.
    if (examIds.is_string()) papers = book->enter(call.user->userId, examIds.get<std::string>());
    return OpenAnswer::json(papers.dump());
  });
  server.method("/v1/ems/paper/getLastPaper", [book](const OpenCall& call) {
    const json examId = examParameter(call, "examId");
    // A missing or non-string examId answers null, as an unknown exam does.
    if (!examId.is_string()) return OpenAnswer::json("null");
    return OpenAnswer::json(book->lastPaper(call.user->userId, examId.get<std::string>()).dump());
  });
  server.method("/v1/ems/paper/batchSubmit", [book](const OpenCall& call) {
    const json papers = examParameter(call, "papers");
    // Entries that are not objects are skipped, so there may be fewer results than papers sent;
    // each remaining entry gets its own result code.
    if (!papers.is_array()) return OpenAnswer::error("ems.paper.invalid", "papers must be a list");
    json results = json::array();
    for (const json& paper : papers) {
      if (paper.is_object()) results.push_back(book->submit(call.user->userId, paper));
    }
    return OpenAnswer::json(results.dump());
  });
}

}  // namespace devserver
