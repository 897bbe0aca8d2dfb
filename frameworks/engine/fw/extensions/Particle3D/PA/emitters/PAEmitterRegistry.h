// The emitter types a particle script may name: for each type name, the
// translator of that type's own properties and a new emitter of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/emitters/FWPABoxEmitterTranslator.h"
#include "extensions/Particle3D/PA/emitters/PACircleEmitterTranslator.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/emitters/PALineEmitterTranslator.h"
#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitterTranslator.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitterTranslator.h"
#include "extensions/Particle3D/PA/emitters/PAPositionEmitterTranslator.h"
#include "extensions/Particle3D/PA/emitters/PASlaveEmitterTranslator.h"
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitterTranslator.h"
#include "extensions/Particle3D/PA/system/PATypeRegistry.h"

namespace fw {

class PAEmitterRegistry : public PATypeRegistry<PAEmitterRegistry, PAEmitter> {
public:
    PAEmitterRegistry();

    // A new autoreleased emitter, or null when the name has no class.
    PAEmitter* createEmitter(const std::string& name) const { return create(name); }

private:
    FWPABoxEmitterTranslator _boxTranslator;
    PACircleEmitterTranslator _circleTranslator;
    PALineEmitterTranslator _lineTranslator;
    PAPointEmitterTranslator _pointTranslator;
    PAPositionEmitterTranslator _positionTranslator;
    PASphereSurfaceEmitterTranslator _sphereSurfaceTranslator;
    PAMeshSurfaceEmitterTranslator _meshSurfaceTranslator;
    PASlaveEmitterTranslator _slaveTranslator;
};

} // namespace fw
