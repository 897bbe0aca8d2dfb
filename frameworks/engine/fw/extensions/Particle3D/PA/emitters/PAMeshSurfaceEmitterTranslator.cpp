/*
 * Reads a mesh-surface emitter's properties from a script through a table of rows. The mesh name
 * and the distribution have readers of their own, while the scale goes straight to its setter. The
 * readers work on the emitter directly, and their answer becomes the translator's.
 */
#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

namespace {

// The mesh is looked up and built as soon as it is named.
bool readSurfaceMeshName(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                         PAMeshSurfaceEmitter* emitter)
{
    std::string name;
    if (!readValue(translator, compiler, prop, &name)) {
        return false;
    }
    // Building here uses the distribution set so far. If the distribution property comes later in
    // the script, it reaches the store when prepareEmitter builds again for the named mesh.
    emitter->setMeshName(name, true);
    return true;
}

// An unknown word keeps the distribution but still counts as read.
bool readSurfaceDistribution(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                             PAMeshSurfaceEmitter* emitter)
{
    static constexpr WordChoice<PAMeshTriangleStore::SurfaceDistribution> kDistributions[] = {
        {"homogeneous", PAMeshTriangleStore::Homogeneous},
        {"heterogeneous_1", PAMeshTriangleStore::Heterogeneous1},
        {"heterogeneous_2", PAMeshTriangleStore::Heterogeneous2},
        {"edge", PAMeshTriangleStore::Edge},
    };
    std::string word;
    if (!readValue(translator, compiler, prop, &word)) {
        return false;
    }
    // The words are distinct, so at most one choice is applied even though the loop runs on after
    // a match.
    for (const auto& choice : kDistributions) {
        if (word == choice.word) {
            emitter->setDistribution(choice.value);
        }
    }
    return true;
}

} // namespace

bool PAMeshSurfaceEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // A property that no row names gives false, and so does a named one whose value fails to read,
    // unlike translators that test only has_value.
    return readSettings<PAMeshSurfaceEmitter>(
               *this, compiler, node,
               ReaderRow<PAMeshSurfaceEmitter>{{"mesh_name", "mesh_surface_mesh_name"}, &readSurfaceMeshName},
               ReaderRow<PAMeshSurfaceEmitter>{{"mesh_surface_distribution"}, &readSurfaceDistribution},
               SettingRow{{"mesh_surface_scale"}, &PAMeshSurfaceEmitter::setMeshScale})
        .value_or(false);
}

} // namespace fw
