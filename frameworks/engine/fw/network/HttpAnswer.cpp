/*
 * Parses an answer's header line by line and can write it back as text. addHeaderLine treats each
 * line as a status line, a continuation, a field or something to ignore, and headerText later
 * builds its text from the merged fields.
 */
#include "network/HttpAnswer.h"

#include <strings.h>

#include "network/HttpStatusText.h"

namespace fw::network {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trimmed(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin)) {
        ++begin;
    }
    while (end > begin && (isBlank(end[-1]) || end[-1] == '\r' || end[-1] == '\n')) {
        --end;
    }
    return std::string(begin, end);
}

bool sameName(const std::string& a, const std::string& b)
{
    // Comparing the sizes first keeps a name from matching a longer one that begins with it.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// "HTTP/1.1 404 Not Found" and "HTTP/2 200" carry the code as the three
// digits after the first blank.
long parseStatusCode(const char* data, const char* end)
{
    const char* p = data;
    while (p < end && !isBlank(*p)) {
        ++p;
    }
    while (p < end && isBlank(*p)) {
        ++p;
    }
    long code = 0;
    int digits = 0;
    while (p < end && digits < 3 && *p >= '0' && *p <= '9') {
        code = code * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    // Fewer than three digits give 0; a fourth digit is not read.
    return digits == 3 ? code : 0;
}

} // namespace

bool HttpAnswer::addHeaderLine(const char* data, size_t length)
{
    const char* end = data + length;
    if (length >= 5 && std::string(data, 5) == "HTTP/") {
        _statusCode = parseStatusCode(data, end);
        _fields.clear();
        _setCookies.clear();
        _body.clear();
        return true;
    }
    if (length > 0 && isBlank(data[0])) {
        // A folded line continues the previous field's value.
        std::string more = trimmed(data, end);
        if (!_fields.empty() && !more.empty()) {
            _fields.back().second += ' ';
            _fields.back().second += more;
        }
        return false;
    }
    const char* colon = data;
    while (colon < end && *colon != ':') {
        ++colon;
    }
    // The blank line that ends a header has no colon and is ignored here, as is a line with no
    // name before its colon.
    if (colon == end || colon == data) {
        return false;
    }
    std::string name(data, colon);
    std::string value = trimmed(colon + 1, end);
    if (sameName(name, "Set-Cookie")) {
        _setCookies.push_back(value);
    }
    for (Field& field : _fields) {
        if (sameName(field.first, name)) {
            // "Vary: A" followed by "vary: B" becomes one field, Vary, with the value "A, B": the
            // first spelling stays.
            field.second += ", ";
            field.second += value;
            return false;
        }
    }
    _fields.emplace_back(std::move(name), std::move(value));
    return false;
}

std::string HttpAnswer::headerText(long code) const
{
    // The code comes from the caller, not from the stored status, and the version is written as
    // HTTP/1.1 whatever was received.
    std::string text = "HTTP/1.1 " + std::to_string(code) + " " + httpStatusText(code);
    for (const Field& field : _fields) {
        text += '\n';
        text += field.first;
        text += ": ";
        text += field.second;
    }
    return text;
}

} // namespace fw::network
