// What remains of the old notification centre: observers registered under a
// notification name with a script handler, and the lookup of that handler,
// which the script host uses to deliver a notification to scripts.
#pragma once

#include <string>

#include "base/Ref.h"

namespace fw {

class __Array;

class NotificationObserver : public Ref {
public:
    // `handler` is a script function reference; 0 stands for none.
    NotificationObserver(const std::string& name, int handler) : _name(name), _handler(handler) {}

    static NotificationObserver* create(const std::string& name, int handler);

    const std::string& getName() const { return _name; }
    int getHandler() const { return _handler; }

private:
    std::string _name;
    int _handler = 0;
};

class __NotificationCenter : public Ref {
public:
    __NotificationCenter() = default;
    ~__NotificationCenter() override;

    static __NotificationCenter* create();

    // Appends (retains) the observer; null is ignored.
    void addObserver(NotificationObserver* observer);

    // The handler of the first observer with exactly this name, even when
    // that handler is 0; 0 when none matches or the name is empty.
    int getObserverHandlerByName(const std::string& name) const;

private:
    __Array* _observers = nullptr;
};

} // namespace fw
