// The credential prompt against the loopback stand-in: a proxy and a Basic server challenge
// three requests at once; one prompt answers them all, another server's question waits for its own
// prompt, Cancel fails them with code 3, and the footer and the form follow the challenge.

#include "ui/auth/AuthenticationDialog.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/host/HeadlessHost.h"
#include "platform/net/ProxySettings.h"
#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/textinput/TextField.h"
#include "tests/core/http/HttpRequestFixture.h"
#include "tests/platform/ui/UiTest.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/ChallengeAnswers.h"
#include "tools/devserver/DevServer.h"

namespace ui {

namespace {

namespace answers = devserver::answers;

// Counts requests that ended either way, success or failure, so that waitForEnd can wait for a
// number of them whatever their outcome.
class Finisher : public HttpRequestDelegate {
 public:
  void requestFinished(const HttpRequest::Ptr&) override { ++ended; }
  void requestFailed(const HttpRequest::Ptr&) override { ++ended; }
  // The same counter is shared by every request that challenged() builds, so each case of a
  // looping test sets it back to 0.
  int ended = 0;
};

// Fixture with a dev server carrying four challenge routes and a sandboxed home. It also installs
// a credential-prompt hook that counts each question before it shows the dialog.
class AuthenticationDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Anything saved while the test runs goes into a temporary folder. TearDown sets the home back
    // to "".
    pf::Sandbox::setHome(home.path());
    pf::RunLoop::setMainThread();
    // The tests append /1, /2 or /3 to these paths. Each route answers only when the realm, user
    // and password given here match.
    server.route("/digest*", answers::digestChallenge("Exams", "ann", "pw", "digest ok"));
    server.route("/ntlm*", answers::ntlmChallenge("ann", "pw", "CORP", "ntlm ok"));
    server.route("/basic*", answers::basicChallenge("Courses", "ann", "pw", "basic ok"));
    // Matched by full address. With http_proxy pointing at this server, requests for gate.test
    // arrive here and meet a proxy Basic challenge for user pu and password pp.
    server.route("http://gate.test/*", answers::proxyBasicChallenge("Gate", "pu", "pp", "let through"));
    ASSERT_TRUE(server.start());
    // The hook counts every question it is asked, so a test can prove that several challenged
    // requests raised only one prompt.
    HttpRequest::setCredentialPrompt([this](const HttpRequest::Ptr& request) {
      ++questions;
      AuthenticationDialog::presentAuthenticationDialogForRequest(request);
    });
  }
  void TearDown() override {
    // Clears the hook, the dialog's static state, the proxy and both credential stores. Otherwise
    // these would carry into the next test.
    HttpRequest::setCredentialPrompt(nullptr);
    AuthenticationDialog::reset();
    pf::ProxySettings::setCurrent(nullptr);
    forgetCredentials();
    server.stop();
    pf::Sandbox::setHome("");
    UiTest::TearDown();
  }
  // Empties both the server and the proxy stores. A stored answer from one case would otherwise
  // let the next case's requests through with no prompt.
  static void forgetCredentials() {
    for (const auto& entry : HttpRequest::sessionCredentialsStore())
      HttpRequest::removeAuthenticationCredentialsFromSessionStore(entry.credentials);
    for (const auto& entry : HttpRequest::sessionProxyCredentialsStore())
      HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(entry.credentials);
  }
  // Builds a request that may show the dialog and reports its end to the shared Finisher. It is
  // not started here.
  HttpRequest::Ptr challenged(const std::string& url) {
    auto request = HttpRequest::requestWithURL(pf::Url::parse(url));
    request->shouldPresentAuthenticationDialog = true;
    request->setDelegate(finisher);
    return request;
  }
  void startAll(const std::vector<HttpRequest::Ptr>& requests) {
    for (const auto& r : requests) r->startAsynchronous();
  }
  // Runs the loop until a prompt shows (true) or the time is up.
  bool waitForPrompt() {
    // The extra run of the loop follows whether or not the prompt appeared in time. It lets the
    // loop handle what presenting the prompt queued before the test reads the form.
    const bool shown = loop->runUntilTrue([] { return AuthenticationDialog::currentPrompt() != nullptr; }, 120);
    loop->runUntil(pf::Clock::now() + 1);
    return shown;
  }
  bool waitForEnd(size_t count) {
    // Waits until at least count requests have finished or failed. It returns false if the time
    // runs out first.
    return loop->runUntilTrue([&] { return finisher->ended >= static_cast<int>(count); }, 120);
  }
  // Fills in the prompt on screen and submits it. The ASSERT inside this void helper returns only
  // from the helper, not from the test.
  static void answer(const std::string& user, const std::string& password, const std::string& domain = "") {
    auto prompt = AuthenticationDialog::currentPrompt();
    ASSERT_TRUE(prompt);
    prompt->usernameField()->setText(user);
    prompt->passwordField()->setText(password);
    // Only a form with a domain field, as for NTLM, takes the domain. For other schemes the
    // argument is ignored.
    if (auto field = prompt->domainField()) field->setText(domain);
    prompt->loginWithCredentialsFromDialog();
  }

