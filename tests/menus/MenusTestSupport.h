// Shared by the menu tests: a director with a 960 x 640 GL view running a
// scene, items that log what the menu does to them, and touches sent
// through the event dispatcher.
#pragma once

#include <new>
#include <string>

#include "../director/DirectorTestSupport.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace fw::test {

// Logs "<id> selected", "<id> unselected" and "<id> activated".
class LoggingItem : public MenuItem {
public:
    static LoggingItem* create(const std::string& id, Log* log, const Size& size = Size(80, 40))
    {
        auto* item = new (std::nothrow) LoggingItem();
        item->initWithCallback([item, log](Ref*) { log->push_back(item->_id + " activated"); });
        item->_id = id;
        item->_log = log;
        item->setContentSize(size);
        item->autorelease();
        return item;
    }
    void selected() override
    {
        _log->push_back(_id + " selected");
        MenuItem::selected();
    }
    void unselected() override
    {
        _log->push_back(_id + " unselected");
        MenuItem::unselected();
    }

private:
    std::string _id;
    Log* _log = nullptr;
};

class MenuTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (!context) {
            return;
        }
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }

    // A touch event of one finger at (x, y) in GL coordinates (y up).
    Log touch(EventTouch::EventCode code, float x, float y, int id = 0)
    {
        got.clear();
        Touch& finger = fingers[id];
        const Size window = director->getWinSize();
        finger.setTouchInfo(id, x, window.height - y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({&finger});
        director->getEventDispatcher()->dispatchEvent(&event);
        return got;
    }

    Scene* scene = nullptr;
    Touch fingers[2];
    Log got;
};

} // namespace fw::test
