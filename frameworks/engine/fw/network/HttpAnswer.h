// The status, header fields and body of the answer a transfer is receiving,
// built from the raw header lines and body bytes as they arrive. A status
// line starts a new answer, so an informational answer or a redirect that came
// before the final one on the same transfer leaves nothing behind.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace fw::network {

class HttpAnswer {
public:
    using Field = std::pair<std::string, std::string>;

    // Takes one header line as received, line ending included. Returns true
    // when the line is a status line, which discards the earlier answer's
    // fields and body.
    bool addHeaderLine(const char* data, size_t length);
    void addBody(const char* data, size_t length) { _body.insert(_body.end(), data, data + length); }

    // The code of the latest status line; 0 before any.
    long getStatusCode() const { return _statusCode; }
    // In the order the fields first arrived; a field sent more than once
    // holds its values joined with ", " (names compared without case).
    const std::vector<Field>& getFields() const { return _fields; }
    std::vector<char>& getBody() { return _body; }
    // Each Set-Cookie field's value on its own: joined with ", " they could
    // not be told apart, as an expiry date holds a comma.
    const std::vector<std::string>& getSetCookies() const { return _setCookies; }

    // "HTTP/1.1 <code> <status text>", then one "Name: value" line per field,
    // lines separated by line feeds, no final line feed.
    std::string headerText(long code) const;

private:
    long _statusCode = 0;
    std::vector<Field> _fields;
    std::vector<std::string> _setCookies;
    std::vector<char> _body;
};

} // namespace fw::network
