// Turns a "handler" section inside an observer section into an event
// handler of the type its header names and adds it to that observer; the
// type's own translator reads the body.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAEventHandler;

class PAEventHandlerTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

private:
    PAEventHandler* _eventHandler = nullptr;
};

} // namespace fw
