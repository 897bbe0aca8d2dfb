#include "editor-support/atelier/readers/GUIReader.h"

namespace atelier {

namespace {
GUIReader* s_guiReader = nullptr;
}

GUIReader* GUIReader::getInstance()
{
    if (!s_guiReader) {
        s_guiReader = new GUIReader();
    }
    return s_guiReader;
}

void GUIReader::destroyInstance()
{
    delete s_guiReader;
    s_guiReader = nullptr;
}

} // namespace atelier
