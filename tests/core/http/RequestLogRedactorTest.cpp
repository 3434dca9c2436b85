#include "core/http/RequestLogRedactor.h"

#include <gtest/gtest.h>

namespace core {

namespace {

TEST(RequestLogRedactorTest, MasksSignInAndSessionValuesWhereverTheyAppear) {
  const struct {
    const char* text;
    const char* redacted;
  } cases[] = {
      {R"({"loginName" : "\"ann\"", "password": "\"s3\\\"cret\"", "corpCode": "\"acme\""})",
       R"({"loginName" : "***", "password": "***", "corpCode": "\"acme\""})"},
      {R"({"session_":"ABC123","page":2})", R"({"session_":"***","page":2})"},
      {R"({"password":null})", R"({"password":"***"})"},
      {"/open/v1/x.html?session_=ABC&page=2", "/open/v1/x.html?session_=***&page=2"},
      {"loginName=ann&password=secret", "loginName=***&password=***"},
      {"passwordHint is not a secret key", "passwordHint is not a secret key"},
      {R"({"loginName":"\"ann\"","psw":"\"new\"","oldPsw":"\"old\""})",
       R"({"loginName":"***","psw":"***","oldPsw":"***"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RequestLogRedactor::redact(c.text), c.redacted);
  }
}

TEST(RequestLogRedactorTest, AUrlLosesItsCredentials) {
  EXPECT_EQ(RequestLogRedactor::redactedURL(pf::Url::parse("http://ann:secret@host/p?session_=1")),
            "http://***@host/p?session_=***");
  EXPECT_EQ(RequestLogRedactor::redactedURL(pf::Url::parse("http://host/a@b")), "http://host/a@b");
}

}  // namespace

}  // namespace core
