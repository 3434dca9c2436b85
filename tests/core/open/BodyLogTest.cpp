// What the log shows of a request's or answer's body: short bodies whole, long ones cut at a character
// with their size, secrets masked wherever they sit, whole bodies when asked for.

#include "core/open/BodyLog.h"

#include <gtest/gtest.h>

#include <string>

namespace core {

namespace {

class BodyLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wasWhole_ = BodyLog::logsWholeBodies();
    BodyLog::setLogsWholeBodies(false);
  }
  void TearDown() override { BodyLog::setLogsWholeBodies(wasWhole_); }

  // A JSON list of records long enough to be cut, the password at its very end.
  static std::string longBody() {
    std::string body = "[";
    while (body.size() < 3 * BodyLog::kShownBytes) body += R"({"courseName":"课程一二三","studyRate":40.5},)";
    return body + R"({"password":"secret-9"}])";
  }

 private:
  bool wasWhole_ = false;
};

TEST_F(BodyLogTest, AShortBodyIsShownWholeWithItsSecretsMasked) {
  const std::string shown = BodyLog::text(R"({"loginName":"learner","password":"secret-9","corp":"demo"})");
  EXPECT_EQ(shown.find("secret-9"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("learner"), std::string::npos) << shown;
  EXPECT_NE(shown.find(R"("corp":"demo")"), std::string::npos) << shown;
}

TEST_F(BodyLogTest, ALongBodyShowsItsBeginningAndItsSizeCutAtACharacter) {
  const std::string body = longBody();
  const std::string shown = BodyLog::text(body);
  EXPECT_LT(shown.size(), BodyLog::kShownBytes + 200);
  EXPECT_EQ(shown.compare(0, 100, body, 0, 100), 0);
  EXPECT_NE(shown.find("(" + std::to_string(body.size()) + " bytes in all"), std::string::npos) << shown;
  const std::size_t cut = shown.find("… (");
  ASSERT_NE(cut, std::string::npos);
  // Every character before the cut is whole: the shown part is a prefix of the body.
  EXPECT_EQ(body.compare(0, cut, shown, 0, cut), 0);
  EXPECT_NE((static_cast<unsigned char>(body[cut]) & 0xC0), 0x80);
}

TEST_F(BodyLogTest, WholeBodiesWhenAskedSecretsStillMasked) {
  BodyLog::setLogsWholeBodies(true);
  const std::string shown = BodyLog::text(longBody());
  EXPECT_GT(shown.size(), 3 * BodyLog::kShownBytes);
  EXPECT_EQ(shown.find("bytes in all"), std::string::npos);
  EXPECT_EQ(shown.find("secret-9"), std::string::npos);
}

// Secrets around the cut: a value running past it, and a long one before it whose mask shortens the
// text and would bring unmasked bytes from past the head into view.
TEST_F(BodyLogTest, SecretsAroundTheCutStayMasked) {
  const auto padTo = [](std::size_t size) {
    std::string body = "{\"corp\":\"";
    body.append(size - body.size(), 'c');
    return body + "\",";
  };
  const std::string runsPastTheCut =
      padTo(BodyLog::kShownBytes - 20) + "\"password\":\"secret-9" + std::string(200, '9') + "\"}";
  const std::string longSecretFirst = "{\"session_\":\"" + std::string(3 * BodyLog::kShownBytes, 's') +
                                      "\",\"note\":\"x\",\"password\":\"secret-9\"}" +
                                      std::string(BodyLog::kShownBytes, ' ');
  for (const std::string& body : {runsPastTheCut, longSecretFirst}) {
    const std::string shown = BodyLog::text(body);
    EXPECT_EQ(shown.find("secret-9"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ssssssss"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(" + std::to_string(body.size()) + " bytes in all"), std::string::npos) << shown;
  }
}

}  // namespace

}  // namespace core
