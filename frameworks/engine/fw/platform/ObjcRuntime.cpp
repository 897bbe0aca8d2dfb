/*
 * Keeps a mutex-guarded table from class name to selector to method, and builds the value objects
 * that calls pass in and return. Registration derives a signature from the selector and the return
 * encoding, and a caller can read it before invoking. The encoding a method declares is not
 * checked against the object its body returns, so the two must be kept in step by whoever
 * registers it.
 */
#include "platform/ObjcRuntime.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "plat/Log.h"

namespace fw::objc {

namespace {

// Only the first character counts, and an empty type is void. Encodings without a case of their
// own, among them "@" and "d", get 8 bytes.
size_t returnLengthOf(const std::string& type)
{
    switch (type.empty() ? 'v' : type[0]) {
    case 'v':
        return 0;
    case 'c':
    case 'B':
        return 1;
    case 'i':
    case 'f':
        return 4;
    default:
        return 8;
    }
}

std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

Object Object::number(char encoding, double value)
{
    Object object;
    object._kind = Kind::Number;
    object._encoding = encoding;
    object._number = value;
    return object;
}

Object Object::string(std::string text)
{
    Object object;
    object._kind = Kind::String;
    object._text = std::move(text);
    return object;
}

Object Object::dictionary(Dictionary entries)
{
    Object object;
    object._kind = Kind::Dictionary;
    // Copies of the object share this one map; it is const, so no copy can change another's
    // entries.
    object._entries = std::make_shared<const Dictionary>(std::move(entries));
    return object;
}

Object Object::other(std::string description)
{
    Object object;
    object._kind = Kind::Other;
    object._text = std::move(description);
    return object;
}

const Object::Dictionary& Object::entries() const
{
    // Static, so the returned reference stays valid for objects that hold no dictionary.
    static const Dictionary empty;
    return _entries ? *_entries : empty;
}

std::string Object::description() const
{
    switch (_kind) {
    case Kind::Nil:
        return "(null)";
    case Kind::Number:
        // A float is narrowed before printing: 0.1 gives 0.10000000149011612 with encoding 'f',
        // but 0.10000000000000001 with 'd'.
        return numberText(_encoding == 'f' ? static_cast<double>(static_cast<float>(_number)) : _number);
    case Kind::String:
    case Kind::Other:
        return _text;
    case Kind::Dictionary: {
        std::string text = "{";
        for (const auto& entry : entries()) {
            text += "\n    " + entry.first + " = " + entry.second.description() + ";";
        }
        return text + "\n}";
    }
    }
    return std::string();
}

Runtime& Runtime::shared()
{
    static Runtime runtime;
    return runtime;
}

void Runtime::addClassMethod(const std::string& className, const std::string& selector, const std::string& returnType,
                             ClassMethod method)
{
    Method entry;
    entry.signature.returnType = returnType.empty() ? "v" : returnType;
    entry.signature.returnLength = returnLengthOf(entry.signature.returnType);
    // Only the last character is looked at, so "set:with:" still counts one argument.
    entry.signature.argumentCount = !selector.empty() && selector.back() == ':' ? 1 : 0;
    entry.body = std::move(method);
    std::lock_guard<std::mutex> lock(_mutex);
    _classes[className][selector] = std::move(entry);
}

void Runtime::removeClass(const std::string& className)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _classes.erase(className);
}

bool Runtime::hasClass(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _classes.count(name) != 0;
}

bool Runtime::methodSignature(const std::string& className, const std::string& selector,
                              MethodSignature* signature) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto cls = _classes.find(className);
    if (cls == _classes.end()) {
        return false;
    }
    const auto method = cls->second.find(selector);
    if (method == cls->second.end()) {
        return false;
    }
    // A null signature turns the call into a plain existence test.
    if (signature) {
        *signature = method->second.signature;
    }
    return true;
}

Object Runtime::invoke(const std::string& className, const std::string& selector,
                       const Object::Dictionary* argument) const
{
    ClassMethod body;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto cls = _classes.find(className);
        if (cls == _classes.end()) {
            return Object();
        }
        const auto method = cls->second.find(selector);
        if (method == cls->second.end()) {
            return Object();
        }
        // Copied, so the body outlives the lock even if the class is removed or the selector
        // replaced during the call. The mutex is not recursive: calling under it would deadlock a
        // method that registers another.
        body = method->second.body;
    }
    // Outside the lock: a method may register or call others.
    return body ? body(argument) : Object();
}

void systemLog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Passed through "%s" so that percent signs in the finished text are not read as formats.
    plat::log("%s", line);
}

} // namespace fw::objc
