// The engine's remote debug console: a TCP listener thread that reads command
// lines from its clients, runs them from a command table and forwards the
// engine's log lines. The director owns the one console and gives it the
// commands that reach the engine; the ones that need only the console live here.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"

namespace fw {

class Scheduler;

class Console : public Ref {
public:
    // A handler gets the client's socket and the argument text (the rest of
    // the line; a sub-command's still starts with the sub-command's name).
    using Callback = std::function<void(int fd, const std::string& args)>;

    class Command {
    public:
        Command() = default;
        Command(const std::string& name, const std::string& help);
        Command(const std::string& name, const std::string& help, const Callback& callback);

        // "help" or "-h" prints the help, a sub-command's name runs that
        // sub-command, anything else runs the command's own callback.
        void execute(int fd, const std::string& args) const;
        void printHelp(int fd) const;

        void addSubCommand(const Command& subCommand);
        Command* getSubCommand(const std::string& name);
        void delSubCommand(const std::string& name);

        const std::string& getName() const { return _name; }
        const std::string& getHelp() const { return _help; }
        const Callback& getCallback() const { return _callback; }
        void setCallback(const Callback& callback) { _callback = callback; }
        const std::map<std::string, Command>& getSubCommands() const { return _subCommands; }

    private:
        std::string _name;
        std::string _help;
        Callback _callback;
        std::map<std::string, Command> _subCommands;
    };

    // A way to answer a client later from another thread (the main thread's
    // replies). It sends only while the connection that asked is still open,
    // so a descriptor that was closed and reused never gets the text.
    class Reply {
    public:
        Reply() = default;
        void send(const std::string& text) const;
        void print(const char* format, ...) const __attribute__((format(printf, 2, 3)));
        void prompt() const;

    private:
        friend class Console;
        struct Clients;
        Reply(std::shared_ptr<Clients> clients, int fd, uint64_t serial)
            : _clients(std::move(clients)), _fd(fd), _serial(serial)
        {
        }
        std::shared_ptr<Clients> _clients;
        int _fd = -1;
        uint64_t _serial = 0;
    };

    // Builds the fifteen built-in commands and becomes a receiver of the
    // engine log's lines.
    Console();
    // Stops the listener, then stops receiving log lines.
    ~Console() override;

    // Listening. With no bind address set the console listens on the loopback
    // address only; another address must be set explicitly.
    bool listenOnTCP(int port);
    bool listenOnFileDescriptor(int fd);
    void setBindAddress(const std::string& address);
    // Ends the listener and waits for its thread; listening works again after.
    void stop();
    bool isRunning() const { return _running; }
    // How many passes the listener loop has made since it last started: a
    // measure of its work (about one per 16 ms when nothing happens).
    uint64_t getListenerPasses() const { return _passes; }

    // The command table. Safe from any thread; the pointers that getCommand
    // and getSubCommand hand out are for setting up commands while the
    // console does not listen.
    void addCommand(const Command& command);
    void addSubCommand(const std::string& commandName, const Command& subCommand);
    void addSubCommand(Command& command, const Command& subCommand);
    Command* getCommand(const std::string& name);
    Command* getSubCommand(const std::string& commandName, const std::string& subCommandName);
    void delCommand(const std::string& name);
    void delSubCommand(const std::string& commandName, const std::string& subCommandName);
    // A copy of the whole table, in name order.
    std::map<std::string, Command> copyCommands() const;

    // Queues a copy of the text for the clients while forwarding is on;
    // otherwise does nothing. Callable from any thread.
    void log(const char* text);
    void setForwarding(bool forwarding) { _forwarding = forwarding; }
    bool isForwarding() const { return _forwarding; }
    // Takes the queued texts out (oldest first); the listener sends them.
    std::vector<std::string> takeForwardedTexts();

    // Reads what the client has sent, without waiting for more, and runs
    // every line it completes; a line cut short waits in the connection's
    // own buffer, so a slow client holds up no other. False when the client
    // must be dropped (it left, a read failed, or it said "exit").
    bool serveClient(int fd);

    // The main thread: handlers hand engine work to it through the scheduler.
    // The console keeps the scheduler alive while it holds it.
    void setScheduler(Scheduler* scheduler);
    // False when there is no scheduler to run it.
    bool performInMainThread(std::function<void()> function);
    // Runs the function on the main thread and waits until it has run, for a
    // few seconds at most and only while the listener is not stopping. False
    // when it did not run in that time (it may still run later) or there is
    // no scheduler. For the listener thread: the main thread must be free to
    // run it.
    bool runInMainThreadAndWait(std::function<void()> function);
    // A handle that answers the client from the main thread.
    Reply replyTo(int fd) const;

    // How an upload's file name becomes the path to open; called on the main
    // thread. Without one, uploads are refused.
    using UploadPathResolver = std::function<std::string(const std::string& name)>;
    void setUploadPathResolver(const UploadPathResolver& resolver);

    // The identifier all simulated touches carry; the main-thread functions
    // of the touch commands hold the cell and read it when they run.
    std::shared_ptr<std::atomic<intptr_t>> getSimulatedTouchIdCell() const { return _touchId; }

    // Text utilities shared by the line reader and the commands. Sends never
    // block and never raise SIGPIPE: a client that does not read loses text.
    static const std::string& getPrompt();
    static ssize_t sendToClient(int fd, const char* bytes, size_t length);
    static void printToClient(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void writePrompt(int fd);
    static void listCommands(int fd, const std::map<std::string, Command>& commands, const std::string& heading);
    static std::vector<std::string> splitText(const std::string& text, char delimiter);
    static std::string& trimText(std::string& text);
    static bool isFloatText(const std::string& text);

private:
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // What one client has sent so far of its current line or upload.
    struct Connection;

    void addBuiltinCommands();
    void loop();
    void acceptClient();
    void dropClient(int fd);
    void closeAllClients();
    void flushForwarded();
    // Feeds received bytes through the client's line reader; false when the
    // client must be dropped.
    bool takeBytes(int fd, Connection& connection, const char* bytes, size_t count);
    // Looks up and runs one command line; false after "exit".
    bool runLine(int fd, const std::string& line);
    void beginUpload(int fd, Connection& connection);
    std::string resolveUploadPath(const std::string& name);

    int _listenfd = -1;
    int _wakefd = -1;
    std::vector<int> _clients;
    // Read state per client descriptor; the listener's own.
    std::map<int, std::unique_ptr<Connection>> _connections;
    // While accepting fails (descriptors ran out), the listening socket is
    // left out of the wait until this time.
    std::chrono::steady_clock::time_point _acceptPausedUntil;
    bool _acceptFailing = false;
    std::thread _thread;
    std::atomic<bool> _running{false};
    std::atomic<bool> _endThread{false};
    std::atomic<uint64_t> _passes{0};
    std::mutex _lifecycleMutex;

    mutable std::mutex _commandsMutex;
    std::map<std::string, Command> _commands;

    std::atomic<bool> _forwarding{false};
    std::mutex _forwardMutex;
    std::vector<std::string> _forwardQueue;

    std::shared_ptr<std::atomic<intptr_t>> _touchId;
    std::string _bindAddress;

    std::shared_ptr<Reply::Clients> _liveClients;
    // Set by "exit" for the client whose line is being handled.
    int _exitingClient = -1;

    std::mutex _schedulerMutex;
    Scheduler* _scheduler = nullptr;
    UploadPathResolver _uploadPathResolver;
};

} // namespace fw
