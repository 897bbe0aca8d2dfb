#include "base/Console.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <utility>

#include "base/Scheduler.h"
#include "base/base64.h"
#include "base/fwLog.h"

namespace fw {

// The connections that are open, each with the serial it got when accepted;
// replies from other threads send under the mutex, and the listener closes
// under it, so a reply never reaches a descriptor that was reused.
struct Console::Reply::Clients {
    std::mutex mutex;
    std::map<int, uint64_t> serials;
    uint64_t nextSerial = 1;
};

namespace {

constexpr int kPassMilliseconds = 16;
constexpr int kBacklog = 50;
constexpr size_t kMaxSendPiece = 512;
constexpr size_t kPrintBufferSize = 16386;
constexpr size_t kPrefixLength = 6;
constexpr size_t kMaxLineLength = 511;
constexpr size_t kMaxUploadNameLength = 511;
// What one read of a client takes at most.
constexpr size_t kReceiveSize = 4096;
// How long the listener leaves a listening socket alone after accepting from
// it failed (descriptors ran out): it would read as ready again at once.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// Texts waiting for the listener; more are dropped, so forwarding with no
// listener to drain the queue cannot eat the memory.
constexpr size_t kMaxForwardQueue = 8192;
// How long an upload waits for the main thread to name its target.
constexpr auto kMainThreadWait = std::chrono::seconds(5);

const std::string& promptText()
{
    static const std::string prompt = "> ";
    return prompt;
}

// Every console receives the engine log's lines (each decides by its own
// forwarding flag). The log may run on any thread, so the list is only read
// and changed under this mutex: a console being destroyed is never handed a line.
std::mutex s_consolesMutex;
std::vector<Console*> s_consoles;

void forwardToConsoles(const char* line)
{
    std::lock_guard<std::mutex> lock(s_consolesMutex);
    for (Console* console : s_consoles) {
        console->log(line);
    }
}

ssize_t sendPiece(int fd, const char* bytes, size_t length)
{
    return ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Formats into a stack buffer, cutting what does not fit, and hands the text
// to deliver(text, length); an encoding error delivers nothing.
template <typename Deliver>
void deliverFormatted(Deliver deliver, const char* format, va_list args)
{
    char buffer[kPrintBufferSize];
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (n >= 0) {
        deliver(buffer, std::min(static_cast<size_t>(n), sizeof(buffer) - 1));
    }
}

bool isRefusedNameByte(char c)
{
    static const char kRefused[] = ":/\\?%*<>\"|\r\n\t";
    return std::memchr(kRefused, c, sizeof(kRefused) - 1) != nullptr;
}

} // namespace

// ---------------------------------------------------------------- Command

Console::Command::Command(const std::string& name, const std::string& help) : _name(name), _help(help)
{
}

Console::Command::Command(const std::string& name, const std::string& help, const Callback& callback)
    : _name(name), _help(help), _callback(callback)
{
}

void Console::Command::execute(int fd, const std::string& args) const
{
    // A leading space means an empty first word: the key is the whole text.
    const size_t space = args.find(' ');
    const std::string key = (space != std::string::npos && space != 0) ? args.substr(0, space) : args;

    if (key == "help" || key == "-h") {
        printHelp(fd);
        return;
    }
    auto sub = _subCommands.find(key);
    if (sub != _subCommands.end()) {
        if (sub->second._callback) {
            sub->second._callback(fd, args);
        }
        return;
    }
    if (_callback) {
        _callback(fd, args);
    }
}

void Console::Command::printHelp(int fd) const
{
    if (!_help.empty()) {
        printToClient(fd, "%s\n", _help.c_str());
    }
    if (!_subCommands.empty()) {
        listCommands(fd, _subCommands, "");
    }
}

void Console::Command::addSubCommand(const Command& subCommand)
{
    _subCommands[subCommand._name] = subCommand;
}

Console::Command* Console::Command::getSubCommand(const std::string& name)
{
    auto it = _subCommands.find(name);
    return it == _subCommands.end() ? nullptr : &it->second;
}

void Console::Command::delSubCommand(const std::string& name)
{
    _subCommands.erase(name);
}

// ------------------------------------------------------------------ Reply

void Console::Reply::send(const std::string& text) const
{
    if (!_clients) {
        return;
    }
    std::lock_guard<std::mutex> lock(_clients->mutex);
    auto it = _clients->serials.find(_fd);
    if (it != _clients->serials.end() && it->second == _serial) {
        sendToClient(_fd, text.data(), text.size());
    }
}

void Console::Reply::print(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    deliverFormatted([this](const char* text, size_t length) { send(std::string(text, length)); }, format, args);
    va_end(args);
}

void Console::Reply::prompt() const
{
    if (!_clients) {
        return;
    }
    std::lock_guard<std::mutex> lock(_clients->mutex);
    auto it = _clients->serials.find(_fd);
    if (it != _clients->serials.end() && it->second == _serial) {
        writePrompt(_fd);
    }
}

// ---------------------------------------------------------------- Console

Console::Console()
    : _touchId(std::make_shared<std::atomic<intptr_t>>(0)), _liveClients(std::make_shared<Reply::Clients>())
{
    // Lets a logged line wake the listener at once instead of at its next pass.
    _wakefd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    addBuiltinCommands();
    std::lock_guard<std::mutex> lock(s_consolesMutex);
    s_consoles.push_back(this);
    setLogForwarder(&forwardToConsoles);
}

Console::~Console()
{
    stop();
    {
        std::lock_guard<std::mutex> lock(s_consolesMutex);
        s_consoles.erase(std::remove(s_consoles.begin(), s_consoles.end(), this), s_consoles.end());
        if (s_consoles.empty()) {
            setLogForwarder(nullptr);
        }
    }
    setScheduler(nullptr);
    if (_wakefd >= 0) {
        ::close(_wakefd);
    }
}

void Console::addBuiltinCommands()
{
    addCommand(Command("allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                       [](int fd, const std::string&) {
                           printToClient(fd, "%s\n",
                                         "allocator diagnostics not available. FW_ENABLE_ALLOCATOR_DIAGNOSTICS must "
                                         "be set to 1 in fwConfig");
                       }));
    addCommand(Command("config", "Print the Configuration object. Args: [-h | help | ]"));

