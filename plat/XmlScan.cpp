/*
 * Finds the largest attribute count of any tag in one forward scan, without building a document.
 * The main loop jumps from one "<" to the next, skips sections that are not elements and counts in
 * the rest. The length alone bounds the reads, so the text needs no terminating zero.
 */
#include "plat/XmlScan.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Where the text first holds the terminator at or after p, or end.
const char* skipPast(const char* p, const char* end, const char* terminator)
{
    // The result points just after the terminator, where the scan resumes. An unterminated section
    // gives end, which finishes the main loop.
    const size_t n = std::strlen(terminator);
    for (; p + n <= end; ++p) {
        if (std::memcmp(p, terminator, n) == 0) {
            return p + n;
        }
    }
    return end;
}

bool startsWith(const char* p, const char* end, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    // The length is compared first, so memcmp does not read past the end.
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

} // namespace

size_t largestXmlAttributeCount(const char* text, size_t length)
{
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    const char* const end = text + length;
    size_t largest = 0;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (p == nullptr) {
            break;
        }
        // Comments and CDATA must be tested before the plain "<!", which they also match and which
        // would end them at their first ">". Skipping the whole opening keeps its own dashes from
        // closing a comment.
        if (startsWith(p, end, "<!--")) {
            p = skipPast(p + 4, end, "-->");
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = skipPast(p + 9, end, "]]>");
        } else if (startsWith(p, end, "<?")) {
            p = skipPast(p + 2, end, "?>");
        } else if (startsWith(p, end, "<!")) {
            p = skipPast(p + 2, end, ">");
        } else {
            // A tag: count its "=" signs, stepping over quoted values.
            size_t count = 0;
            ++p;
            while (p < end && *p != '>') {
                if (*p == '"' || *p == '\'') {
                    const size_t rest = static_cast<size_t>(end - p - 1);
                    const char* close = static_cast<const char*>(std::memchr(p + 1, *p, rest));
                    // Quoted "=" and ">" don't count: <a b="x=1>" c='2'> gives 2. An unclosed
                    // quote runs to the end, and the count so far still stands.
                    p = close != nullptr ? close + 1 : end;
                    continue;
                }
                count += *p == '=' ? 1 : 0;
                ++p;
            }
            largest = std::max(largest, count);
        }
    }
    return largest;
}

} // namespace plat
