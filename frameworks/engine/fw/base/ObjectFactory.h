// Creates engine objects from a class name given as text. Layout readers meet
// class names in their data and ask the factory; widget and reader classes
// register themselves, most of them during static initialization.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace fw {

template <class T>
class LazyInstance;

class Ref;

class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TInfo {
        TInfo();
        // Registers itself with the factory; the factory keeps its own copy.
        TInfo(const std::string& type, Instance ins);
        TInfo(const std::string& type, const InstanceFunc& func);
        TInfo(const TInfo& t);
        ~TInfo();
        TInfo& operator=(const TInfo& t);

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    // Null only when the allocation fails; the next call tries again.
    static ObjectFactory* getInstance();
    static void destroyInstance();

    virtual ~ObjectFactory();

    // The first registration of a name wins; later ones are ignored silently.
    void registerType(const TInfo& t);
    // A new object from the name's creator, or null. An unknown name leaves an
    // empty entry behind, which later registrations of that name do not replace.
    Ref* createObject(const std::string& name);

    size_t size() const { return _typeMap.size(); }

private:
    friend class LazyInstance<ObjectFactory>;
    ObjectFactory();

    std::unordered_map<std::string, TInfo> _typeMap;
};

} // namespace fw