    Command debugmsg("debugmsg",
                     "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                     [this](int fd, const std::string&) {
                         printToClient(fd, "Debug message is: %s\n", _forwarding ? "on" : "off");
                     });
    const Callback setForwardingFromArgs = [this](int, const std::string& args) { _forwarding = (args == "on"); };
    debugmsg.addSubCommand(Command("on", "enable debug logging", setForwardingFromArgs));
    debugmsg.addSubCommand(Command("off", "disable debug logging", setForwardingFromArgs));
    addCommand(debugmsg);

    // A command whose sub-commands only name what they do: the handlers sit in
    // the line reader.
    const auto addGroup = [this](const char* name, const char* help,
                                 std::initializer_list<std::pair<const char*, const char*>> subCommands) {
        Command group(name, help);
        for (const auto& sub : subCommands) {
            group.addSubCommand(Command(sub.first, sub.second));
        }
        addCommand(group);
    };
    addGroup("director", "director commands, type -h or [director help] to list supported directives",
             {{"pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption"},
              {"resume", "resume all scheduled timers"},
              {"stop", "Stops the animation. Nothing will be drawn."},
              {"start", "Restart the animation again, Call this function only if [director stop] was called earlier"},
              {"end", "exit this app."}});

    addCommand(Command("exit", "Close connection to the console. Args: [-h | help | ]",
                       [this](int fd, const std::string&) { _exitingClient = fd; }));

    addGroup("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
             {{"flush", "Purges the file searching cache."}});
    addGroup(
        "fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]",
        {{"on", "Display the FPS on the bottom-left corner."}, {"off", "Hide the FPS on the bottom-left corner."}});

    addCommand(Command("help", "Print this message. Args: [ ]", [this](int fd, const std::string&) {
        listCommands(fd, copyCommands(), "\nAvailable commands:\n");
    }));

    addGroup("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
             {{"2d", "sets a 2D projection (orthogonal projection)."},
              {"3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500."}});
    // The empty sub-command is found when the argument text is empty; never listed.
    addGroup("resolution",
             "Change or print the window resolution. Args: [-h | help | width height "
             "resolution_policy | ]",
             {{"", ""}});

