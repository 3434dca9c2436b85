/*
 * Checks how HttpAuthentication reads the WWW-Authenticate or Proxy-Authenticate fields of a 401
 * or 407 response, picks one scheme, and builds the Authorization header for Basic and Digest. The
 * Digest cases reproduce published RFC examples, track the nonce count across calls and threads,
 * and check how quoted values are escaped. Each object is made by fromResponse, used through
 * applyCredentials, and then fed later challenges through update. Whether it stays valid after
 * update depends on whether credentials were already sent and on the stale flag. fixedNonce pins
 * the client nonce so responses are reproducible, and field pulls single parameters out of a built
 * header.
 */
#include "platform/net/HttpAuthentication.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/foundation/Md5.h"

namespace pf {
namespace {

using Fields = HttpAuthChallenge::Fields;

// Replaces only the client-nonce source, so the Digest cnonce and response hash can be compared
// with fixed expected strings; the lambda captures its own copy of nonce and returns it on every
// call.
HttpAuthentication::Sources fixedNonce(std::string nonce) {
  HttpAuthentication::Sources sources;
  sources.digestClientNonce = [nonce] { return nonce; };
  return sources;
}

// Wraps one WWW-Authenticate field; cases that need several fields, or the Proxy-Authenticate
// name, spell their Fields out directly.
Fields challenge(std::string value) {
  return {{"WWW-Authenticate", std::move(value)}};
}

// name becomes the test-name suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P, so it
// must be unique and usable as an identifier.
struct SelectionCase {
  const char* name;
  int status;
  Fields fields;
  const char* method;  // nullptr: no object
};

class AuthenticationSelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(AuthenticationSelectionTest, PicksTheStrongestSupportedChallenge) {
  const SelectionCase& c = GetParam();
  // The cases rank NTLM over Digest over Basic, whether the challenges share one field or come in
  // separate fields. Unknown or unusable challenges are passed over for the next one, and nullptr
  // comes back when none is left.
  auto authentication = HttpAuthentication::fromResponse(c.status, c.fields);
  if (!c.method) {
    EXPECT_EQ(authentication, nullptr);
    return;
  }
  ASSERT_NE(authentication, nullptr);
  EXPECT_EQ(authentication->method(), c.method);
  EXPECT_TRUE(authentication->isValid());
}

// The smallest Digest challenge these cases accept; other cases append parameters to it to make it
// unusable, stale or SHA-256.
const char kDigest[] = R"(Digest realm="r", nonce="n")";

INSTANTIATE_TEST_SUITE_P(
    Challenges, AuthenticationSelectionTest,
    testing::Values(
        SelectionCase{"NtlmOverBasic",
                      401,
                      {{"WWW-Authenticate", "Basic realm=\"r\""}, {"WWW-Authenticate", "NTLM"}},
                      "NTLM"},
        SelectionCase{"DigestOverBasic", 401, challenge(std::string("Basic realm=x, ") + kDigest), "Digest"},
        SelectionCase{"NtlmOverDigest", 401, challenge(std::string(kDigest) + ", NTLM"), "NTLM"},
        SelectionCase{"UnknownSkipped", 401, challenge("Negotiate, Bearer realm=\"api\", Basic realm=x"),
                      "Basic"},
        SelectionCase{"OnlyUnknown", 401, challenge("Negotiate"), nullptr},
        SelectionCase{"DigestWithoutNonce", 401, challenge("Digest realm=r"), nullptr},
        SelectionCase{"DigestUnknownAlgorithm", 401,
                      challenge(std::string(kDigest) + ", algorithm=SHA-512-256"), nullptr},
        SelectionCase{"DigestOnlyAuthInt", 401, challenge(std::string(kDigest) + ", qop=auth-int"), nullptr},
        SelectionCase{"SessionAlgorithmWithoutQop", 401,
                      challenge(std::string(kDigest) + ", algorithm=MD5-sess"), nullptr},
        SelectionCase{"UnreadableNtlmFallsBack", 401, challenge("NTLM AAAA, Basic realm=x"), "Basic"},
        SelectionCase{"UnreadableFieldSkipped",
                      401,
                      {{"WWW-Authenticate", "NTLM \"x"}, {"WWW-Authenticate", "Basic realm=x"}},
                      "Basic"},
        SelectionCase{"NotAChallengeStatus", 200, challenge("Basic realm=x"), nullptr},
        SelectionCase{"ProxyNeedsProxyField", 407, challenge("Basic realm=x"), nullptr},
        SelectionCase{"ProxyField", 407, {{"Proxy-Authenticate", "Basic realm=x"}}, "Basic"}),
    [](const auto& info) { return std::string(info.param.name); });

// The realm keeps its quoted comma, so the header value is not split at commas inside quotes; NTLM
// carries no realm, and a 407 switches to the proxy header name.
TEST(AuthenticationTest, AnswersAboutTheChosenScheme) {
  auto basic = HttpAuthentication::fromResponse(401, challenge(R"(Basic realm="Staff, HR")"));
  ASSERT_TRUE(basic);
  EXPECT_EQ(basic->realm(), "Staff, HR");
  EXPECT_EQ(basic->headerName(), "Authorization");
  EXPECT_FALSE(basic->isProxy());
  EXPECT_TRUE(basic->requiresUsernameAndPassword());
  EXPECT_FALSE(basic->requiresAccountDomain());

  auto ntlm = HttpAuthentication::fromResponse(407, {{"Proxy-Authenticate", "NTLM"}});
  ASSERT_TRUE(ntlm);
  EXPECT_EQ(ntlm->realm(), std::nullopt);
  EXPECT_EQ(ntlm->headerName(), "Proxy-Authorization");
  EXPECT_TRUE(ntlm->isProxy());
  EXPECT_TRUE(ntlm->requiresAccountDomain());
}

struct BasicCase {
  std::string user;
  std::string password;
  // std::nullopt means applyCredentials refuses: a colon in the user name cannot be told apart
  // from the user/password separator, and CR LF could inject another header line, while a colon in
  // the password is accepted.
  std::optional<std::string> header;
};

class BasicTest : public testing::TestWithParam<BasicCase> {};

TEST_P(BasicTest, EncodesUtf8UserAndPassword) {
  auto authentication = HttpAuthentication::fromResponse(401, challenge("Basic realm=\"WallyWorld\""));
  ASSERT_TRUE(authentication);
  EXPECT_EQ(authentication->applyCredentials({GetParam().user, GetParam().password, ""}, "GET", "/"),
            GetParam().header);
}

// The first two from RFC 7617.
INSTANTIATE_TEST_SUITE_P(
    Credentials, BasicTest,
    testing::Values(BasicCase{"Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
                    BasicCase{"test", "123\xc2\xa3", "Basic dGVzdDoxMjPCow=="},
                    BasicCase{"\xe5\xbc\xa0\xe4\xb8\x89", "p:w", "Basic 5byg5LiJOnA6dw=="},
                    BasicCase{"a:b", "pw", std::nullopt}, BasicCase{"user", "pw\r\nX: y", std::nullopt}));

// Offers both auth and auth-int; the expected header at 286 shows the client answering with
// qop=auth.
const char kMufasaChallenge[] =
    R"(Digest realm="testrealm@host.com", qop="auth,auth-int", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
    R"(opaque="5ccc069c403ebaf9f0171e9517f40e41")";

TEST(DigestTest, ReproducesTheRfc2617Example) {
  // With cnonce fixed at 0a4f113b, the response must equal the RFC 2617 worked value, and opaque
  // is echoed back unchanged.
  auto authentication =
      HttpAuthentication::fromResponse(401, challenge(kMufasaChallenge), fixedNonce("0a4f113b"));
  ASSERT_TRUE(authentication);
  EXPECT_EQ(authentication->realm(), "testrealm@host.com");
  EXPECT_EQ(
      authentication->applyCredentials({"Mufasa", "Circle Of Life", ""}, "GET", "/dir/index.html"),
      R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
      R"(uri="/dir/index.html", qop=auth, nc=00000001, cnonce="0a4f113b", )"
      R"(response="6629fae49393a05397450978507c4ef1", opaque="5ccc069c403ebaf9f0171e9517f40e41")");
}

// Returns one parameter's value, or "" when absent. The leading space keeps "nonce" from matching
// inside "cnonce=". For `nc=00000001, cnonce=...`, at moves past "nc=" and the value ends at the
// next comma, giving 00000001. For a quoted value, the opening quote is skipped and the value ends
// at the closing quote. Unquoted last parameters run to the end of the string.
std::string field(const std::string& header, const std::string& name) {
  std::size_t at = header.find(" " + name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  bool quoted = header[at] == '"';
  std::size_t end = header.find(quoted ? '"' : ',', at + quoted);
  return header.substr(at + quoted, end - at - quoted);
}

TEST(DigestTest, ReproducesTheRfc7616ExamplesAndPrefersSha256) {
  const std::string params =
      R"(realm="http-auth@example.org", qop="auth, auth-int", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
      R"(opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")";
  const std::string md5 = "Digest " + params + ", algorithm=MD5";
  const std::string sha256 = "Digest " + params + ", algorithm=SHA-256";
  HttpAuthentication::Credentials credentials{"Mufasa", "Circle of Life", ""};
  auto sources = fixedNonce("f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ");

  // Two Digest challenges that differ only in algorithm; SHA-256 wins, and both expected responses
  // are the RFC 7616 example values for this cnonce.
  auto both = HttpAuthentication::fromResponse(401, {{"WWW-Authenticate", md5}, {"WWW-Authenticate", sha256}},
                                               sources);
  ASSERT_TRUE(both);
  std::string header = both->applyCredentials(credentials, "GET", "/dir/index.html").value();
  EXPECT_EQ(field(header, "algorithm"), "SHA-256");
  EXPECT_EQ(field(header, "response"), "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1");

  auto onlyMd5 = HttpAuthentication::fromResponse(401, challenge(md5), sources);
  ASSERT_TRUE(onlyMd5);
  header = onlyMd5->applyCredentials(credentials, "GET", "/dir/index.html").value();
  EXPECT_EQ(field(header, "algorithm"), "MD5");
  EXPECT_EQ(field(header, "response"), "8ca523f5e9506fed4657c9700eebdbec");
}

TEST(DigestTest, ComputesMd5SessionAndCountsNonceUses) {
  auto authentication = HttpAuthentication::fromResponse(
      401, challenge(R"(Digest realm="r", nonce="n1", qop=auth, algorithm=MD5-sess)"), fixedNonce("c"));
  ASSERT_TRUE(authentication);
  // For MD5-sess, HA1 hashes the plain HA1 again with nonce and cnonce, and HA2 covers the URI
  // including its query string.
  std::string ha1 = md5::hex(md5::hex("u:r:p") + ":n1:c");
  std::string ha2 = md5::hex("POST:/a?b=1");
  // Each call on the same object advances nc by one, written as eight hex digits, so the second
  // call must carry 00000002.
  for (const char* count : {"00000001", "00000002"}) {
    std::string header = authentication->applyCredentials({"u", "p", ""}, "POST", "/a?b=1").value();
    EXPECT_EQ(field(header, "nc"), count);
    EXPECT_EQ(field(header, "algorithm"), "MD5-sess");
    EXPECT_EQ(field(header, "response"), md5::hex(ha1 + ":n1:" + count + ":c:auth:" + ha2));
  }
}

// Four threads times 25 calls must give 100 distinct counts, the highest being 100, which is 0x64,
// so 00000064. The mutex guards only the set, so the counting inside applyCredentials must hold up
// under concurrent calls by itself.
TEST(DigestTest, RequestsSharingTheObjectNeverRepeatANonceCount) {
  auto authentication =
      HttpAuthentication::fromResponse(401, challenge(R"(Digest realm="r", nonce="n", qop=auth)"));
  ASSERT_TRUE(authentication);
  std::mutex mutex;
  std::set<std::string> counts;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        const std::optional<std::string> header =
            authentication->applyCredentials({"u", "p", ""}, "GET", "/");
        ASSERT_TRUE(header);
        std::lock_guard lock(mutex);
        counts.insert(field(*header, "nc"));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(counts.size(), 100u);
  EXPECT_EQ(*counts.rbegin(), "00000064");
}

// Without qop, the response is MD5(HA1:nonce:HA2), and nc and cnonce are left out.
TEST(DigestTest, AnswersOldServersWithoutQop) {
  auto authentication = HttpAuthentication::fromResponse(401, challenge(R"(Digest realm="r", nonce="n")"));
  ASSERT_TRUE(authentication);
  std::string header = authentication->applyCredentials({"u", "p", ""}, "GET", "/").value();
  EXPECT_EQ(field(header, "response"), md5::hex(md5::hex("u:r:p") + ":n:" + md5::hex("GET:/")));
  EXPECT_EQ(header.find("nc="), std::string::npos);
  EXPECT_EQ(header.find("cnonce="), std::string::npos);
}

// Backslash and double quote are escaped with a backslash inside quoted values, both in the user
// name and in the realm sent back; a control character in the user name makes the call return
// nullopt.
TEST(DigestTest, EscapesQuotedValuesAndRefusesControlCharacters) {
  auto authentication =
      HttpAuthentication::fromResponse(401, challenge(R"(Digest realm="a \"b\" \\ c", nonce="n", qop=auth)"));
  ASSERT_TRUE(authentication);
  std::string header = authentication->applyCredentials({R"(dom\us"er)", "p", ""}, "GET", "/").value();
  EXPECT_NE(header.find(R"(username="dom\\us\"er")"), std::string::npos) << header;
  EXPECT_NE(header.find(R"(realm="a \"b\" \\ c")"), std::string::npos) << header;
  EXPECT_EQ(authentication->applyCredentials({"u\r\nX: 1", "p", ""}, "GET", "/"), std::nullopt);
}

// Two calls move nc to 2 on the old nonce; stale=TRUE (upper case) replaces the nonce and restarts
// nc at 00000001 instead of counting as refusal.
TEST(DigestTest, StaleNonceIsRetriedNotRejected) {
  auto authentication = HttpAuthentication::fromResponse(
      401, challenge(R"(Digest realm="r", nonce="old", qop=auth)"), fixedNonce("c"));
  ASSERT_TRUE(authentication);
  authentication->applyCredentials({"u", "p", ""}, "GET", "/");
  authentication->applyCredentials({"u", "p", ""}, "GET", "/");

  authentication->update(challenge(R"(Digest realm="r", nonce="new", qop=auth, stale=TRUE)"));
  ASSERT_TRUE(authentication->isValid());
  std::string header = authentication->applyCredentials({"u", "p", ""}, "GET", "/").value();
  EXPECT_EQ(field(header, "nonce"), "new");
  EXPECT_EQ(field(header, "nc"), "00000001");

  // The same realm with a fresh nonce but no stale flag, after credentials were sent, counts as a
  // wrong password.
  authentication->update(challenge(R"(Digest realm="r", nonce="newer", qop=auth)"));
  ErrorPtr error;
  EXPECT_FALSE(authentication->isValid(&error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), HttpAuthentication::kBadPassword);
}

struct RejectionCase {
  const char* name;
  std::string first;
  std::string second;
  std::string user;
  // The third credential, "D", lets the NTLM cases, which require an account domain, produce a
  // header.
  long code;  // 0: still valid
};

class RejectionTest : public testing::TestWithParam<RejectionCase> {};

// After one set of credentials, a second challenge marks the object invalid with the given code,
// and further applyCredentials calls return nullopt.
TEST_P(RejectionTest, ASecondChallengeAfterCredentialsMeansRefusal) {
  const RejectionCase& c = GetParam();
  auto authentication = HttpAuthentication::fromResponse(401, challenge(c.first));
  ASSERT_TRUE(authentication);
  ASSERT_TRUE(authentication->applyCredentials({c.user, "secret", "D"}, "GET", "/"));
  authentication->update(challenge(c.second));
  ErrorPtr error;
  EXPECT_EQ(authentication->isValid(&error), c.code == 0);
  if (c.code == 0) return;
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), HttpAuthentication::kErrorDomain);
  EXPECT_EQ(error->code(), c.code);
  EXPECT_EQ(authentication->applyCredentials({c.user, "secret", "D"}, "GET", "/"), std::nullopt);
}

// An empty user gives kBadUserName instead of kBadPassword. A stale Digest challenge with a
// different algorithm, or a scheme that disappears, is still refusal, and an unreadable NTLM
// challenge gives kParseFailure; only the plain stale Digest stays valid.
INSTANTIATE_TEST_SUITE_P(
    Schemes, RejectionTest,
    testing::Values(
        RejectionCase{"Basic", "Basic realm=r", "Basic realm=r", "u", HttpAuthentication::kBadPassword},
        RejectionCase{"BasicEmptyUser", "Basic realm=r", "Basic realm=r", "",
                      HttpAuthentication::kBadUserName},
        RejectionCase{"SchemeGone", "Basic realm=r", "Negotiate", "u", HttpAuthentication::kBadPassword},
        RejectionCase{"Digest", kDigest, kDigest, "u", HttpAuthentication::kBadPassword},
        RejectionCase{"DigestStaleOtherAlgorithm", kDigest,
                      std::string(kDigest) + ", stale=true, algorithm=SHA-256", "u",
                      HttpAuthentication::kBadPassword},
        RejectionCase{"NtlmRefusesNegotiation", "NTLM", "NTLM", "u", HttpAuthentication::kBadPassword},
        RejectionCase{"NtlmUnreadableChallenge", "NTLM", "NTLM AAAA", "u", HttpAuthentication::kParseFailure},
        RejectionCase{"DigestStale", kDigest, std::string(kDigest) + ", stale=true", "u", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Before any credentials are applied, update just replaces the challenge, taking the new realm; an
// unsupported scheme then leaves the object invalid.
TEST(AuthenticationTest, ChallengeBeforeAnyAnswerReplacesTheFirst) {
  auto authentication = HttpAuthentication::fromResponse(401, challenge("Basic realm=one"));
  ASSERT_TRUE(authentication);
  authentication->update(challenge("Basic realm=two"));
  EXPECT_TRUE(authentication->isValid());
  EXPECT_EQ(authentication->realm(), "two");
  authentication->update(challenge("Bearer"));
  EXPECT_FALSE(authentication->isValid());
}

}  // namespace
}  // namespace pf
