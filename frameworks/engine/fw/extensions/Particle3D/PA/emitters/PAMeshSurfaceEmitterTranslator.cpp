#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool PAMeshSurfaceEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [emitter, prop] = sectionPropertyOf<PAMeshSurfaceEmitter>(node);
    if (!prop) {
        return false;
    }
    const std::string& key = prop->name;
    std::string word;
    if (isAny(key, {"mesh_name", "mesh_surface_mesh_name"})) {
        if (!passValidateProperty(compiler, prop, key, PAValidateType::STRING) ||
            !getString(*prop->values.front(), &word)) {
            return false;
        }
        emitter->setMeshName(word, true);
        return true;
    }
    if (key == "mesh_surface_distribution") {
        if (!passValidateProperty(compiler, prop, key, PAValidateType::STRING) ||
            !getString(*prop->values.front(), &word)) {
            return false;
        }
        if (word == "homogeneous") {
            emitter->setDistribution(PAMeshTriangleStore::Homogeneous);
        } else if (word == "heterogeneous_1") {
            emitter->setDistribution(PAMeshTriangleStore::Heterogeneous1);
        } else if (word == "heterogeneous_2") {
            emitter->setDistribution(PAMeshTriangleStore::Heterogeneous2);
        } else if (word == "edge") {
            emitter->setDistribution(PAMeshTriangleStore::Edge);
        }
        return true;
    }
    return readSetting(*this, compiler, prop, {"mesh_surface_scale"}, emitter, &PAMeshSurfaceEmitter::setMeshScale)
        .value_or(false);
}

} // namespace fw
