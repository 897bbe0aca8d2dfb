// The one place the configuration touches the GL library, kept in its own
// file so that only programs which gather GPU facts pull in GL's symbols.
#include <GLES2/gl2.h>

#include "base/Configuration.h"

namespace fw {

void Configuration::gatherGPUInfo()
{
    gatherGPUInfo(GLQueries{&glGetString, &glGetIntegerv, &glGetError});
}

} // namespace fw
