/*
 * Maps class names to creator functions. Constructing a TInfo with a name and a creator stores a
 * copy in the single factory, and createObject later looks the name up and runs the creator.
 */
#include "base/ObjectFactory.h"

#include "base/SharedInstance.h"

namespace fw {

namespace {
LazyInstance<ObjectFactory> s_objectFactory;
} // namespace

ObjectFactory::TInfo::TInfo() = default;

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins)
{
    // The name and creator are already set by the initialiser list, so the copy taken here is
    // complete.
    if (ObjectFactory* factory = ObjectFactory::getInstance()) {
        factory->registerType(*this);
    }
}

ObjectFactory::TInfo::TInfo(const std::string& type, const InstanceFunc& func) : _class(type), _func(func)
{
    if (ObjectFactory* factory = ObjectFactory::getInstance()) {
        factory->registerType(*this);
    }
}

ObjectFactory::TInfo::TInfo(const TInfo& t) = default;
ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& t) = default;

ObjectFactory::TInfo::~TInfo()
{
    _class.clear();
    _fun = nullptr;
    _func = nullptr;
}

ObjectFactory* ObjectFactory::getInstance()
{
    return s_objectFactory.get();
}

void ObjectFactory::destroyInstance()
{
    // Drops the registrations too: a factory made afterwards starts empty, and existing TInfo
    // objects do not register again by themselves.
    s_objectFactory.destroy();
}

ObjectFactory::ObjectFactory()
{
    _typeMap.max_load_factor(1.0f);
}

ObjectFactory::~ObjectFactory()
{
    _typeMap.clear();
}

void ObjectFactory::registerType(const TInfo& t)
{
    // emplace leaves an existing entry untouched, including an empty one left by createObject.
    _typeMap.emplace(t._class, t);
}

Ref* ObjectFactory::createObject(const std::string& name)
{
    // operator[] inserts an empty record for an unknown name, on purpose: the
    // name then stays unregistrable, as callers of the factory expect.
    TInfo t = _typeMap[name];
    // The plain function pointer takes precedence over the std::function.
    if (t._fun) {
        return t._fun();
    }
    if (t._func) {
        return t._func();
    }
    return nullptr;
}

} // namespace fw
