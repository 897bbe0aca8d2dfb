// Texts used as formats with one object argument, as the language tables'
// messages are ("... (%@)"). The format comes from a resource file that may
// be downloaded, so it is never handed to printf: only "%@" (or "%1$@") takes
// the argument and "%%" gives "%"; anything else stays as written.
#pragma once

#include <string>

namespace cv {

std::string formatWithObject(const std::string& format, const std::string& argument);

} // namespace cv
