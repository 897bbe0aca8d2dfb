// The keeper of editor scene triggers: the trigger objects register their
// event listeners through it, on the director's event dispatcher, which it
// holds for its whole life. Dispatching a custom event named by an event id
// in decimal sets off the triggers that listen for it.
#pragma once

namespace fw {
class EventDispatcher;
class EventListener;
} // namespace fw

namespace atelier {

class TriggerMng {
public:
    static TriggerMng* getInstance();
    static void destroyInstance();

    virtual ~TriggerMng();

    void addEventListenerWithFixedPriority(fw::EventListener* listener, int fixedPriority);
    void removeEventListener(fw::EventListener* listener);
    fw::EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

private:
    TriggerMng();

    fw::EventDispatcher* _eventDispatcher = nullptr;
};

} // namespace atelier
