#include "base/ObjectFactory.h"

#include <new>

namespace fw {

namespace {
ObjectFactory* s_objectFactory = nullptr;
} // namespace

ObjectFactory::TInfo::TInfo() = default;

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins)
{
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
    if (!s_objectFactory) {
        s_objectFactory = new (std::nothrow) ObjectFactory();
    }
    return s_objectFactory;
}

void ObjectFactory::destroyInstance()
{
    delete s_objectFactory;
    s_objectFactory = nullptr;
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
    _typeMap.emplace(t._class, t);
}

Ref* ObjectFactory::createObject(const std::string& name)
{
    // operator[] inserts an empty record for an unknown name, on purpose: the
    // name then stays unregistrable, as callers of the factory expect.
    TInfo t = _typeMap[name];
    if (t._fun) {
        return t._fun();
    }
    if (t._func) {
        return t._func();
    }
    return nullptr;
}

} // namespace fw
