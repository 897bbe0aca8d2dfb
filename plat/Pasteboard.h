// The general pasteboard: one text that any part of the application can put
// there for the player to paste elsewhere. Kept in the process only; the
// last text wins. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace plat {

class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    void setString(std::string text) { _string = std::move(text); }
    // Nothing until a text was put there.
    const std::optional<std::string>& string() const { return _string; }
    // Empty again (tests).
    void clear() { _string.reset(); }

private:
    std::optional<std::string> _string;
};

} // namespace plat