    addCommand(Command("scenegraph", "Print the scene graph"));

    addGroup("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
             {{"flush", "Purges the dictionary of loaded textures."}});
    addGroup("touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
             {{"tap", "touch tap x y: simulate touch tap at (x,y)."},
              {"swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2)."}});

    // The line reader hands "upload" lines to the transfer itself; this entry
    // serves the help listing.
    addCommand(Command("upload", "upload file. Args: [filename base64_encoded_data]"));
    addCommand(Command("version", "print version string "));
}

// ------------------------------------------------------------- listening

void Console::setBindAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(_lifecycleMutex);
    _bindAddress = address;
}

bool Console::listenOnTCP(int port)
{
    char service[30];
    std::snprintf(service, sizeof(service), "%d", port);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* candidates = nullptr;
    const int resolved = getaddrinfo(nullptr, service, &hints, &candidates);
    if (resolved != 0) {
        std::fprintf(stderr, "net_listen error for %s: %s", service, gai_strerror(resolved));
        return false;
    }

    std::string bindAddress;
    {
        std::lock_guard<std::mutex> lock(_lifecycleMutex);
        bindAddress = _bindAddress;
    }

    int listenfd = -1;
    const addrinfo* bound = nullptr;
    for (addrinfo* c = candidates; c != nullptr; c = c->ai_next) {
        // The console is a remote control of the game: unless an address was
        // asked for, only this machine may reach it. An address that does not
        // parse for the candidate's family rules the candidate out.
        if (c->ai_family == AF_INET) {
            auto* address = reinterpret_cast<sockaddr_in*>(c->ai_addr);
            if (bindAddress.empty()) {
                address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            } else if (inet_pton(AF_INET, bindAddress.c_str(), &address->sin_addr) != 1) {
                errno = EINVAL;
                continue;
            }
        } else if (c->ai_family == AF_INET6) {
            auto* address = reinterpret_cast<sockaddr_in6*>(c->ai_addr);
            if (bindAddress.empty()) {
                address->sin6_addr = in6addr_loopback;
            } else if (inet_pton(AF_INET6, bindAddress.c_str(), &address->sin6_addr) != 1) {
                errno = EINVAL;
                continue;
            }
        } else {
            continue;
        }

        listenfd = ::socket(c->ai_family, c->ai_socktype | SOCK_CLOEXEC, c->ai_protocol);
        if (listenfd < 0) {
            continue;
        }
        const int on = 1;
        setsockopt(listenfd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (::bind(listenfd, c->ai_addr, c->ai_addrlen) == 0) {
            bound = c;
            break;
        }
        ::close(listenfd);
        listenfd = -1;
    }

    if (listenfd < 0) {
        std::perror("net_listen:");
        freeaddrinfo(candidates);
        return false;
    }
    if (::listen(listenfd, kBacklog) != 0) {
        std::perror("net_listen:");
        ::close(listenfd);
        freeaddrinfo(candidates);
        return false;
    }

    // The port actually bound, which differs from the one asked for when
    // that was 0 (any free port).
    sockaddr_storage local{};
    socklen_t localLength = sizeof(local);
    const bool named = getsockname(listenfd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0;
    const sockaddr* boundAddress = named ? reinterpret_cast<sockaddr*>(&local) : bound->ai_addr;
    const auto logListening = [](int family, const void* host, in_port_t port) {
        char text[INET6_ADDRSTRLEN];
        if (inet_ntop(family, host, text, sizeof(text)) != nullptr) {
            fw::log("Console: listening on  %s : %d", text, ntohs(port));
        } else {
            std::perror("inet_ntop");
        }
    };
    if (bound->ai_family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(boundAddress);
        logListening(AF_INET, &address->sin_addr, address->sin_port);
    } else if (bound->ai_family == AF_INET6) {
        const auto* address = reinterpret_cast<const sockaddr_in6*>(boundAddress);
        logListening(AF_INET6, &address->sin6_addr, address->sin6_port);
    }
    freeaddrinfo(candidates);

    if (!listenOnFileDescriptor(listenfd)) {
        // Refused because a listener already runs: nothing will use this one.
        ::close(listenfd);
        return false;
    }
    return true;
}

bool Console::listenOnFileDescriptor(int fd)
{
    std::lock_guard<std::mutex> lock(_lifecycleMutex);
    if (_running) {
        fw::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    if (_thread.joinable()) {
        _thread.join();
    }
    _listenfd = fd;
    _endThread = false;
    _passes = 0;
    _acceptFailing = false;
    // Set here rather than by the thread, so a stop that comes before the
    // thread's first instruction still sees a listener to end.
    _running = true;
    try {
        _thread = std::thread(&Console::loop, this);
    } catch (const std::exception&) {
        _running = false;
        _listenfd = -1;
        return false;
    }
    return true;
}

void Console::stop()
{
    std::thread listener;
    {
        std::lock_guard<std::mutex> lock(_lifecycleMutex);
        if (!_thread.joinable()) {
            return;
        }
        _endThread = true;
        if (_thread.get_id() == std::this_thread::get_id()) {
            // A handler asked: the loop ends after this line; the next listen
            // or the destructor joins it.
            return;
        }
        listener = std::move(_thread);
    }
    if (_wakefd >= 0) {
        const uint64_t one = 1;
        ssize_t ignored = ::write(_wakefd, &one, sizeof(one));
        (void)ignored;
    }
    // Joined outside the lock: a handler running now may still call into
    // the console.
    listener.join();
}

// -------------------------------------------------------------- the loop

void Console::loop()
{
    std::vector<pollfd> watched;
    std::vector<int> dropped;
    while (!_endThread) {
        ++_passes;
        // poll has no descriptor-number limit, unlike a select set.
        watched.clear();
        // A negative descriptor is not watched: accepting rests for a while.
        const bool acceptRests = _acceptFailing && std::chrono::steady_clock::now() < _acceptPausedUntil;
        watched.push_back(pollfd{acceptRests ? -1 : _listenfd, POLLIN, 0});
        watched.push_back(pollfd{_wakefd, POLLIN, 0});
        for (int client : _clients) {
            watched.push_back(pollfd{client, POLLIN, 0});
        }

        const int ready = ::poll(watched.data(), watched.size(), kPassMilliseconds);
        if (ready < 0) {
            if (errno != EINTR) {
                log("Abnormal error in select()\n");
                // Whatever failed will fail again at once: keep to the pace of a pass.
                std::this_thread::sleep_for(std::chrono::milliseconds(kPassMilliseconds));
            }
            continue;
        }
        if (ready > 0) {
            if (watched[0].revents & (POLLNVAL | POLLERR | POLLHUP)) {
                // Nothing left to listen on: the descriptor is not a listening
                // socket, or it was closed under us.
                break;
            }
            if (watched[0].revents & POLLIN) {
                acceptClient();
            }
            if (watched[1].revents & POLLIN) {
                uint64_t wakes = 0;
                ssize_t ignored = ::read(_wakefd, &wakes, sizeof(wakes));
                (void)ignored;
            }
            dropped.clear();
            for (size_t i = 2; i < watched.size(); ++i) {
                const short events = watched[i].revents;
                if (events == 0) {
                    continue;
                }
                // A client that closed its end reads as ready with nothing to
                // read: the read then sees the end of the stream and drops it.
                if ((events & POLLNVAL) || !serveClient(watched[i].fd)) {
                    dropped.push_back(watched[i].fd);
                }
                if (_endThread) {
                    break;
                }
            }
            for (int fd : dropped) {
                dropClient(fd);
            }
        }
        flushForwarded();
    }

    closeAllClients();
    ::close(_listenfd);
    _listenfd = -1;
    _running = false;
}

void Console::acceptClient()
{
    const int fd = ::accept4(_listenfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A client that gave up before it was accepted is nothing to wait for.
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED) {
            return;
        }
        // Anything else (no descriptors left, above all) leaves the socket
        // ready and failing: rest instead of spinning on it.
        if (!_acceptFailing) {
            fw::log("Console: cannot accept a client (%s); trying again every %d ms", std::strerror(error),
                    static_cast<int>(kAcceptPause.count()));
        }
        _acceptFailing = true;
        _acceptPausedUntil = std::chrono::steady_clock::now() + kAcceptPause;
        return;
    }
    _acceptFailing = false;
    _clients.push_back(fd);
    {
        std::lock_guard<std::mutex> lock(_liveClients->mutex);
        _liveClients->serials[fd] = _liveClients->nextSerial++;
    }
    writePrompt(fd);
}

void Console::dropClient(int fd)
{
    auto it = std::find(_clients.begin(), _clients.end(), fd);
    if (it == _clients.end()) {
        return;
    }
    _clients.erase(it);
    _connections.erase(fd);
    std::lock_guard<std::mutex> lock(_liveClients->mutex);
    _liveClients->serials.erase(fd);
    ::close(fd);
}

void Console::closeAllClients()
{
    std::lock_guard<std::mutex> lock(_liveClients->mutex);
    for (int fd : _clients) {
        _liveClients->serials.erase(fd);
        ::close(fd);
    }
    _clients.clear();
    _connections.clear();
}

void Console::flushForwarded()
{
    std::vector<std::string> texts;
    {
        // Never wait for a logger: its lines go out on a later pass.
        std::unique_lock<std::mutex> lock(_forwardMutex, std::try_to_lock);
        if (!lock.owns_lock() || _forwardQueue.empty()) {
            return;
        }
        texts.swap(_forwardQueue);
    }
    for (const std::string& text : texts) {
        for (int client : _clients) {
            sendToClient(client, text.data(), text.size());
        }
    }
}

// ----------------------------------------------------------- line reading

struct Console::Connection {
    enum class Stage {
        Line,        // a command line
        UploadSpace, // the byte after "upload"
        UploadName,  // the file name, up to a space
        UploadData,  // groups of four Base64 characters, up to a line feed
    };
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    Stage stage = Stage::Line;
    std::string line;
    std::string name;
    std::string group;
    std::unique_ptr<FILE, FileCloser> file;
};

bool Console::serveClient(int fd)
{
    std::unique_ptr<Connection>& slot = _connections[fd];
    if (!slot) {
        slot = std::make_unique<Connection>();
    }
    Connection& connection = *slot;
    char bytes[kReceiveSize];
    for (;;) {
        const ssize_t n = ::recv(fd, bytes, sizeof(bytes), MSG_DONTWAIT);
        if (n > 0) {
            // One read per turn: the other clients are served before more.
            return takeBytes(fd, connection, bytes, static_cast<size_t>(n));
        }
        if (n == 0) {
            // The client left; an unfinished line is not run.
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return true;
        }
        if (connection.stage == Connection::Stage::Line && connection.line.size() > kPrefixLength) {
            writePrompt(fd);
            printToClient(fd, "%s", "Unknown error!\n");
        }
        return false;
    }
}

bool Console::takeBytes(int fd, Connection& connection, const char* bytes, size_t count)
{
    using Stage = Connection::Stage;
    for (size_t i = 0; i < count && !_endThread; ++i) {
        const char c = bytes[i];
        switch (connection.stage) {
        case Stage::Line: {
            std::string& line = connection.line;
            line += c;
            if (c == '\n') {
                // Within the first six bytes the line feed is dropped; after
                // them it stays part of the line (and is trimmed away).
                if (line.size() <= kPrefixLength) {
                    line.pop_back();
                }
                const std::string complete = std::move(line);
                line.clear();
                if (!runLine(fd, complete)) {
                    return false;
                }
            } else if (line.size() == kPrefixLength && line == "upload") {
                line.clear();
                connection.stage = Stage::UploadSpace;
            } else if (line.size() == kMaxLineLength) {
                // Cut here; the rest is read as a line of its own.
                const std::string complete = std::move(line);
                line.clear();
                if (!runLine(fd, complete)) {
                    return false;
                }
            }
            break;
        }
        case Stage::UploadSpace:
            if (c == ' ') {
                connection.name.clear();
                connection.stage = Stage::UploadName;
            } else {
                printToClient(fd, "%s", "upload: invalid args! Type 'help' for options\n");
                writePrompt(fd);
                connection.stage = Stage::Line;
            }
            break;
        case Stage::UploadName:
            if (isRefusedNameByte(c)) {
                printToClient(fd, "%s", "upload: invalid file name!\n");
                writePrompt(fd);
                connection.stage = Stage::Line;
            } else if (c == ' ') {
                beginUpload(fd, connection);
            } else {
                connection.name += c;
                if (connection.name.size() == kMaxUploadNameLength) {
                    beginUpload(fd, connection);
                }
            }
            break;
        case Stage::UploadData:
            if (c == '\n') {
                // A group cut short ends the data and is not written.
                connection.file.reset();
                connection.stage = Stage::Line;
                writePrompt(fd);
            } else {
                connection.group += c;
                if (connection.group.size() == 4) {
                    unsigned char* decoded = nullptr;
                    const int length =
                        base64Decode(reinterpret_cast<const unsigned char*>(connection.group.data()), 4, &decoded);
                    if (decoded != nullptr && length > 0) {
                        std::fwrite(decoded, 1, static_cast<size_t>(length), connection.file.get());
                    }
                    std::free(decoded);
                    connection.group.clear();
                }
            }
            break;
        }
    }
    return true;
}

void Console::beginUpload(int fd, Connection& connection)
{
    const std::string path = resolveUploadPath(connection.name);
    connection.name.clear();
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        printToClient(fd, "%s", "can't create file!\n");
        writePrompt(fd);
        connection.stage = Connection::Stage::Line;
        return;
    }
    connection.file.reset(file);
    connection.group.clear();
    connection.stage = Connection::Stage::UploadData;
}

bool Console::runLine(int fd, const std::string& line)
{
    std::vector<std::string> words = splitText(line, ' ');
    if (words.empty()) {
        printToClient(fd, "%s", "Unknown command. Type 'help' for options\n");
        writePrompt(fd);
        return true;
    }

    trimText(words[0]);
    Command command;
    bool found = false;
    {
        // The command runs on a copy: a handler may change the table.
        std::lock_guard<std::mutex> lock(_commandsMutex);
        auto it = _commands.find(words[0]);
        if (it != _commands.end()) {
            command = it->second;
            found = true;
        }
    }

    if (found) {
        std::string args;
        for (size_t i = 1; i < words.size(); ++i) {
            if (i > 1) {
                args += ' ';
            }
            args += trimText(words[i]);
        }
        _exitingClient = -1;
        command.execute(fd, args);
        if (_exitingClient == fd) {
            // "exit": the loop closes the connection; nothing more goes out.
            _exitingClient = -1;
            return false;
        }
    } else {
        printToClient(fd, "%s", "Unknown command. Type 'help' for options\n");
    }
    writePrompt(fd);
    return true;
}

// ---------------------------------------------------------------- upload

std::string Console::resolveUploadPath(const std::string& name)
{
    UploadPathResolver resolver;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        resolver = _uploadPathResolver;
    }
    if (!resolver) {
        return std::string();
    }

    // The resolver reads engine state, so it runs on the main thread. The
    // path outlives a wait that gives up.
    auto path = std::make_shared<std::string>();
    if (!runInMainThreadAndWait([path, resolver, name] { *path = resolver(name); })) {
        return std::string();
    }
    return *path;
}

