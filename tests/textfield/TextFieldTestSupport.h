// Shared by the text field tests: a director with a headless GL view running
// a scene, a field in a TrueType font, typing through the text-input
// dispatcher as the platform does, and a delegate that logs and refuses on
// request.
#pragma once

#include <string>

#include "../director/DirectorTestSupport.h"
#include "../fonts/FontTestSupport.h"
#include "2d/text/TextFieldTTF.h"
#include "base/IMEDispatcher.h"

namespace fw::test {

class LoggingDelegate : public TextFieldDelegate {
public:
    bool vetoAttach(TextFieldTTF*) override { return refuseAttach; }
    bool vetoDetach(TextFieldTTF*) override { return refuseDetach; }
    bool vetoInsert(TextFieldTTF*, const char* text, size_t length) override
    {
        const std::string inserted(text, length);
        log.push_back("insert " + inserted);
        return inserted == "\n" ? refuseLineFeed : refuseText;
    }
    bool vetoDelete(TextFieldTTF*, const char* text, size_t length) override
    {
        log.push_back("delete " + std::string(text, length));
        return refuseDelete;
    }

    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseText = false;
    bool refuseLineFeed = false;
    bool refuseDelete = false;
    Log log;
};

class TextFieldTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (!context) {
            return;
        }
        scene = Scene::create();
        director->runWithScene(scene);
        field = TextFieldTTF::create("Your name", dejaVuSans(), 24);
        field->setPosition(480, 320);
        scene->addChild(field);
        frame();
    }

    // As the platform keyboard sends them.
    static void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    static void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }

    // What the label shows (the field's getString is the typed text).
    std::string shown() const { return field->Label::getString(); }

    Scene* scene = nullptr;
    TextFieldTTF* field = nullptr;
};

} // namespace fw::test
