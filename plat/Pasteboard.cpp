/*
 * Hands out one pasteboard for the process, built on first use.
 */
#include "plat/Pasteboard.h"

namespace plat {

Pasteboard& Pasteboard::generalPasteboard()
{
    static Pasteboard board;
    return board;
}

} // namespace plat
