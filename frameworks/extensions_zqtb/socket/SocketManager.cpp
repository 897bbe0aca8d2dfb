/*
 * Runs one game-server connection on background threads. init or reconnect starts a connect
 * thread, which tears down the former connection, connects, and on success starts three more: one
 * sends queued messages as frames, one queues heartbeats, one cuts received bytes into frames and
 * reports them to the listener. The listener puts its events into the receive queue held here.
 * Stopping goes through _stopRequested and the wake-ups, and the receive thread joins the other
 * two. The socket is deleted only after the threads using it have ended.
 */
#include "SocketManager.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <new>
#include <system_error>
#include <utility>

#include "ODSocket.h"
#include "SocketFrameBuffer.h"
#include "SocketListener.h"
#include "base/AsyncTaskPool.h"

namespace {

std::atomic<int> s_liveCount{0};

constexpr size_t kReadSize = 1024;

// Written byte by byte, so the host's byte order does not matter: 298 becomes 2A 01 00 00.
void putLittleEndian(char* out, uint32_t value)
{
    out[0] = static_cast<char>(value & 0xFFu);
    out[1] = static_cast<char>(value >> 8 & 0xFFu);
    out[2] = static_cast<char>(value >> 16 & 0xFFu);
    out[3] = static_cast<char>(value >> 24 & 0xFFu);
}

// The family of the first address name resolves to, and that address as
// text; false when it does not resolve.
bool resolve(const std::string& name, int& family, std::string* text)
{
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return false;
    }
    family = found->ai_family;
    bool ok = true;
    if (text) {
        char buffer[INET6_ADDRSTRLEN] = {};
        const char* written = nullptr;
        if (family == AF_INET6) {
            written = inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr, buffer,
                                sizeof buffer);
        } else if (family == AF_INET) {
            written = inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, buffer,
                                INET_ADDRSTRLEN);
        }
        // A family other than IPv4 and IPv6 leaves `written` null and fails, but only when the
        // text is wanted.
        ok = written != nullptr;
        if (ok) {
            *text = written;
        }
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace

SocketManager* SocketManager::create()
{
    return new (std::nothrow) SocketManager();
}

int SocketManager::liveCount()
{
    return s_liveCount.load();
}

SocketManager::SocketManager() : _listener(new SocketListener())
{
    _listener->setManager(this);
    ++s_liveCount;
}

SocketManager::~SocketManager()
{
    // After destroy the listener is already null. The steps below then find no thread and no
    // socket, so closeConnection returns before it would use the listener.
    if (_listener) {
        _listener->setManager(nullptr);
    }
    // Comes before stopThreads, because the connect thread is the one that starts the others.
    joinConnectThread();
    stopThreads();
    closeConnection(true);
    if (_listener) {
        _listener->release();
        _listener = nullptr;
    }
    --s_liveCount;
}

bool SocketManager::init(const std::string& ip, uint16_t port, const std::string& host)
{
    // Refused without an event while destroyed, connected or connecting.
    if (_destroyed.load() || !_closed.load() || _connecting.load()) {
        return false;
    }
    int family = 0;
    std::string address;
    if (!ip.empty()) {
        // Only the family is taken from the lookup; the text itself goes on to connectTo, which
        // needs it in numeric form.
        if (!resolve(ip, family, nullptr)) {
            _listener->onError(kResolveFailed);
            return false;
        }
        address = ip;
    } else if (!resolve(host, family, &address)) {
        _listener->onError(kResolveFailed);
        return false;
    }
    // A finished thread stays joinable, and assigning a new one over it would end the program. The
    // join also makes sure no connect thread is reading the fields set next.
    joinConnectThread();
    _family = family;
    _address = address;
    _port = port;
    if (!startConnect()) {
        _listener->onError(kConnectFailed);
        return false;
    }
    return true;
}

