// The host's game-controller connection notices. Observers hear of
// controllers coming and going: from GLFW's joystick callback where a window
// exists, and from postConnected/postDisconnected otherwise (tests, tools).
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace fw::host {

// The platform's controller object as the notices carry it.
struct GameController {
    int id = -1;
    std::string name;
};

class ControllerConnections {
public:
    using Callback = std::function<void(const GameController&)>;

    // Registers both callbacks (either may be empty) and answers a token for
    // removeObserver. Also hooks GLFW's joystick callback once a window exists.
    static int addObserver(Callback onConnected, Callback onDisconnected);
    static void removeObserver(int token);

    // Notifies every observer registered when the notice starts.
    static void postConnected(const GameController& controller);
    static void postDisconnected(const GameController& controller);
};

} // namespace fw::host
