// What stands in for the device's object runtime where scripts call platform
// classes by name: a registry of named classes with named class methods, the
// look-ups by name (class, selector, method signature), the call, and the
// Foundation values the calls take and give. Only the classes and methods
// the program registers are reachable: a name that was never registered
// finds nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace fw::objc {

// A Foundation object as a call sees it: nil, a number that keeps its type
// encoding ("B" boolean, "i" integer, "f" float, "d" double), a string, a
// dictionary with string keys, or any other object, known by its
// description.
class Object {
public:
    enum class Kind { Nil, Number, String, Dictionary, Other };
    using Dictionary = std::map<std::string, Object>;

    Object() = default;
    static Object number(char encoding, double value);
    static Object boolean(bool value) { return number('B', value ? 1.0 : 0.0); }
    static Object string(std::string text);
    static Object dictionary(Dictionary entries);
    static Object other(std::string description);

    Kind kind() const { return _kind; }
    bool isNil() const { return _kind == Kind::Nil; }
    // The number's type encoding; 0 for anything but a number.
    char encoding() const { return _encoding; }
    double numberValue() const { return _number; }
    // A string's text, or another object's description.
    const std::string& text() const { return _text; }
    const Dictionary& entries() const;
    // How the object prints: "(null)", numbers and texts as they are, a
    // dictionary as its entries in braces.
    std::string description() const;

private:
    Kind _kind = Kind::Nil;
    char _encoding = 0;
    double _number = 0;
    std::string _text;
    std::shared_ptr<const Dictionary> _entries;
};

// A class method: it gets the dictionary argument (null when it takes none)
// and answers a value that its signature's return type says how to read.
using ClassMethod = std::function<Object(const Object::Dictionary* argument)>;

struct MethodSignature {
    // The return type's encoding: "@" an object, "c" a char (read as a
    // boolean), "i" an int, "f" a float, "d" a double, "B" a bool, "v" none.
    std::string returnType;
    // Bytes of the return value; 0 for "v".
    size_t returnLength = 0;
    // 0, or 1 for a selector ending in ":" (the dictionary).
    int argumentCount = 0;
};

class Runtime {
public:
    static Runtime& shared();

    // Makes the class reachable with one more class method. A selector that
    // takes the dictionary ends in ":". Registering a selector again replaces
    // its method.
    void addClassMethod(const std::string& className, const std::string& selector, const std::string& returnType,
                        ClassMethod method);
    // Forgets the class and its methods.
    void removeClass(const std::string& className);

    // Whether a class of that name is registered.
    bool hasClass(const std::string& name) const;
    // Whether the name makes a selector: an empty one names none.
    static bool isSelector(const std::string& name) { return !name.empty(); }
    // The signature of the class's method for the selector; false when the
    // class has no such method.
    bool methodSignature(const std::string& className, const std::string& selector, MethodSignature* signature) const;
    // Calls the class method with the argument (null for none). Nil when the
    // method is not there.
    Object invoke(const std::string& className, const std::string& selector, const Object::Dictionary* argument) const;

private:
    struct Method {
        MethodSignature signature;
        ClassMethod body;
    };
    using Class = std::map<std::string, Method>;

    mutable std::mutex _mutex;
    std::map<std::string, Class> _classes;
};

// The system log, where the runtime's users report what they cannot do.
void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace fw::objc
