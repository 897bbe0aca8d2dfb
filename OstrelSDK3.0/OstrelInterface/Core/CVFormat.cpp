/*
 * Puts one argument into a text in a single pass, so percent signs inside the argument are copied
 * and never read as placeholders.
 */
#include "Core/CVFormat.h"

namespace cv {

std::string formatWithObject(const std::string& format, const std::string& argument)
{
    std::string out;
    out.reserve(format.size() + argument.size());
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
        } else if (format.compare(i, 2, "%@") == 0) {
            out += argument;
            i += 1;
        } else if (format.compare(i, 4, "%1$@") == 0) {
            out += argument;
            i += 3;
        } else if (format.compare(i, 2, "%%") == 0) {
            out += '%';
            i += 1;
        } else {
            // Only the sign is written; the next turns copy what follows, so "%d" stays "%d".
            out += '%';
        }
    }
    return out;
}

} // namespace cv