  pf_test::TemporaryFolder home;
  devserver::DevServer server;
  // Held by shared pointer so that every request built by challenged() can take it as its
  // delegate.
  std::shared_ptr<Finisher> finisher = std::make_shared<Finisher>();
  // Raised by the credential-prompt hook, so it counts questions and not prompts presented
  // directly.
  int questions = 0;
};

// Faults caught: a prompt per request, an answer that reaches only the prompt's own request, a
// second prompt stacked over the first, a proxy answer put in the server fields, NTLM without domain.
TEST_F(AuthenticationDialogTest, ThreeChallengedRequestsGetOnePromptAndOneAnswer) {
  // Each case gives the address, whether a proxy asks, the answer to type, the body the route
  // returns once let through, and the sections the form should show.
  struct Case {
    const char* name;
    std::string path;
    bool proxy;
    std::string user, password, domain, body;
    long sections;
  } cases[] = {
      {"proxy", "http://gate.test/exam", true, "pu", "pp", "", "let through", 1},
      {"basic", server.url("/basic"), false, "ann", "pw", "", "basic ok", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts clean. The previous case's stored credentials or counts would let this one
    // pass without a prompt, or count ends it did not cause.
    forgetCredentials();
    questions = 0;
    finisher->ended = 0;
    // For the proxy case, http_proxy points at the dev server so that gate.test is reached through
    // it. The Basic case runs with no proxy.
    pf::ProxySettings::setCurrent(
        c.proxy ? std::make_shared<pf::ProxySettings>(std::map<std::string, std::string>{
                      {"http_proxy", "http://127.0.0.1:" + std::to_string(server.port())}})
                : nullptr);
    std::vector<HttpRequest::Ptr> requests;
    // Three requests to the same path are all started before any prompt appears, so all three meet
    // the challenge at once.
    for (int i = 1; i <= 3; ++i) requests.push_back(challenged(c.path + "/" + std::to_string(i)));
    startAll(requests);
    ASSERT_TRUE(waitForPrompt());
    auto prompt = AuthenticationDialog::currentPrompt();
    ASSERT_TRUE(prompt);
    // The form's type and its navigation prompt must both follow where the challenge came from.
    EXPECT_EQ(prompt->type(), c.proxy ? AuthenticationDialog::kProxyType : AuthenticationDialog::kServerType);
    // A single section here. An NTLM form has two, as the domain test checks.
    EXPECT_EQ(prompt->numberOfSectionsInTableView(*prompt->tableView()), c.sections);
    ASSERT_TRUE(prompt->navigationBar()->topItem());
    EXPECT_EQ(prompt->navigationBar()->topItem()->prompt(),
              c.proxy ? AuthenticationDialog::kProxyPrompt : AuthenticationDialog::kServerPrompt);
    answer(c.user, c.password, c.domain);
    ASSERT_TRUE(waitForEnd(3));
    // One question, and all three answered with 200 and the route's body, shows that one answer
    // reached every waiting request and not only the prompt's own.
    EXPECT_EQ(questions, 1);
    for (const auto& r : requests) {
      EXPECT_EQ(r->responseStatusCode, 200);
      EXPECT_EQ(r->responseString(), c.body);
    }
    // Once the requests end, the prompt must go away. The loop runs briefly so that the dismissal
    // completes.
    loop->runUntil(pf::Clock::now() + 1);
    EXPECT_FALSE(AuthenticationDialog::currentPrompt());
  }
}

// Faults caught: a second question shown over the first, never shown, or answered with the first
// one's credentials; Cancel that leaves requests hanging or reports another code.
TEST_F(AuthenticationDialogTest, AnotherServersQuestionWaitsAndCancelFailsWithCodeThree) {
  // The Digest route "Exams" and the Basic route "Courses" differ, so the second question cannot
  // be met by an answer to the first.
  auto exams = challenged(server.url("/digest/1"));
  auto courses = challenged(server.url("/basic/1"));
  // Courses starts only after the Exams prompt is on screen, so its question has to wait rather
  // than get a prompt of its own at once.
  startAll({exams});
  ASSERT_TRUE(waitForPrompt());
  startAll({courses});
  // The courses request sits in the waiting list while the Exams prompt stays on screen.
  ASSERT_TRUE(loop->runUntilTrue([] { return !AuthenticationDialog::waitingRequests().empty(); }, 120));
  ASSERT_TRUE(AuthenticationDialog::currentPrompt());
  EXPECT_EQ(AuthenticationDialog::currentPrompt()->request(), exams);
  // Cancelling Exams fails its request and lets the waiting question through to a prompt of its
  // own.
  AuthenticationDialog::currentPrompt()->cancelAuthenticationFromDialog();
  ASSERT_TRUE(waitForPrompt());
  auto next = AuthenticationDialog::currentPrompt();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->request(), courses) << "the waiting question gets its own prompt";
  // The header of the first section shows the Basic challenge's realm.
  EXPECT_EQ(next->titleForHeaderInSection(*next->tableView(), 0), "Courses");
  answer("ann", "pw");
  // Two ends: the cancelled Exams request and the answered Courses request.
  ASSERT_TRUE(waitForEnd(2));
  ASSERT_TRUE(exams->error.get());
  EXPECT_EQ(exams->error.get()->code(), 3);
  EXPECT_EQ(courses->responseStatusCode, 200);
}

