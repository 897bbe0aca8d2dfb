// Shared by the console tests: a real TCP client on the loopback address, log
// capture, and a director whose console listens on a free port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LogCapture.h"
#include "base/AutoreleasePool.h"
#include "base/Console.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "platform/GLView.h"
#include "platform/linux-host/GLContext.h"

namespace fw::test {

// Every wait for the console is bounded, far above what it needs however
// loaded the machine: the bound only keeps a broken console from hanging
// the suite.
constexpr std::chrono::seconds kMaxWait{20};

// The port in the console's start line, or 0 when none was logged.
inline int portFromStartLine(const std::vector<std::string>& lines, std::string* address = nullptr)
{
    static const std::regex startLine("Console: listening on  (\\S+) : (\\d+)");
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, startLine)) {
            if (address) {
                *address = m[1];
            }
            return std::stoi(m[2]);
        }
    }
    return 0;
}

// A raw TCP client of the console on 127.0.0.1.
class Client {
public:
    explicit Client(int port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return _fd >= 0; }
    void close()
    {
        if (_fd >= 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    void shutdownWrite() { ::shutdown(_fd, SHUT_WR); }

    void send(const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<size_t>(n);
        }
    }

    // Reads until the received text (since the last take) ends with the
    // expected tail, the connection ends, or the wait runs out; pump runs
    // between polls (the main thread's share of the work).
    std::string readUntilEndsWith(const std::string& tail, const std::function<void()>& pump = {})
    {
        for (const auto until = waitEnd();
             std::chrono::steady_clock::now() < until && !endsWith(_received, tail) && !_ended;) {
            if (pump) {
                pump();
            }
            pollOnce(10);
        }
        return take();
    }
    // Reads until at least count bytes arrived (or the wait runs out).
    std::string readBytes(size_t count, const std::function<void()>& pump = {})
    {
        for (const auto until = waitEnd();
             std::chrono::steady_clock::now() < until && _received.size() < count && !_ended;) {
            if (pump) {
                pump();
            }
            pollOnce(10);
        }
        return take();
    }
    // Reads until the console closes the connection; what came before it.
    std::string readUntilClosed(const std::function<void()>& pump = {})
    {
        for (const auto until = waitEnd(); std::chrono::steady_clock::now() < until && !_ended;) {
            if (pump) {
                pump();
            }
            pollOnce(10);
        }
        return take();
    }
    // Whatever arrives within a few polls.
    std::string drain(int polls = 5)
    {
        for (int i = 0; i < polls && !_ended; ++i) {
            pollOnce(10);
        }
        return take();
    }
    bool closedByPeer() const { return _ended; }

private:
    static std::chrono::steady_clock::time_point waitEnd() { return std::chrono::steady_clock::now() + kMaxWait; }
    static bool endsWith(const std::string& text, const std::string& tail)
    {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    void pollOnce(int milliseconds)
    {
        pollfd one{_fd, POLLIN, 0};
        if (::poll(&one, 1, milliseconds) <= 0) {
            return;
        }
        char buffer[4096];
        const ssize_t n = ::recv(_fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            _ended = true;
            return;
        }
        _received.append(buffer, static_cast<size_t>(n));
    }
    std::string take()
    {
        std::string out;
        out.swap(_received);
        return out;
    }

    int _fd = -1;
    bool _ended = false;
    std::string _received;
};

// A fresh director per test whose console listens on a free loopback port.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
        LogCapture capture;
        ASSERT_TRUE(console->listenOnTCP(0));
        port = portFromStartLine(LogCapture::lines());
        ASSERT_GT(port, 0);
    }
    void TearDown() override { purgeDirector(); }

    // The main thread's turn: runs what the console queued.
    void pump() { director->getScheduler()->update(0.0f); }
    std::function<void()> pumper()
    {
        return [this] { pump(); };
    }

    // A new client past its first prompt.
    std::unique_ptr<Client> connect()
    {
        auto client = std::make_unique<Client>(port);
        EXPECT_TRUE(client->connected());
        EXPECT_EQ(client->readUntilEndsWith("> "), "> ");
        return client;
    }

    Director* director = nullptr;
    Console* console = nullptr;
    int port = 0;
};

// A GL view that records the touches it is given.
class TouchRecordingView : public HeadlessGLView {
public:
    struct Event {
        char phase;
        intptr_t id;
        float x;
        float y;
    };
    using GLView::handleTouchesMove;
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override { record('b', num, ids, xs, ys); }
    void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) override { record('m', num, ids, xs, ys); }
    void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) override { record('e', num, ids, xs, ys); }

    std::vector<Event> events;

private:
    void record(char phase, int num, intptr_t ids[], float xs[], float ys[])
    {
        for (int i = 0; i < num; ++i) {
            events.push_back({phase, ids[i], xs[i], ys[i]});
        }
    }
};

// The same with a GL view of 960 x 640 on a headless context.
class GLConsoleTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        if (!gl.open(960, 640)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        ConsoleTest::SetUp();
        view = new TouchRecordingView();
        view->setFrameSize(960, 640);
        director->setOpenGLView(view);
        view->release(); // the director holds it now
    }
    void TearDown() override
    {
        if (context) {
            ConsoleTest::TearDown();
            gl.close();
        }
    }

    HeadlessGL gl;
    // The context and its frame buffer under the names the tests use.
    std::unique_ptr<fw::host::GLContext>& context = gl.context;
    TouchRecordingView* view = nullptr;
    GLuint& frameBuffer = gl.frameBuffer;
    GLuint& colorBuffer = gl.colorBuffer;
};

} // namespace fw::test