bool SocketManager::reconnect()
{
    if (_destroyed.load() || _connecting.load()) {
        return false;
    }
    // Uses the family, address and port of the last init. An open connection is no obstacle, since
    // connectRun takes it down first.
    joinConnectThread();
    _reconnecting.store(true);
    if (!startConnect()) {
        _listener->onReconnectError(kReconnectFailed);
        return false;
    }
    return true;
}

bool SocketManager::startConnect()
{
    // Set before the thread exists, so that another init or reconnect is refused from now on;
    // connectRun clears it as its last step.
    _connecting.store(true);
    try {
        _connectThread = std::thread(&SocketManager::connectRun, this);
    } catch (const std::system_error&) {
        _connecting.store(false);
        return false;
    }
    return true;
}

void SocketManager::joinConnectThread()
{
    if (_connectThread.joinable()) {
        _connectThread.join();
    }
}

void SocketManager::connectRun()
{
    // The old threads hold the old socket's pointer, so they must be gone before it is deleted.
    // The close is silent and leaves _closed alone.
    stopThreads();
    closeConnection(false);

    auto* socket = new (std::nothrow) ODSocket();
    // Passing _destroyed as the cancel flag lets destroy end a connect that is still waiting.
    const bool connected =
        socket && socket->openSocket(_family, SOCK_STREAM, 0) && socket->connectTo(_address, _port, &_destroyed);
    {
        std::lock_guard<std::mutex> lock(_socketLock);
        // Stored even after a failure, so that closeConnection below finds and deletes it.
        _socket = socket;
    }
    if (connected) {
        // Cleared before the threads start, since closeConnection reports a close only while it is
        // false. The open event is also queued ahead of them, so it comes before any received
        // data.
        _closed.store(false);
        if (_reconnecting.exchange(false)) {
            _listener->onReconnectOpen();
        } else {
            _listener->onOpen();
        }
        startThreads();
    } else {
        // Closing empties the queues: the error goes in after it.
        closeConnection(true);
        if (_reconnecting.load()) {
            _listener->onReconnectError(kReconnectFailed);
        } else {
            _listener->onError(kConnectFailed);
        }
    }
    _connecting.store(false);
}

void SocketManager::startThreads()
{
    if (_threadsStarted) {
        return;
    }
    _stopRequested.store(false);
    // The receive thread starts last: it is the one that waits for the
    // other two when the peer goes away.
    try {
        _sendThread = std::thread(&SocketManager::sendRun, this);
        _heartbeatThread = std::thread(&SocketManager::heartbeatRun, this);
        _receiveThread = std::thread(&SocketManager::receiveRun, this);
    } catch (const std::system_error&) {
        // Only the send and heartbeat threads can be running here, the receive thread being the
        // last to start. They are joined in its place, and the close then reports the error
        // followed by the close event.
        _stopRequested.store(true);
        wakeThreads();
        for (std::thread* thread : {&_sendThread, &_heartbeatThread}) {
            if (thread->joinable()) {
                thread->join();
            }
        }
        closeConnection(true, kConnectFailed);
        return;
    }
    _threadsStarted = true;
}

void SocketManager::wakeThreads()
{
    {
        // The empty lock is needed: a waiter that has just tested the stop flag but does not sleep
        // yet holds this mutex. Passing through it puts the notification after the waiter has gone
        // to sleep, where it cannot be missed.
        std::lock_guard<std::mutex> lock(_sendQueueLock);
    }
    _sendWake.notify_all();
    {
        std::lock_guard<std::mutex> lock(_heartbeatLock);
    }
    _heartbeatWake.notify_all();
}

// Also needed when the receive thread has ended by itself: _threadsStarted is still set then, and
// the join returns at once and makes the thread object usable again. Must not be called from the
// receive thread, which it joins.
void SocketManager::stopThreads()
{
    if (!_threadsStarted) {
        return;
    }
    _stopRequested.store(true);
    {
        // Ends a read that is blocked; the descriptor stays open until the
        // threads are gone.
        std::lock_guard<std::mutex> lock(_socketLock);
        if (_socket) {
            _socket->shutDown();
        }
    }
    wakeThreads();
    // The receive thread waits for the send and heartbeat threads.
    _receiveThread.join();
    _threadsStarted = false;
    _stopRequested.store(false);
}

