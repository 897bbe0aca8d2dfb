/*
 * Keeps observers in an array made on the first addObserver, and finds a script handler by
 * scanning it in order of registration. The centre holds one reference to the array, from
 * addObserver until its destructor.
 */
#include "base/NotificationCenter.h"

#include <new>

#include "base/fwArray.h"
#include "base/fwCreate.h"

namespace fw {

NotificationObserver* NotificationObserver::create(const std::string& name, int handler)
{
    return createAutoreleased<NotificationObserver>(name, handler);
}

__NotificationCenter::~__NotificationCenter()
{
    if (_observers != nullptr) {
        _observers->release();
    }
}

__NotificationCenter* __NotificationCenter::create()
{
    return createAutoreleased<__NotificationCenter>();
}

void __NotificationCenter::addObserver(NotificationObserver* observer)
{
    if (observer == nullptr) {
        return;
    }
    if (_observers == nullptr) {
        _observers = __Array::create();
        if (_observers == nullptr) {
            return;
        }
        // Paired with the release in the destructor.
        _observers->retain();
    }
    _observers->addObject(observer);
}

int __NotificationCenter::getObserverHandlerByName(const std::string& name) const
{
    if (name.empty() || _observers == nullptr || _observers->count() < 1) {
        return 0;
    }
    for (int64_t i = 0; i < _observers->count(); ++i) {
        Ref* slot = _observers->getObjectAtIndex(i);
        // A null slot ends the search; later observers are not looked at.
        if (slot == nullptr) {
            break;
        }
        const auto* observer = dynamic_cast<const NotificationObserver*>(slot);
        // With ("a", 0) added before ("a", 7), looking up "a" gives 0.
        if (observer != nullptr && observer->getName() == name) {
            // The first match decides, even with no handler.
            return observer->getHandler();
        }
    }
    return 0;
}

} // namespace fw