void Console::setUploadPathResolver(const UploadPathResolver& resolver)
{
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    _uploadPathResolver = resolver;
}

// ------------------------------------------------------------ main thread

void Console::setScheduler(Scheduler* scheduler)
{
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (scheduler == _scheduler) {
        return;
    }
    if (scheduler) {
        scheduler->retain();
    }
    if (_scheduler) {
        _scheduler->release();
    }
    _scheduler = scheduler;
}

bool Console::performInMainThread(std::function<void()> function)
{
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (!_scheduler || !function) {
        return false;
    }
    _scheduler->performFunctionInEngineThread(std::move(function));
    return true;
}

bool Console::runInMainThreadAndWait(std::function<void()> function)
{
    // Shared with the queued call, which may run after a wait gave up.
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto pending = std::make_shared<Pending>();
    const bool queued = performInMainThread([pending, function = std::move(function)] {
        if (function) {
            function();
        }
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->finished = true;
        pending->done.notify_all();
    });
    if (!queued) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kMainThreadWait;
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->finished && !_endThread && std::chrono::steady_clock::now() < deadline) {
        pending->done.wait_for(lock, std::chrono::milliseconds(kPassMilliseconds));
    }
    return pending->finished;
}

Console::Reply Console::replyTo(int fd) const
{
    std::lock_guard<std::mutex> lock(_liveClients->mutex);
    auto it = _liveClients->serials.find(fd);
    return Reply(_liveClients, fd, it == _liveClients->serials.end() ? 0 : it->second);
}

