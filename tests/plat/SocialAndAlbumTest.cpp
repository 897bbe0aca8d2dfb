// The social sign-in and photo album stand-ins: scripted sign-in outcomes
// that arrive later on the main loop, and saves that write numbered PNGs
// or are refused without writing anything.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SandboxRoot.h"
#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"
#include "plat/PhotoAlbum.h"
#include "plat/SocialDialogs.h"
#include "plat/SocialSignIn.h"
#include "plat/ui/ViewController.h"

namespace {

using plat::MainLoop;
using plat::PhotoAlbum;
using plat::SocialSignIn;
using plat::SocialSignInResult;

class SocialAndAlbumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainLoop::reset(MainLoop::Clock::Virtual);
        SocialSignIn::reset();
        plat::OutsideClients::reset();
    }
    void TearDown() override
    {
        // The answer about access is stored in the sandbox, and the sandbox member outlives
        // TearDown, so this still acts on the test's own folder.
        PhotoAlbum::setAccessAllowed(true);
        SocialSignIn::reset();
        plat::SocialDialog::reset();
        plat::SocialGraph::reset();
        plat::OutsideClients::reset();
        MainLoop::reset(MainLoop::Clock::Real);
    }

    fwtest::SandboxRoot sandbox;
};

// Scripted results are used up one per sign-in, in the order they were scripted. Two are scripted
// for three calls with a presenter, so the third falls back to a cancellation.
TEST_F(SocialAndAlbumTest, SignInOutcomesComeInOrderOnTheLoop)
{
    auto presenter = std::make_shared<plat::ui::ViewController>();
    SocialSignIn::scriptResult(SocialSignInResult::signedIn("u1"));
    SocialSignIn::scriptResult(SocialSignInResult::failed(plat::Error{"social", 7, plat::Value()}));
    std::vector<std::string> heard;
    auto record = [&](const SocialSignInResult& r) {
        heard.push_back(r.kind == SocialSignInResult::Kind::SignedIn ? "in " + r.userId
                        : r.kind == SocialSignInResult::Kind::Failed ? "failed " + std::to_string(r.error.code)
                                                                     : "cancelled");
    };
    for (int i = 0; i < 3; ++i) {
        SocialSignIn::logIn({"public_profile"}, SocialSignIn::kBehaviorNative, presenter.get(), record);
    }
    // Without a presenter the sign-in fails with code 1 instead of being cancelled, and that
    // failure also waits for the loop.
    SocialSignIn::logIn({"public_profile"}, SocialSignIn::kBehaviorNative, nullptr, record);
    EXPECT_TRUE(heard.empty());
    MainLoop::runOnce();
    EXPECT_EQ(heard, (std::vector<std::string>{"in u1", "failed 7", "cancelled", "failed 1"}));
    // The failures and the cancellation that came after the first sign-in leave its user in place;
    // only logOut() clears it.
    EXPECT_EQ(SocialSignIn::currentUserId(), std::string("u1"));
    SocialSignIn::logOut();
    EXPECT_EQ(SocialSignIn::currentUserId(), std::nullopt);
    // Four logIn() calls and one logOut() make five; the attempt without a presenter counts as
    // well.
    EXPECT_EQ(plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork).size(), 5u);
}

TEST_F(SocialAndAlbumTest, SavesWriteNumberedPicturesAndARefusalWritesNone)
{
    plat::ui::Image picture(4, 3);
    // Sets the fourth byte of the first pixel, its alpha, and leaves the colour bytes at zero.
    // pixelAt() returns alpha in the lowest byte, hence 0x000000FF when the file is read back.
    picture.mutablePixels()[3] = 255;
    std::vector<std::string> outcomes;
    auto record = [&](const plat::ui::Image& image, const plat::Error* error) {
        EXPECT_EQ(image.pixelWidth(), 4);
        outcomes.push_back(error ? error->domain + " " + std::to_string(error->code) : "saved");
    };
    PhotoAlbum::saveImage(picture, record);
    PhotoAlbum::saveImage(picture, record);
    // Access is decided when saveImage() is called, not when its callback runs: the two saves
    // above are still pending here and still report success.
    PhotoAlbum::setAccessAllowed(false);
    PhotoAlbum::saveImage(picture, record);
    EXPECT_TRUE(outcomes.empty());
    MainLoop::runOnce();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"saved", "saved", "ALAssetsLibraryErrorDomain -3311"}));
    const std::vector<std::string> saved = PhotoAlbum::savedPaths();
    // The refused save adds no path, so the list ends at IMG_0002.png, the second of the numbers
    // that start from 1.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1], PhotoAlbum::folder() + "/IMG_0002.png");
    const auto read = plat::ui::Image::readPNG(saved[0]);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixelAt(0, 0), 0x000000FFu);
}

