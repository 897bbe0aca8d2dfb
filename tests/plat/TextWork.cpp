#include "TextWork.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<size_t> s_textWork{0};

using ShapeCall = void (*)(void*, void*, const void*, unsigned int);
using BufferLengthCall = unsigned int (*)(void*);
using CountCall = long (*)(const char*, long);

// The library's own function of the name, after the program's.
template <class F>
F libraryCall(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::abort(); // nothing could have called it either
    }
    return reinterpret_cast<F>(found);
}

} // namespace

namespace textwork {

size_t characters()
{
    return s_textWork.load();
}

} // namespace textwork

// The shaper's entry point as Pango calls it: counts the buffer's
// characters and hands it on.
extern "C" void hb_shape(void* font, void* buffer, const void* features, unsigned int featureCount)
{
    static const ShapeCall shape = libraryCall<ShapeCall>("hb_shape");
    static const BufferLengthCall length = libraryCall<BufferLengthCall>("hb_buffer_get_length");
    s_textWork += length(buffer);
    shape(font, buffer, features, featureCount);
}

// The character counter Pango finds its way through a text with: counts
// the characters it counted.
extern "C" long g_utf8_strlen(const char* text, long max)
{
    static const CountCall count = libraryCall<CountCall>("g_utf8_strlen");
    const long counted = count(text, max);
    s_textWork += static_cast<size_t>(counted > 0 ? counted : 0);
    return counted;
}
