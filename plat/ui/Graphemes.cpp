#include "plat/ui/Graphemes.h"

#include <cstdint>
#include <limits>
#include <memory>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace plat::ui {

namespace {

struct CloseIterator {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// ICU's character break iterator: the extended grapheme clusters of
// Unicode's text segmentation with the common locale's rules, which also
// keep a consonant, a virama and the consonant after it together in the
// scripts that join them into one conjunct (Devanagari, Bengali, Gujarati,
// Oriya, Telugu, Malayalam), so a cut never leaves a virama dangling. One
// for each thread, opened on first use: opening one loads and copies its
// rules, while pointing it at another text costs nothing.
UBreakIterator* threadsIterator()
{
    thread_local std::unique_ptr<UBreakIterator, CloseIterator> iterator;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
        if (U_FAILURE(status)) {
            iterator.reset();
        }
    }
    return iterator.get();
}

// Where the code points begin, and the end: all a text can be cut at when
// its clusters cannot be found.
void codePointStarts(const char* text, size_t length, std::vector<size_t>& offsets)
{
    for (size_t at = 0; at <= length; ++at) {
        if (at == length || (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80) {
            offsets.push_back(at);
        }
    }
}

} // namespace

void characterBoundaries(const char* text, size_t length, std::vector<size_t>& offsets)
{
    offsets.clear();
    UBreakIterator* iterator =
        length < static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? threadsIterator() : nullptr;
    if (iterator == nullptr) {
        codePointStarts(text, length, offsets);
        return;
    }
    // ICU reads the UTF-8 in place: its offsets are the text's bytes. An
    // ill-formed sequence reads as U+FFFD, so it is a character of its own
    // (or takes the marks after it), and no offset falls inside a
    // well-formed character.
    UErrorCode status = U_ZERO_ERROR;
    UText utf8 = UTEXT_INITIALIZER;
    utext_openUTF8(&utf8, text, static_cast<int64_t>(length), &status);
    ubrk_setUText(iterator, &utf8, &status);
    if (U_FAILURE(status)) {
        utext_close(&utf8);
        codePointStarts(text, length, offsets);
        return;
    }
    for (int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator)) {
        offsets.push_back(static_cast<size_t>(at));
    }
    // The iterator's own copy of the reader still points into the text; it
    // is not read again before the next text replaces it.
    utext_close(&utf8);
}

} // namespace plat::ui
