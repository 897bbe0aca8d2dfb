// What every node of the frame works with: the director that draws it, the
// scheduler its updates and timers run on, the action manager its actions run
// in and the dispatcher its listeners are registered with. The director
// publishes them when it starts and again whenever it is handed another
// service; a node takes them once, when it is made.
#pragma once

namespace fw {

class ActionManager;
class Director;
class EventDispatcher;
class Scheduler;

struct FrameServices {
    Director* director = nullptr;
    Scheduler* scheduler = nullptr;
    ActionManager* actionManager = nullptr;
    EventDispatcher* eventDispatcher = nullptr;

    // The services new nodes take. With none published the director is made
    // first, which publishes its own (a node made before anything else still
    // finds a running engine).
    static const FrameServices& current();
    // What is published now, all null when no director runs; makes nothing.
    static const FrameServices& published();
    // The director's: what every node made from now on takes. Nodes already
    // made keep theirs until told otherwise.
    static void publish(const FrameServices& services);
};

} // namespace fw