// -------------------------------------------------------------- commands

void Console::addCommand(const Command& command)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    _commands[command.getName()] = command;
}

void Console::addSubCommand(const std::string& commandName, const Command& subCommand)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(commandName);
    if (it != _commands.end()) {
        it->second.addSubCommand(subCommand);
    }
}

void Console::addSubCommand(Command& command, const Command& subCommand)
{
    // The record may be one of the table's own.
    std::lock_guard<std::mutex> lock(_commandsMutex);
    command.addSubCommand(subCommand);
}

Console::Command* Console::getCommand(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(name);
    return it == _commands.end() ? nullptr : &it->second;
}

Console::Command* Console::getSubCommand(const std::string& commandName, const std::string& subCommandName)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(commandName);
    return it == _commands.end() ? nullptr : it->second.getSubCommand(subCommandName);
}

void Console::delCommand(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    _commands.erase(name);
}

void Console::delSubCommand(const std::string& commandName, const std::string& subCommandName)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(commandName);
    if (it != _commands.end()) {
        it->second.delSubCommand(subCommandName);
    }
}

std::map<std::string, Console::Command> Console::copyCommands() const
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    return _commands;
}

// ------------------------------------------------------------ forwarding

void Console::log(const char* text)
{
    if (!_forwarding || !text) {
        return;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(_forwardMutex);
        if (_forwardQueue.size() < kMaxForwardQueue) {
            wake = _forwardQueue.empty();
            _forwardQueue.emplace_back(text);
        }
    }
    if (wake && _wakefd >= 0) {
        const uint64_t one = 1;
        ssize_t ignored = ::write(_wakefd, &one, sizeof(one));
        (void)ignored;
    }
}

