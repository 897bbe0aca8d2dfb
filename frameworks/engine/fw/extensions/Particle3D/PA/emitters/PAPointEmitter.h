// Emits every particle from the emitter's own position, by the base rules.
#pragma once

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"

namespace fw {

class PAPointEmitter : public PAEmitter {
public:
    static PAPointEmitter* create();

    PAEmitter* clone() override;

protected:
    PAPointEmitter() = default;
};

} // namespace fw