// Fault caught: a proxy's Basic challenge called secure because the address is https (the footer read
// the server's scheme).
TEST_F(AuthenticationDialogTest, TheFooterSaysWhetherThePasswordTravelsInTheClear) {
  // needed 1 is a server challenge and 2 a proxy one; 2 titles the prompt with the proxy host.
  // Both schemes are given in the mixed cases, so the footer must read the scheme that matches
  // needed.
  struct Case {
    const char* name;
    const char* url;
    int needed;
    std::optional<std::string> scheme, proxyScheme;
    const char* footer;
  } cases[] = {
      {"basic over http", "http://courses.test/a", 1, "Basic", std::nullopt, AuthenticationDialog::kInTheClear},
      {"basic over https", "https://courses.test/a", 1, "Basic", std::nullopt, AuthenticationDialog::kSecurely},
      {"digest over http", "http://courses.test/a", 1, "Digest", std::nullopt, AuthenticationDialog::kSecurely},
      {"proxy basic, https address", "https://courses.test/a", 2, "Digest", "Basic", AuthenticationDialog::kInTheClear},
      {"proxy digest", "http://courses.test/a", 2, "Basic", "Digest", AuthenticationDialog::kSecurely},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = HttpRequest::requestWithURL(pf::Url::parse(c.url));
    // Set by hand with no server. The dialog is shown from these fields alone.
    request->authenticationNeeded = c.needed;
    request->authenticationScheme.set(c.scheme);
    request->proxyAuthenticationScheme.set(c.proxyScheme);
    // The proxy host is set even in server cases, so the title check proves that needed picks
    // between it and the address's host.
    request->proxyHost.set(std::string("gate"));
    // Presented directly rather than through the hook, so no request is sent.
    AuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto prompt = AuthenticationDialog::currentPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->numberOfSectionsInTableView(*prompt->tableView()), 1);
    // Worked case, "proxy basic, https address": needed is 2 and the proxy scheme is Basic, so the
    // footer must say kInTheClear. Reading the server scheme, Digest, or the https address would
    // give kSecurely.
    EXPECT_EQ(prompt->titleForFooterInSection(*prompt->tableView(), 0), c.footer);
    ASSERT_TRUE(prompt->navigationBar()->topItem());
    EXPECT_EQ(prompt->navigationBar()->topItem()->title(), c.needed == 2 ? "gate" : "courses.test");
    // Reset before the next case, so that case's prompt does not wait behind this one.
    AuthenticationDialog::reset();
    runUntil(pf::Clock::now() + 1);
  }
}