// The queues are emptied first, so the events queued below survive. With `notify`, an error goes
// in ahead of the close event, and the close event is left out when the connection was already
// closed: a failed first connect reports no close, while a failed reconnect over an open
// connection does. Without a socket nothing is reported.
void SocketManager::closeConnection(bool notify, int error)
{
    clearQueues();
    // Taken after clearQueues has let go of the queue locks. The listener calls below lock the
    // receive queue while this one is held, so no code may take _socketLock while holding that
    // queue's lock.
    std::lock_guard<std::mutex> lock(_socketLock);
    if (!_socket) {
        return;
    }
    if (notify) {
        if (error != 0) {
            _listener->onError(error);
        }
        if (!_closed.load()) {
            _listener->onClose();
        }
        _closed.store(true);
    }
    _socket->closeSocket();
    delete _socket;
    _socket = nullptr;
}

void SocketManager::clearQueues()
{
    std::lock_guard<std::mutex> sendLock(_sendQueueLock);
    std::lock_guard<std::mutex> receiveLock(_receiveQueueLock);
    _receiveQueue.clear();
    _sendQueue.clear();
}

void SocketManager::addMessageToSendQueue(std::string data)
{
    // The code is chosen before the text is moved, as braces evaluate from left to right. Empty
    // data is how a heartbeat is asked for.
    SocketMessage entry{data.empty() ? 101 : 5, std::move(data)};
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(_sendQueueLock);
        wasEmpty = _sendQueue.empty();
        _sendQueue.push_back(std::move(entry));
    }
    // Waking is needed only for the first entry: the one send thread keeps taking entries without
    // sleeping until the queue is empty.
    if (wasEmpty) {
        _sendWake.notify_one();
    }
}

void SocketManager::addIdMessageToSendQueue(const std::string& id, const std::string& data)
{
    unsigned int value = 0;
    // Text that does not start with a number gives id 0. The four id bytes make the payload
    // non-empty, so it is never taken for a heartbeat, even without data.
    if (std::sscanf(id.c_str(), "%u", &value) != 1) {
        value = 0;
    }
    std::string payload(4, '\0');
    putLittleEndian(&payload[0], value);
    payload += data;
    addMessageToSendQueue(std::move(payload));
}

void SocketManager::addMessageToReceiveQueue(SocketMessage message)
{
    std::lock_guard<std::mutex> lock(_receiveQueueLock);
    _receiveQueue.push_back(std::move(message));
}

SocketMessage SocketManager::getAndRemoveMessageFromReceiveQueue()
{
    std::lock_guard<std::mutex> lock(_receiveQueueLock);
    if (_receiveQueue.empty()) {
        // The empty text tells the listener that there was nothing to take.
        return SocketMessage{};
    }
    SocketMessage oldest = std::move(_receiveQueue.front());
    _receiveQueue.pop_front();
    return oldest;
}

void SocketManager::destroy()
{
    // Only the first call acts. The exchange also sets the flag that a waiting connect watches.
    if (_destroyed.exchange(true)) {
        return;
    }
    _listener->setManager(nullptr);
    // Joining may block, so it is left to the pool. The last lambda ends the threads and closes
    // the socket without events; the first one deletes this object and must come after it. Callers
    // may not use the manager once destroy has been called.
    fw::AsyncTaskPool::getInstance()->enqueue(
        fw::AsyncTaskPool::TaskQueue::BACKGROUND,
        [this](void*) {
            _listener->release();
            _listener = nullptr;
            delete this;
        },
        nullptr,
        [this] {
            joinConnectThread();
            stopThreads();
            closeConnection(false);
        });
}

