/*
 * Keeps the one process-wide bridge and the configuration items it serves. A batch is cut by split
 * at "|" and each piece again at "=", and the resulting pair lands in the map that getConfigItem
 * reads. The instance and its maker are plain file-level pointers without a lock, and the maker
 * counts only at the moment getInstance finds no bridge.
 */
#include "IPlatform.h"

#include <new>

#include "ZQHandlerHelper.h"
#include "base/fwLog.h"

namespace {

IPlatform* s_instance = nullptr;
IPlatform::Maker s_maker = nullptr;

constexpr const char* kBlanks = " \t\n\v\f\r";

// Without leading and trailing blanks; a text of blanks alone stays as it is.
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return text;
    }
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

} // namespace

IPlatform* IPlatform::getInstance()
{
    if (!s_instance) {
        s_instance = s_maker ? s_maker() : new (std::nothrow) IPlatform();
    }
    return s_instance;
}

void IPlatform::setMaker(Maker maker)
{
    // A bridge that already exists stays; the new maker is used after destroyInstance at the
    // earliest.
    s_maker = maker;
}

IPlatform* IPlatform::peekInstance()
{
    return s_instance;
}

void IPlatform::destroyInstance()
{
    if (s_instance) {
        s_instance->release();
        s_instance = nullptr;
    }
}

void IPlatform::setInstance(IPlatform* platform)
{
    // Retained before the release below: if the current bridge is passed in with a count of 1,
    // releasing first would delete it.
    if (platform) {
        platform->retain();
    }
    destroyInstance();
    s_instance = platform;
}

std::vector<std::string> IPlatform::split(const std::string& text, const std::string& delimiter)
{
    if (delimiter.empty() || text.size() < delimiter.size() || text.find(delimiter) == std::string::npos) {
        return {text};
    }
    // The added delimiter closes the last stretch, so "a|b" is scanned as "a|b|" and needs no code
    // after the loop.
    const std::string whole = trim(text) + delimiter;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = whole.find(delimiter); at != std::string::npos; at = whole.find(delimiter, start)) {
        std::string part = trim(whole.substr(start, at - start));
        if (!part.empty()) {
            parts.push_back(std::move(part));
        }
        start = at + delimiter.size();
    }
    return parts;
}

void IPlatform::setConfigItems(const std::string& text)
{
    dump("配置: " + text);
    for (const std::string& piece : split(text, "|")) {
        // "a=b=c" gives three parts and "a=" only one, so neither is stored.
        const std::vector<std::string> nameAndValue = split(piece, "=");
        if (nameAndValue.size() == 2) {
            _items[nameAndValue[0]] = fw::Value(nameAndValue[1]);
        } else {
            dump("E:配置文件格式错误: " + piece);
        }
    }
}

std::string IPlatform::getConfigItem(const std::string& name)
{
    auto found = _items.find(name);
    if (found == _items.end()) {
        fw::log("not found: %s", name.c_str());
        return std::string();
    }
    return found->second.asString();
}

void IPlatform::logout()
{
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LOGOUT, R"({"result":"success","message":""})");
}
