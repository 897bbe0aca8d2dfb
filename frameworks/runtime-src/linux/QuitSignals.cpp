#include "QuitSignals.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace QuitSignals {

namespace {

// Written by the signal handler: only lock-free atomics and a semaphore.
std::atomic<int> s_signals{0};
std::atomic<int> s_signal{0};
sem_t s_arrived;

std::chrono::milliseconds s_grace{1000};
std::function<void()> s_onInterrupt;

// The watch and the main thread meet here: the hook is set and cleared
// only under the lock, and never after the main thread is done.
std::mutex s_mutex;
lua_State* s_state = nullptr;
bool s_finished = false;
bool s_hooked = false;
std::atomic<bool> s_interrupted{false};

void onSignal(int signal)
{
    if (s_signals.fetch_add(1) > 0) {
        static const char message[] = "farrowind: a second quit signal; ending now\n";
        ssize_t ignored = ::write(STDERR_FILENO, message, sizeof(message) - 1);
        (void)ignored;
        ::_exit(128 + signal);
    }
    s_signal = signal;
    ::sem_post(&s_arrived);
}

// Runs at the stuck script's next call, return or instruction, on the main
// thread: the error unwinds the script to the engine's protected call. Once
// only: the scripts that run after it are not stuck.
void interrupt(lua_State* L, lua_Debug*)
{
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        lua_sethook(L, nullptr, 0, 0);
        s_hooked = false;
    }
    s_interrupted = true;
    if (s_onInterrupt) {
        s_onInterrupt();
    }
    luaL_error(L, "interrupted: the script did not return within %d ms of %s", static_cast<int>(s_grace.count()),
               signalName());
}

void watch()
{
    while (::sem_wait(&s_arrived) != 0 && errno == EINTR) {
    }
    std::fprintf(stderr, "farrowind: %s: quitting (a second one ends the program at once)\n", signalName());
    std::this_thread::sleep_for(s_grace);
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_finished) {
            return;
        }
        if (s_state != nullptr) {
            // Setting a hook from another thread is what the Lua hook
            // interface is made for.
            lua_sethook(s_state, interrupt, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
            s_hooked = true;
        }
    }
    // Still there a grace period later: the hook did not reach the script
    // (code the JIT compiled never looks at it), the script caught the error
    // and went on, or the main thread is stuck outside the scripts. The quit
    // was asked for: end here.
    std::this_thread::sleep_for(s_grace);
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_finished) {
        std::fprintf(stderr,
                     "farrowind: the main thread was still busy %lld ms after %s and could not be interrupted "
                     "(a loop the JIT compiled does not see the interruption); ending now\n",
                     static_cast<long long>(2 * s_grace.count()), signalName());
        std::fflush(stderr);
        ::_exit(1);
    }
}

} // namespace

void install(std::chrono::milliseconds grace, std::function<void()> onInterrupt)
{
    s_grace = grace;
    s_onInterrupt = std::move(onInterrupt);
    ::sem_init(&s_arrived, 0, 0);
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::thread(watch).detach();
}

void watchScripts(lua_State* L)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_state = L;
}

bool requested()
{
    return s_signals.load() > 0;
}

void finishScripts()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_finished = true;
    if (s_hooked && s_state != nullptr) {
        lua_sethook(s_state, nullptr, 0, 0);
        s_hooked = false;
    }
}

bool interruptedScript()
{
    return s_interrupted;
}

const char* signalName()
{
    return s_signal.load() == SIGTERM ? "SIGTERM" : "SIGINT";
}

} // namespace QuitSignals
