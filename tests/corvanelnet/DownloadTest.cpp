// Downloads to a path: progress, the saved file, the free-space check and
// the ways a download ends without a file.
#include <filesystem>

#include "SessionFixture.h"
#include "plat/URLError.h"

using cv::BQURLSession;
using cvtest::PublisherReply;

namespace {

// Downloads scripted files into the sandbox and records what the progress and completion blocks
// were told. The helper waits for the session object to go, not for a completion, so it also
// serves the case where none comes. Replies and free space must be set before it is called.
class DownloadTest : public cvtest::SessionTest {
protected:
    struct Heard {
        std::vector<std::pair<int64_t, int64_t>> progress;
        int completions = 0;
        bool saved = false;
        std::optional<plat::Error> error;
    };

    // Downloads the path's file and runs the loop until the session object
    // has gone, so that whatever it was going to call has been called.
    Heard download(const std::string& serverPath, const std::string& destination)
    {
        Heard heard;
        plat::URLRequest request;
        request.setURL(publisher->base() + serverPath);
        auto session = BQURLSession::downloadSessionWithRequestToPathProgressComplete(
            request, destination,
            [&](int64_t written, int64_t expected) { heard.progress.emplace_back(written, expected); },
            [&](bool saved, const plat::Error* error) {
                ++heard.completions;
                heard.saved = saved;
                if (error) {
                    heard.error = *error;
                }
            });
        std::weak_ptr<BQURLSession> watch = session;
        // Drops the test's own reference, so that the weak pointer expires once the work itself
        // lets go of the session.
        session.reset();
        EXPECT_TRUE(runUntilGone(watch));
        return heard;
    }

    std::string destination() const { return sandbox.documents() + "/Corvanel/package.zip"; }
};

TEST_F(DownloadTest, AFinishedDownloadReplacesTheFileAtThePath)
{
    // Large enough that it may arrive in several pieces, which gives the rising progress below
    // something to compare.
    const std::string content(150000, 'p');
    publisher->script("/pkg/res.zip", PublisherReply::file(content));
    // An older file must be in place, or the test would show only that a file is created.
    fwtest::SandboxRoot::write(destination(), "an older package");
    const Heard heard = download("/pkg/res.zip", destination());

    EXPECT_EQ(heard.completions, 1);
    EXPECT_TRUE(heard.saved);
    EXPECT_FALSE(heard.error);
    EXPECT_EQ(fwtest::SandboxRoot::read(destination()), content);
    ASSERT_FALSE(heard.progress.empty());
    EXPECT_EQ(heard.progress.back(), std::make_pair(int64_t(content.size()), int64_t(content.size())));
    for (size_t i = 1; i < heard.progress.size(); ++i) {
        // Strictly rising: the same byte count may not be reported twice.
        EXPECT_LT(heard.progress[i - 1].first, heard.progress[i].first);
    }
}

TEST_F(DownloadTest, FreeSpaceNotLargerThanTheExpectedSizeEndsTheDownload)
{
    const std::string content(5000, 'p');
    // The space must exceed the size: 5000 free for 5000 bytes is refused, 5001 is enough.
    const struct {
        double freeSpace;
        bool saved;
    } rows[] = {
        {5000, false},
        {1, false},
        {5001, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.freeSpace);
        // A file left by another row would make the check for its absence fail.
        std::filesystem::remove(destination());
        plat::DeviceInfo::setFreeDiskSpace(row.freeSpace);
        publisher->script("/pkg/res.zip", PublisherReply::file(content));
        const Heard heard = download("/pkg/res.zip", destination());

        EXPECT_EQ(heard.completions, 1);
        EXPECT_EQ(heard.saved, row.saved);
        EXPECT_EQ(std::filesystem::exists(destination()), row.saved);
        if (!row.saved) {
            ASSERT_TRUE(heard.error);
            EXPECT_EQ(heard.error->domain, "Device has not enough space");
            EXPECT_EQ(heard.error->code, 1111);
            // The refusal comes before any progress is reported, not after part of the file has
            // been received.
            EXPECT_TRUE(heard.progress.empty());
        }
    }
}

// The first two rows fail on the way and give the same network error. In the third the reply is
// complete but its folder does not exist, so the error comes from saving the file.
TEST_F(DownloadTest, DownloadsThatEndWithoutAFileSayWhy)
{
    const struct {
        const char* name;
        PublisherReply reply;
        std::string destination;
        const char* domain;
        int64_t code;
    } rows[] = {
        {"the connection is lost", PublisherReply::hangUp(), destination(), plat::kURLErrorDomain,
         plat::URLErrorNetworkConnectionLost},
        {"the file stops one byte short", PublisherReply::truncatedFile(std::string(3000, 'p')), destination(),
         plat::kURLErrorDomain, plat::URLErrorNetworkConnectionLost},
        {"the folder is missing", PublisherReply::file("bytes"), sandbox.documents() + "/missing/package.zip",
         "NSCocoaErrorDomain", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        publisher->script("/pkg/res.zip", row.reply);
        const Heard heard = download("/pkg/res.zip", row.destination);
        EXPECT_EQ(heard.completions, 1);
        EXPECT_FALSE(heard.saved);
        ASSERT_TRUE(heard.error);
        EXPECT_EQ(heard.error->domain, row.domain);
        EXPECT_EQ(heard.error->code, row.code);
        // Nothing partial may be left at the path, even by the reply that was one byte short.
        EXPECT_FALSE(std::filesystem::exists(row.destination));
    }
}

TEST_F(DownloadTest, WithoutADestinationNothingIsCalledOnceTheBytesAreIn)
{
    publisher->script("/pkg/res.zip", PublisherReply::file("bytes"));
    const Heard heard = download("/pkg/res.zip", "");
    EXPECT_EQ(heard.completions, 0);
    // Progress is still reported, which shows that the download ran and only its completion was
    // left out.
    EXPECT_FALSE(heard.progress.empty());
    EXPECT_EQ(publisher->calls("/pkg/res.zip").size(), 1u);
}

// Starts the session itself, because the helper would return only after the end and leave no
// moment to cancel. It also passes no progress block.
TEST_F(DownloadTest, ACancelledDownloadEndsWithTheCancelError)
{
    publisher->script("/pkg/res.zip", PublisherReply::stall());
    Heard heard;
    plat::URLRequest request;
    request.setURL(publisher->base() + "/pkg/res.zip");
    auto session = BQURLSession::downloadSessionWithRequestToPathProgressComplete(
        request, destination(), nullptr, [&](bool saved, const plat::Error* error) {
            ++heard.completions;
            heard.saved = saved;
            heard.error = *error;
        });
    // Waits until the request has reached the server, so that a running download is cancelled and
    // not one that has yet to start.
    ASSERT_TRUE(publisher->server().waitForActiveRequests(1));
    session->cancelSession();
    ASSERT_TRUE(plat::MainLoop::runUntil([&] { return heard.completions > 0; }, kWait));
    EXPECT_FALSE(heard.saved);
    EXPECT_EQ(heard.error->code, plat::URLErrorCancelled);
}

} // namespace
