// What every Atelier reader shares: its one instance (made on first use and
// never released; null while the allocation fails), the factory hook the
// layout loader registers it by, and the small helpers for reading options.
#pragma once

#include <cstring>
#include <new>
#include <string>

#include "base/Ref.h"
#include <flatbuffers/flatbuffers.h>

namespace atelier {

// Each reader class R derives from ReaderSingleton<R> and befriends it (its
// constructor stays private). A reader derived from another names its own
// getInstance and createInstance with using-declarations.
template <class Reader>
class ReaderSingleton {
public:
    static Reader* getInstance()
    {
        static Reader* instance = nullptr;
        if (!instance) {
            instance = new (std::nothrow) Reader();
        }
        return instance;
    }
    // Registered under the reader's class name by the layout loader.
    static fw::Ref* createInstance() { return getInstance(); }
};

// An attribute or property name compared with the one wanted.
inline bool is(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// A string of a binary layout; empty when the field is absent.
inline std::string textOf(const flatbuffers::String* s)
{
    return s ? s->str() : std::string();
}

} // namespace atelier