// Faults caught: NTLM asked without its domain, or the domain asked of other schemes.
TEST_F(AuthenticationDialogTest, AnNtlmChallengeAlsoAsksForTheDomain) {
  // 1 puts NTLM in the server scheme and 2 puts it in the proxy scheme. Both forms must ask for
  // the domain.
  for (const int needed : {1, 2}) {
    SCOPED_TRACE(needed);
    auto request = HttpRequest::requestWithURL(pf::Url::parse("http://courses.test/a"));
    request->authenticationNeeded = needed;
    (needed == 2 ? request->proxyAuthenticationScheme : request->authenticationScheme).set(std::string("NTLM"));
    AuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto prompt = AuthenticationDialog::currentPrompt();
    ASSERT_TRUE(prompt);
    // Two sections: the NTLM form has one more than the single section other schemes show.
    EXPECT_EQ(prompt->numberOfSectionsInTableView(*prompt->tableView()), 2);
    runUntil(pf::Clock::now() + 1);
    ASSERT_TRUE(prompt->domainField());
    EXPECT_EQ(prompt->domainField()->placeholder(), std::string(AuthenticationDialog::kDomainPlaceholder));
    // The password field still hides what is typed in the NTLM form.
    EXPECT_TRUE(prompt->passwordField()->isSecureTextEntry());
    AuthenticationDialog::reset();
    runUntil(pf::Clock::now() + 1);
  }
}

// Fault caught: the prompt presented into its invisible presenter's zero-sized frame.
TEST_F(AuthenticationDialogTest, ThePromptCoversTheScreenOnAPhoneAndIsASheetOnATablet) {
  // Each profile gets a fresh window with a white root view behind the prompt, so that a pixel
  // beside a tablet's sheet shows whether a shade covers it.
  for (const auto profile : {pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet}) {
    pf::Screen::configure(profile);
    window = std::make_shared<pf::Window>();
    auto behind = std::make_shared<pf::ViewController>();
    // White has red at 255. Below 200 at the test point means something darker covers it; above
    // 200 means nothing does.
    behind->view()->setBackgroundColor(pf::Color::white());
    window->setRootViewController(behind);
    window->makeKeyAndVisible();
    auto request = HttpRequest::requestWithURL(pf::Url::parse("http://courses.test/a"));
    request->authenticationNeeded = 1;
    AuthenticationDialog::presentAuthenticationDialogForRequest(request);
    runUntil(pf::Clock::now() + 1);
    ASSERT_TRUE(AuthenticationDialog::currentPrompt());
    const pf::Rect frame = AuthenticationDialog::currentPrompt()->view()->frame();
    const pf::Rect screen = window->bounds();
    if (profile == pf::Screen::Profile::Phone) {
      // On a phone the prompt spans the full width and comes within 20 points of the screen's
      // height.
      EXPECT_GE(frame.height(), screen.height() - 20);
      EXPECT_EQ(frame.width(), screen.width());
    } else {
      // On a tablet the prompt is a 540 by 620 sheet centred across the screen.
      EXPECT_EQ(frame.size, pf::Size(540, 620));
      EXPECT_DOUBLE_EQ(frame.midX(), screen.midX());
    }
    // Fault caught: the screen around a tablet's sheet left bright and touchable, as if nothing waited.
    pf::HeadlessHost host(window);
    host.render();
    // The point lies 10 in from the bottom-left corner, outside a centred 540-wide sheet. Only the
    // tablet case checks for dimming there.
    const pf::Pixel beside = host.pixelAt({screen.minX() + 10, screen.maxY() - 10});
    const bool tablet = profile == pf::Screen::Profile::Tablet;
    if (tablet) EXPECT_LT(beside.red, 200) << "dimmed around the sheet";
    AuthenticationDialog::reset();
    runUntil(pf::Clock::now() + 1);
    host.render();
    // After the reset the white root must show again at the same point, on both profiles.
    EXPECT_GT(host.pixelAt({screen.minX() + 10, screen.maxY() - 10}).red, 200) << "the shade goes with the sheet";
  }
  // The screen profile is global, so the phone is set back for the tests that follow.
  pf::Screen::configure(pf::Screen::Profile::Phone);
}

}  // namespace

}  // namespace ui
