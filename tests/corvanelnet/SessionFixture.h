// A signed-in player, the publisher on loopback, and ears on what the
// session leaves behind: the failure records handed to the error log and the
// logout notification, in the order they happen with the completions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakePublisher.h"
#include "Network/BQURLSession.h"
#include "RequestFixture.h"
#include "plat/MainLoop.h"
#include "plat/NotificationCenter.h"

namespace cvtest {

class SessionTest : public RequestTest {
protected:
    static constexpr double kWait = 20.0; // real seconds, a bound only

    struct Outcome {
        std::optional<cv::Value> reply;
        std::optional<plat::Error> error;
        int completions = 0;
    };

    void SetUp() override
    {
        RequestTest::SetUp();
        plat::MainLoop::reset(plat::MainLoop::Clock::Real);
        // The two texts the session formats, in the player's area, in the
        // bundle the publisher's host file makes the downloaded one.
        writePlist(downloadedBundle() + "/LanguageKit.strings",
                   cv::Value::dict({{std::string("serverWrong_") + kLanguage, "wrong %@"},
                                    {std::string("serverConnectFail_") + kLanguage, "no connection %@"}}));
        cv::BQURLSession::setErrorLogSink([this](const cv::BQLogMessage& record) {
            events.push_back("record");
            records.push_back(record);
        });
        plat::NotificationCenter::defaultCenter().addObserver(this, cv::BQURLSession::kLogoutNotification,
                                                              [this](const plat::Notification& note) {
                                                                  events.push_back("logout");
                                                                  EXPECT_EQ(note.object, nullptr);
                                                              });
        publisher = std::make_unique<FakePublisher>();
    }

    void TearDown() override
    {
        plat::NotificationCenter::defaultCenter().removeObserver(this);
        cv::BQURLSession::setErrorLogSink(nullptr);
        publisher.reset();
        plat::MainLoop::reset(plat::MainLoop::Clock::Real);
        RequestTest::TearDown();
    }

    // Sends the request without keeping the session object and runs the
    // loop until the completion has run (for at most `wait` real seconds).
    Outcome send(const cv::BQRequest& request, double wait = kWait)
    {
        Outcome outcome;
        cv::BQURLSession::sessionWithRequestComplete(request, completionInto(outcome));
        EXPECT_TRUE(plat::MainLoop::runUntil([&] { return outcome.completions > 0; }, wait));
        return outcome;
    }

    cv::BQURLSession::Completion completionInto(Outcome& outcome)
    {
        return [this, &outcome](const cv::Value* reply, const plat::Error* error) {
            events.push_back("completion");
            ++outcome.completions;
            EXPECT_TRUE((reply == nullptr) != (error == nullptr));
            if (reply) {
                outcome.reply = *reply;
            }
            if (error) {
                outcome.error = *error;
            }
        };
    }

    // Runs the loop until the session object has gone: its task has ended
    // and everything it was going to deliver has been delivered.
    static bool runUntilGone(std::weak_ptr<cv::BQURLSession> session)
    {
        return plat::MainLoop::runUntil([&] { return session.expired(); }, kWait);
    }

    static std::string path(const cv::BQRequest& request)
    {
        const std::string url = request.URL().value_or("");
        const size_t start = url.find('/', url.find("://") + 3);
        return start == std::string::npos ? "/" : url.substr(start);
    }

    std::unique_ptr<FakePublisher> publisher;
    std::vector<std::string> events;
    std::vector<cv::BQLogMessage> records;
};

} // namespace cvtest
