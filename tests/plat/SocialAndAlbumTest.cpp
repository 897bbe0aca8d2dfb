// The social sign-in and photo album stand-ins: scripted sign-in outcomes
// that arrive later on the main loop, and saves that write numbered PNGs
// or are refused without writing anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SandboxRoot.h"
#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"
#include "plat/PhotoAlbum.h"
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
        PhotoAlbum::setAccessAllowed(true);
        SocialSignIn::reset();
        plat::OutsideClients::reset();
        MainLoop::reset(MainLoop::Clock::Real);
    }

    fwtest::SandboxRoot sandbox;
};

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
    SocialSignIn::logIn({"public_profile"}, SocialSignIn::kBehaviorNative, nullptr, record);
    EXPECT_TRUE(heard.empty());
    MainLoop::runOnce();
    EXPECT_EQ(heard, (std::vector<std::string>{"in u1", "failed 7", "cancelled", "failed 1"}));
    EXPECT_EQ(SocialSignIn::currentUserId(), std::string("u1"));
    SocialSignIn::logOut();
    EXPECT_EQ(SocialSignIn::currentUserId(), std::nullopt);
    EXPECT_EQ(plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork).size(), 5u);
}

TEST_F(SocialAndAlbumTest, SavesWriteNumberedPicturesAndARefusalWritesNone)
{
    plat::ui::Image picture(4, 3);
    picture.mutablePixels()[3] = 255;
    std::vector<std::string> outcomes;
    auto record = [&](const plat::ui::Image& image, const plat::Error* error) {
        EXPECT_EQ(image.pixelWidth(), 4);
        outcomes.push_back(error ? error->domain + " " + std::to_string(error->code) : "saved");
    };
    PhotoAlbum::saveImage(picture, record);
    PhotoAlbum::saveImage(picture, record);
    PhotoAlbum::setAccessAllowed(false);
    PhotoAlbum::saveImage(picture, record);
    EXPECT_TRUE(outcomes.empty());
    MainLoop::runOnce();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"saved", "saved", "ALAssetsLibraryErrorDomain -3311"}));
    const std::vector<std::string> saved = PhotoAlbum::savedPaths();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1], PhotoAlbum::folder() + "/IMG_0002.png");
    const auto read = plat::ui::Image::readPNG(saved[0]);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixelAt(0, 0), 0x000000FFu);
}

} // namespace
