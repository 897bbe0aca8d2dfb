/*
 * Keeps a capped list of calls in one process-wide OutsideState whose mutex guards each access. A
 * call passed to record is stored first and then handed to the observer, if one is set. Readers
 * get copies, so later records do not disturb a list already returned.
 */
#include "plat/OutsideClients.h"

#include <mutex>
#include <utility>

namespace plat {

namespace {

struct OutsideState {
    std::mutex mutex;
    std::vector<OutsideCall> calls;
    OutsideClients::Observer observer;
    bool reviewAvailable = true;
};

OutsideState& outsideState()
{
    static auto* const s = new OutsideState(); // never destroyed: callable from exit handlers
    return *s;
}

} // namespace

void OutsideClients::record(OutsideClient client, std::string call, std::string name, Value values)
{
    OutsideCall entry{client, std::move(call), std::move(name), std::move(values)};
    // The observer is copied under the lock but runs after it is released. It may therefore call
    // calls() or setObserver() itself, which would deadlock on this mutex otherwise.
    Observer observer;
    {
        std::lock_guard<std::mutex> lock(outsideState().mutex);
        auto& calls = outsideState().calls;
        // The oldest goes first: with 200 kept, call 201 pushes out call 1.
        if (calls.size() >= kMaxRecords) {
            calls.erase(calls.begin());
        }
        calls.push_back(entry);
        observer = outsideState().observer;
    }
    if (observer) {
        observer(entry);
    }
}

std::vector<OutsideCall> OutsideClients::calls()
{
    std::lock_guard<std::mutex> lock(outsideState().mutex);
    return outsideState().calls;
}

std::vector<OutsideCall> OutsideClients::calls(OutsideClient client)
{
    std::vector<OutsideCall> out;
    // calls() returned a copy, so moving entries out leaves the record intact.
    for (OutsideCall& entry : calls()) {
        if (entry.client == client) {
            out.push_back(std::move(entry));
        }
    }
    return out;
}

void OutsideClients::setObserver(Observer observer)
{
    std::lock_guard<std::mutex> lock(outsideState().mutex);
    outsideState().observer = std::move(observer);
}

void OutsideClients::setReviewAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(outsideState().mutex);
    outsideState().reviewAvailable = available;
}

bool OutsideClients::reviewAvailable()
{
    std::lock_guard<std::mutex> lock(outsideState().mutex);
    return outsideState().reviewAvailable;
}

void OutsideClients::reset()
{
    std::lock_guard<std::mutex> lock(outsideState().mutex);
    outsideState().calls.clear();
    outsideState().observer = nullptr;
    outsideState().reviewAvailable = true;
}

} // namespace plat
