// The sized remote image view: its address per size flag, the current flag, refreshing loads fitted to
// a height, and the two caller errors.

#include "ui/base/BaseUIImageView.h"

#include <gtest/gtest.h>

#include "tests/ui/webimage/WebImageTestSupport.h"
#include "ui/webimage/WebImageManager.h"

namespace ui {

namespace {

class BaseUIImageViewTest : public WebImageTest {
 protected:
  void SetUp() override {
    WebImageTest::SetUp();
    // Keeps the shared manager's cache and installs a new one named "base". TearDown first cancels
    // all loads and then puts the kept cache back, so no test sees another's images.
    previousCache = WebImageManager::sharedManager()->imageCache();
    WebImageManager::sharedManager()->setImageCache(ImageCache::create("base"));
    view = std::make_shared<BaseUIImageView>(pf::Rect{8, 9, 50, 50});
    window->addSubview(view);
  }
  void TearDown() override {
    WebImageManager::sharedManager()->cancelAll();
    WebImageManager::sharedManager()->setImageCache(previousCache);
    WebImageTest::TearDown();
  }

  std::shared_ptr<ImageCache> previousCache;
  std::shared_ptr<BaseUIImageView> view;
  // A 10×10 picture that the tests compare by pointer to tell whether the loaded image has
  // replaced it.
  const std::shared_ptr<pf::Image> placeholder = webimagetest::solidImage(10, 10, pf::Color::lightGray());
};

// Returns the message of a ContractViolation thrown by the call, or an empty string when nothing
// is thrown. Any other exception passes on to the test.
std::string messageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const pf::ContractViolation& violation) {
    return violation.what();
  }
  return "";
}

}  // namespace

TEST_F(BaseUIImageViewTest, KeepsAnAddressPerFlagAndShowsTheCurrentOne) {
  EXPECT_EQ(view->currentSizeFlag(), 0);
  EXPECT_FALSE(view->currentImageUrl());
  // Only the flag-1 address is served; a 200×100 picture.
  server.route("/small.png", devserver::answers::text(200, webimagetest::pngText(200, 100, pf::Color::white())));
  view->setImageUrl(parsedUrl("/small.png"), 1);
  view->setImageUrl(parsedUrl("/normal.png"), 2);
  view->setImageUrl(parsedUrl("/large.png"), 3);
  // Height 60 fits the 200×100 image to 120×60, keeping its aspect ratio, while the frame's origin
  // 8,9 stays put.
  view->setImageWithCurrentSizeFlag(1, placeholder, 60);
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(view->currentSizeFlag(), 1);
  EXPECT_EQ(view->currentImageUrl(), parsedUrl("/small.png"));
  EXPECT_EQ(view->imageUrlForImageSizeFlag(3), parsedUrl("/large.png"));
  ASSERT_TRUE(runMainUntil([&] { return view->image() != placeholder; }));
  EXPECT_EQ(view->frame(), (pf::Rect{8, 9, 120, 60}));
  // Only the current flag's address is fetched, never the others.
  EXPECT_EQ(requestsTo("/normal.png") + requestsTo("/large.png"), 0u);

  // Setting an address for a flag that already has one replaces it, so the map still holds three
  // entries.
  view->setImageUrl(parsedUrl("/other-large.png"), 3);
  EXPECT_EQ(view->imageUrlForImageSizeFlag(3), parsedUrl("/other-large.png"));
  EXPECT_EQ(view->imageUrlDic().size(), 3u);
}

TEST_F(BaseUIImageViewTest, DefaultSizeAddressIsFlagZero) {
  view->setImageUrl(parsedUrl("/x.png"), 2);
  view->setImageWithCurrentSizeFlag(2, placeholder, 0);
  // The default address is stored under flag 0 and made current, even though flag 2 was current
  // before.
  view->setImageWithDefaultSizeUrl(parsedUrl("/answer.png"), placeholder, 0);
  EXPECT_EQ(view->currentSizeFlag(), 0);
  EXPECT_EQ(view->imageUrlForImageSizeFlag(0), parsedUrl("/answer.png"));
  EXPECT_EQ(view->currentImageUrl(), parsedUrl("/answer.png"));
}

TEST_F(BaseUIImageViewTest, EveryRequestAsksTheServerAgain) {
  std::atomic<int> conditional{0};
  const std::string png = webimagetest::pngText(20, 20, pf::Color::white());
  // The route answers 304 to a request carrying the ETag it gave out, and sends the full picture
  // otherwise. The counter records each conditional request.
  server.route("/face.png", [&](devserver::Exchange& exchange) {
    if (exchange.request().header("If-None-Match") == "\"f\"") {
      ++conditional;
      return exchange.respond(304, "", {{"ETag", "\"f\""}});
    }
    exchange.respond(200, png, {{"ETag", "\"f\""}});
  });
  view->setImageWithDefaultSizeUrl(parsedUrl("/face.png"), placeholder, 0);
  ASSERT_TRUE(runMainUntil([&] { return view->image() != placeholder && !WebImageManager::sharedManager()->isRunning(); }));
  const auto shown = view->image();
  // The second load shows the cached picture at once, yet it must still send a conditional
  // request, and the 304 must leave the picture in place.
  view->setImageWithDefaultSizeUrl(parsedUrl("/face.png"), placeholder, 0);
  EXPECT_EQ(view->image(), shown);  // the cached picture at once
  ASSERT_TRUE(runMainUntil([&] { return conditional == 1 && !WebImageManager::sharedManager()->isRunning(); }));
  EXPECT_EQ(view->image(), shown);
}

TEST_F(BaseUIImageViewTest, CallerErrorsNameWhatIsMissing) {
  // This overload takes an optional address; an empty one is refused.
  EXPECT_EQ(messageOf([&] { view->setImageWithCurrentSizeFlag(1, std::nullopt, placeholder, 60); }),
            "Image url can not be nil");
  // Flag 5 has no stored address, so the call throws before anything changes.
  EXPECT_EQ(messageOf([&] { view->setImageWithCurrentSizeFlag(5, placeholder, 60); }),
            "Please set imageUrl for sizeFlag 5 first!");
  // Both failed calls leave the current flag at 0 and store no address.
  EXPECT_EQ(view->currentSizeFlag(), 0);
  EXPECT_TRUE(view->imageUrlDic().empty());
}

}  // namespace ui
