// The delegate's background and foreground: the frames stop and restart and
// the scripts are told through the installed script engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "base/ScriptSupport.h"

namespace fw::test {
namespace {

// Keeps the named events it is sent, with the handler each was meant for.
class NamedEventEngine : public ScriptEngineProtocol {
public:
    struct Named {
        int handler;
        std::string name;
    };
    int getScriptType() override { return kScriptTypeLua; }
    int sendEvent(ScriptEvent* evt) override
    {
        if (evt->type == kCommonEvent) {
            auto* data = static_cast<CommonScriptData*>(evt->data);
            received->push_back({data->handler, data->eventName});
        }
        return 0;
    }
    std::vector<Named>* received = nullptr;
};

class LifecycleTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        auto* engine = new NamedEventEngine();
        engine->received = &received;
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        director->startAnimation();
    }
    void TearDown() override
    {
        ScriptEngineManager::destroyInstance();
        AppTest::TearDown();
    }

    std::vector<NamedEventEngine::Named> received;
};

TEST_F(LifecycleTest, BackgroundStopsTheFramesAndForegroundRestartsThem)
{
    AppDelegate delegate;
    LogCapture log;

    delegate.applicationDidEnterBackground();
    EXPECT_FALSE(director->isValid());
    delegate.applicationWillEnterForeground();
    EXPECT_TRUE(director->isValid());

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].name, "applicationDidEnterBackground");
    EXPECT_EQ(received[1].name, "applicationWillEnterForeground");
    // No script can register for the notices yet: the events name no
    // handler, and each says so in the log under LUASCRIPT's identifier.
    EXPECT_EQ(received[0].handler, 0);
    int missing = 0;
    for (const std::string& line : LogCapture::lines()) {
        missing += line == "不存在的回调: 17" ? 1 : 0;
    }
    EXPECT_EQ(missing, 2);
}

TEST_F(LifecycleTest, WithoutAScriptEngineOnlyTheFramesChange)
{
    ScriptEngineManager::destroyInstance();
    AppDelegate delegate;
    delegate.applicationDidEnterBackground();
    EXPECT_FALSE(director->isValid());
    delegate.applicationWillEnterForeground();
    EXPECT_TRUE(director->isValid());
    EXPECT_TRUE(received.empty());
}

} // namespace
} // namespace fw::test