void SocketManager::sendRun()
{
    // Read without the lock: the pointer is stored before this thread starts, and the socket is
    // deleted only after it has been joined.
    ODSocket* socket = _socket;
    std::string frame;
    for (;;) {
        SocketMessage entry;
        {
            std::unique_lock<std::mutex> lock(_sendQueueLock);
            _sendWake.wait(lock, [this] { return _stopRequested.load() || !_sendQueue.empty(); });
            // A stop goes before pending messages; what is still queued is not sent.
            if (_stopRequested.load()) {
                return;
            }
            entry = std::move(_sendQueue.front());
            _sendQueue.pop_front();
        }
        const bool heartbeat = entry.code == 101 || entry.text.empty();
        const size_t length = heartbeat ? 0 : entry.text.size();
        frame.resize(4 + length);
        // The text "abc" goes out as 03 00 00 00 61 62 63, a heartbeat as four zero bytes.
        putLittleEndian(&frame[0], static_cast<uint32_t>(length));
        if (!heartbeat) {
            frame.replace(4, length, entry.text);
        }
        // A failed write is found by the receive thread as a closed peer.
        socket->sendAll(frame.data(), frame.size());
    }
}

void SocketManager::heartbeatRun()
{
    // Waits on a condition rather than sleeping, so a stop ends the tick at once; false means
    // stop. The tick length is loaded anew each time, so a change counts from the next tick.
    auto sleepTick = [this] {
        std::unique_lock<std::mutex> lock(_heartbeatLock);
        return !_heartbeatWake.wait_for(lock, std::chrono::milliseconds(_heartbeatTick.load()),
                                        [this] { return _stopRequested.load(); });
    };
    if (!sleepTick()) {
        return;
    }
    HeartbeatCounter counter;
    for (;;) {
        if (counter.afterSleep()) {
            addMessageToSendQueue(std::string());
        }
        if (!sleepTick()) {
            return;
        }
    }
}

void SocketManager::receiveRun()
{
    ODSocket* socket = _socket;
    SocketFrameBuffer ring;
    char chunk[kReadSize] = {};
    std::string payload;
    int error = 0;
    while (!_stopRequested.load() && error == 0) {
        const ssize_t received = socket->receiveSome(chunk, sizeof chunk);
        if (received <= 0 || _stopRequested.load()) {
            break;
        }
        // Loaded for every read, so a change applies to the frames cut out after the next one.
        ring.setUnzip(_unzip.load());
        size_t offset = 0;
        while (offset < static_cast<size_t>(received) && error == 0) {
            // Takes only what fits, and the inner loop then cuts out every whole frame to make
            // room. An incomplete frame holds at most 819199 bytes, one less than the ring, so
            // each round takes at least one byte and the loop moves on.
            offset += ring.append(chunk + offset, static_cast<size_t>(received) - offset);
            for (bool more = true; more && error == 0;) {
                switch (ring.extract(payload)) {
                case SocketFrameBuffer::Result::None:
                    more = false;
                    break;
                case SocketFrameBuffer::Result::Heartbeat:
                    _listener->onReceiveHeartBeat();
                    break;
                case SocketFrameBuffer::Result::Data:
                    _listener->onReceiveNewData(std::move(payload));
                    // Gives the moved-from string a known state before it is filled again.
                    payload = std::string();
                    break;
                case SocketFrameBuffer::Result::BadLength:
                    error = kBadFrame;
                    break;
                case SocketFrameBuffer::Result::TooLarge:
                    error = kFrameTooLarge;
                    break;
                }
            }
        }
    }
    // The peer went away or broke the stream, unless someone else asked
    // the threads to stop: then that one closes the connection.
    const bool closer = !_stopRequested.exchange(true);
    wakeThreads();
    // Both joins must come before closeConnection, which deletes the socket the send thread uses.
    _heartbeatThread.join();
    _sendThread.join();
    if (closer) {
        closeConnection(true, error);
    }
}