TEST_F(SocialAndAlbumTest, TheAnswerAboutAccessIsKeptInTheSandboxAcrossRuns)
{
    plat::ui::Image picture(2, 2);
    std::vector<bool> saved;
    auto record = [&](const plat::ui::Image&, const plat::Error* error) { saved.push_back(error == nullptr); };
    // A refusal a player gave in an earlier run, as the sandbox keeps it.
    fwtest::SandboxRoot::write(sandbox.library() + "/PhotoAlbumAccess", "denied\n");
    EXPECT_FALSE(PhotoAlbum::accessAllowed());
    PhotoAlbum::saveImage(picture, record);
    PhotoAlbum::setAccessAllowed(true);
    EXPECT_TRUE(PhotoAlbum::accessAllowed());
    PhotoAlbum::saveImage(picture, record);
    // Comes after the second save but before the loop runs, so that save must still be reported as
    // done. It also shows that the setter writes the same text the test planted by hand above.
    PhotoAlbum::setAccessAllowed(false);
    EXPECT_EQ(fwtest::SandboxRoot::read(sandbox.library() + "/PhotoAlbumAccess"), "denied\n");
    MainLoop::runOnce();
    EXPECT_EQ(saved, (std::vector<bool>{false, true}));
}

TEST_F(SocialAndAlbumTest, PickingHandsOverPicturesAsDataUntilThePickerCloses)
{
    // Width and height differ so that swapping them would show up in the "5x7" that is heard.
    plat::ui::Image picture(5, 7);
    const std::string png = sandbox.documents() + "/pick.png";
    fwtest::SandboxRoot::write(png, picture.encodePNG());
    const std::string junk = sandbox.documents() + "/junk.png";
    // Begins like a PNG signature but holds no picture, so choose() has to decode the file and
    // cannot go by its name or first bytes.
    fwtest::SandboxRoot::write(junk, "\x89PNG not really");
    std::vector<std::string> heard;
    PhotoAlbum::PickHandlers handlers;
    handlers.picked = [&](const plat::ui::Image& image) {
        heard.push_back("picked " + std::to_string(image.pixelWidth()) + "x" + std::to_string(image.pixelHeight()));
    };
    handlers.cancelled = [&] { heard.push_back("cancelled"); };

    std::string error;
    // With no picker open, even a good picture is refused and there is nothing to cancel.
    EXPECT_FALSE(PhotoAlbum::choose(png, &error));
    EXPECT_FALSE(PhotoAlbum::cancelPicking());
    const uint64_t first = PhotoAlbum::beginPicking(handlers);
    EXPECT_TRUE(PhotoAlbum::isPicking());
    // An undecodable file, a missing one and a folder are each refused at once with a message.
    // None of them closes the picker, as the accepted choices below show.
    for (const std::string& bad : {junk, sandbox.documents() + "/missing.png", sandbox.documents()}) {
        error.clear();
        EXPECT_FALSE(PhotoAlbum::choose(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    ASSERT_TRUE(PhotoAlbum::choose(png, &error)) << error;
    // A choice does not end the picker, so the same file can be chosen again and is delivered
    // twice.
    ASSERT_TRUE(PhotoAlbum::choose(png, &error)) << error;
    EXPECT_TRUE(heard.empty());
    MainLoop::runOnce();
    EXPECT_EQ(heard, (std::vector<std::string>{"picked 5x7", "picked 5x7"}));

    // A choice whose picker ended before it arrived is not heard.
    heard.clear();
    ASSERT_TRUE(PhotoAlbum::choose(png, &error)) << error;
    // The choice has been accepted but is still waiting on the loop; ending its picker here drops
    // it.
    PhotoAlbum::endPicking(first);
    EXPECT_FALSE(PhotoAlbum::isPicking());
    MainLoop::runOnce();
    EXPECT_TRUE(heard.empty());

    // A newer picker is not ended by the older one's number.
    const uint64_t second = PhotoAlbum::beginPicking(handlers);
    PhotoAlbum::endPicking(first);
    EXPECT_TRUE(PhotoAlbum::isPicking());
    // The picker closes immediately, while the cancelled handler is heard only once the loop runs.
    EXPECT_TRUE(PhotoAlbum::cancelPicking());
    EXPECT_FALSE(PhotoAlbum::isPicking());
    MainLoop::runOnce();
    EXPECT_EQ(heard, std::vector<std::string>{"cancelled"});
    PhotoAlbum::endPicking(second);
}

// Turns each outcome into one line of text, so a single comparison covers its kind, its content
// and its order.
struct DialogWatcher : plat::SocialDialogDelegate {
    std::vector<std::string> heard;
    void socialDialogDidComplete(plat::SocialDialogKind kind, const plat::Value& results) override
    {
        heard.push_back(std::string(plat::socialDialogKindName(kind)) + " done " + results.description());
    }
    void socialDialogDidFail(plat::SocialDialogKind kind, const plat::Error& error) override
    {
        heard.push_back(std::string(plat::socialDialogKindName(kind)) + " failed " + std::to_string(error.code));
    }
    void socialDialogDidCancel(plat::SocialDialogKind kind) override
    {
        heard.push_back(std::string(plat::socialDialogKindName(kind)) + " cancelled");
    }
};

TEST_F(SocialAndAlbumTest, DialogsReportLaterAndOnlyWhenShown)
{
    using plat::SocialDialog;
    using plat::SocialDialogOutcome;
    auto watcher = std::make_shared<DialogWatcher>();
    SocialDialog::scriptOutcome(SocialDialogOutcome::completed(plat::Value("r")));
    SocialDialog::scriptOutcome(SocialDialogOutcome::failed(plat::Error{"social", 4, plat::Value()}));

    SocialDialog empty(plat::SocialDialogKind::Share); // no content: cannot be shown
    empty.setDelegate(watcher);
    EXPECT_FALSE(empty.show());
    // Holds for one show() only: the first share.show() is refused and the second succeeds.
    // Refused shows use up no scripted outcome, so "r" is still there for the share dialog and
    // error 4 goes to the request.
    SocialDialog::scriptShowable(false);
    SocialDialog share(plat::SocialDialogKind::Share);
    share.setContent(plat::Value::dict({{"contentURL", "https://x"}}));
    share.setDelegate(watcher);
    EXPECT_FALSE(share.show()); // scripted as not showable
    EXPECT_TRUE(share.show());
    SocialDialog request(plat::SocialDialogKind::GameRequest);
    request.setContent(plat::Value::dict({{"message", "m"}}));
    request.setDelegate(watcher);
    EXPECT_TRUE(request.show());
    EXPECT_TRUE(request.show()); // nothing scripted: the player cancels
    {
        // The delegate is replaced while two outcomes of this request are pending, yet those still
        // reach the watcher, so a delegate is bound when show() is called. The last pointer the
        // test holds to the new one goes away before the loop runs, and the watcher must not hear
        // that outcome in its place.
        auto gone = std::make_shared<DialogWatcher>();
        request.setDelegate(gone);
        EXPECT_TRUE(request.show());
    }
    EXPECT_TRUE(watcher->heard.empty());
    MainLoop::runOnce();
    EXPECT_EQ(watcher->heard,
              (std::vector<std::string>{"share done r", "gameRequest failed 4", "gameRequest cancelled"}));
    // One for each of the six show() calls, including the two that returned false.
    EXPECT_EQ(plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork).size(), 6u);
}

TEST_F(SocialAndAlbumTest, GraphRequestsAnswerWhatIsScriptedForTheirPath)
{
    using plat::SocialGraph;
    // A reply serves one request for exactly this path. The request for me/other leaves it alone,
    // the first for me/friends takes it, and the second finds none and gets an error naming the
    // path.
    SocialGraph::scriptReply("me/friends", plat::Value::dict({{"data", plat::Value::array({})}}));
    std::vector<std::string> heard;
    auto record = [&](const plat::Value* result, const plat::Error* error) {
        heard.push_back(result != nullptr ? "reply" : "error " + error->localizedDescription());
    };
    SocialGraph::request("me/other", plat::Value::dict({}), "GET", record);
    SocialGraph::request("me/friends", plat::Value::dict({}), "GET", record);
    SocialGraph::request("me/friends", plat::Value::dict({}), "GET", record);
    EXPECT_TRUE(heard.empty());
    MainLoop::runOnce();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"error No reply for me/other", "reply", "error No reply for me/friends"}));
    EXPECT_EQ(plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork).back().name, "me/friends");
}

TEST_F(SocialAndAlbumTest, AnOpenedAddressMayCarryAnInvitePromotionCode)
{
    struct Case {
        const char* url;
        std::optional<std::string> code;
    };
    // Names and values are percent-decoded and "+" becomes a space: "promo%5Fcode=A+B" gives "A
    // B", and in "SPRING%2021" only "%20" is the escape, giving "SPRING 21". An empty value is
    // passed over for a later one, and the malformed "%zz" is kept as it stands. The fragment
    // after "#" is not searched, so a code found only there gives nullopt, as does an address with
    // no code.
    for (const Case& c :
         {Case{"fb1://authorize?promo_code=SPRING%2021&x=1", std::string("SPRING 21")},
          Case{"app://x?a=1&promo%5Fcode=A+B#promo_code=C", std::string("A B")},
          Case{"app://x?promo_code=&promo_code=%zz", std::string("%zz")}, Case{"app://x?promo_code=", std::nullopt},
          Case{"app://x#promo_code=C", std::nullopt}, Case{"app://x?code=1", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(plat::appInvitePromotionCode(c.url), c.code) << c.url;
    }
}

} // namespace
