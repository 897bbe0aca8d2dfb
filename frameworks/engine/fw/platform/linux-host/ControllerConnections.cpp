#include "platform/linux-host/ControllerConnections.h"

#include <GLFW/glfw3.h>

#include <map>
#include <vector>

namespace fw::host {

namespace {
struct Observer {
    int token;
    ControllerConnections::Callback connected;
    ControllerConnections::Callback disconnected;
};

std::vector<Observer>& observers()
{
    static std::vector<Observer> list;
    return list;
}

int s_nextToken = 1;
bool s_joysticksHooked = false;
// GLFW gives no name once a joystick is gone, so the connect notice's is kept.
std::map<int, std::string>& joystickNames()
{
    static std::map<int, std::string> names;
    return names;
}

void onJoystick(int jid, int event)
{
    GameController controller;
    controller.id = jid;
    if (event == GLFW_CONNECTED) {
        const char* name = glfwGetJoystickName(jid);
        controller.name = name ? name : "";
        joystickNames()[jid] = controller.name;
        ControllerConnections::postConnected(controller);
    } else if (event == GLFW_DISCONNECTED) {
        auto it = joystickNames().find(jid);
        if (it != joystickNames().end()) {
            controller.name = it->second;
            joystickNames().erase(it);
        }
        ControllerConnections::postDisconnected(controller);
    }
}

// GLFW reports joysticks only once it runs a window (its events are polled
// with the window's); without one the post functions are the only source.
void hookJoysticksIfWindowed()
{
    if (s_joysticksHooked) {
        return;
    }
    // Without an initialised GLFW this answers null (after reporting a
    // not-initialised error to GLFW's error callback, which nothing acts on).
    if (glfwGetCurrentContext() != nullptr) {
        glfwSetJoystickCallback(onJoystick);
        s_joysticksHooked = true;
    }
}

template <class Pick>
void notify(const GameController& controller, Pick pick)
{
    // A copy: a callback may add or remove observers.
    const std::vector<Observer> snapshot = observers();
    for (const Observer& o : snapshot) {
        const ControllerConnections::Callback& callback = pick(o);
        if (callback) {
            callback(controller);
        }
    }
}
} // namespace

int ControllerConnections::addObserver(Callback onConnected, Callback onDisconnected)
{
    hookJoysticksIfWindowed();
    const int token = s_nextToken++;
    observers().push_back({token, std::move(onConnected), std::move(onDisconnected)});
    return token;
}

void ControllerConnections::removeObserver(int token)
{
    auto& list = observers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->token == token) {
            list.erase(it);
            return;
        }
    }
}

void ControllerConnections::postConnected(const GameController& controller)
{
    notify(controller, [](const Observer& o) -> const Callback& { return o.connected; });
}

void ControllerConnections::postDisconnected(const GameController& controller)
{
    notify(controller, [](const Observer& o) -> const Callback& { return o.disconnected; });
}

} // namespace fw::host
