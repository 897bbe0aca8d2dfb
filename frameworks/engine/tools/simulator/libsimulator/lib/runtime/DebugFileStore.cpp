/*
 * Builds the debug runtime's write folder path in the constructor of an instance created on first
 * use; the configuration reader puts that folder at the front of its search paths.
 */
#include "DebugFileStore.h"

#include "platform/FileUtils.h"

namespace {
DebugFileStore* s_store = nullptr;
} // namespace

void replaceEvery(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) {
        return;
    }
    // Going on behind the inserted text keeps a `to` that contains `from` from being matched again
    // without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

DebugFileStore* DebugFileStore::getInstance()
{
    if (!s_store) {
        s_store = new DebugFileStore();
    }
    return s_store;
}

void DebugFileStore::destroyInstance()
{
    delete s_store;
    s_store = nullptr;
}

DebugFileStore::DebugFileStore()
{
    _writeFolder = fw::FileUtils::getInstance()->getWritablePath() + "debugruntime/";
    replaceEvery(_writeFolder, "\\", "/");
    if (_writeFolder.back() != '/') {
        _writeFolder.push_back('/');
    }
}