std::vector<std::string> Console::takeForwardedTexts()
{
    std::lock_guard<std::mutex> lock(_forwardMutex);
    std::vector<std::string> out;
    out.swap(_forwardQueue);
    return out;
}

// ------------------------------------------------------- text utilities

const std::string& Console::getPrompt()
{
    return promptText();
}

ssize_t Console::sendToClient(int fd, const char* bytes, size_t length)
{
    const std::string& prompt = promptText();
    if (length == prompt.size() && std::memcmp(bytes, prompt.data(), length) == 0) {
        std::fprintf(stderr, "bad parameter error: a buffer is the prompt string.\n");
        return 0;
    }
    ssize_t total = 0;
    for (size_t offset = 0; offset < length; offset += kMaxSendPiece) {
        // Each piece is offered once; a short or failed send is not retried.
        total += sendPiece(fd, bytes + offset, std::min(kMaxSendPiece, length - offset));
    }
    return total;
}

void Console::printToClient(int fd, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    deliverFormatted([fd](const char* text, size_t length) { sendToClient(fd, text, length); }, format, args);
    va_end(args);
}

void Console::writePrompt(int fd)
{
    const std::string& prompt = promptText();
    sendPiece(fd, prompt.data(), prompt.size());
}

void Console::listCommands(int fd, const std::map<std::string, Command>& commands, const std::string& heading)
{
    if (!heading.empty()) {
        sendToClient(fd, heading.data(), heading.size());
    }
    for (const auto& entry : commands) {
        const Command& command = entry.second;
        if (command.getHelp().empty()) {
            continue;
        }
        printToClient(fd, "\t%s", command.getName().c_str());
        const int tabs = 3 - static_cast<int>(command.getName().size() / 8);
        for (int i = 0; i < tabs; ++i) {
            printToClient(fd, "%s", "\t");
        }
        printToClient(fd, "%s\n", command.getHelp().c_str());
    }
}

std::vector<std::string> Console::splitText(const std::string& text, char delimiter)
{
    std::vector<std::string> words;
    std::stringstream stream(text);
    std::string word;
    while (std::getline(stream, word, delimiter)) {
        words.push_back(word);
    }
    return words;
}

std::string& Console::trimText(std::string& text)
{
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    text.erase(last, text.end());
    auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    text.erase(text.begin(), first);
    return text;
}

bool Console::isFloatText(const std::string& text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size();
}

} // namespace fw
