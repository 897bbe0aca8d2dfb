// The 3D node tests' fixture: the real director on a headless GL view with a
// running scene, model records built in code, a sprite that builds from
// them, and the values a program state hands the GL.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "3d/Bundle3DData.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DMaterial.h"
#include "RenderQueueInspection.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"

namespace fw::test {

// A model's three record sets, as a loader fills them.
struct ModelRecords {
    NodeDatas nodes;
    MeshDatas meshes;
    MaterialDatas materials;
};

// A quad of positions (and normals) in the z = 0 plane from (x0, y0) to
// (x0 + 1, y0 + 1), one sub-mesh per id, all of the same six indices.
inline MeshData* addQuadMesh(ModelRecords& records, const std::vector<std::string>& subMeshIds, bool normals,
                             float x0 = 0.0f, float y0 = 0.0f)
{
    auto mesh = std::make_unique<MeshData>();
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& c : corners) {
        mesh->vertex.insert(mesh->vertex.end(), {x0 + c[0], y0 + c[1], 0.0f});
        if (normals) {
            mesh->vertex.insert(mesh->vertex.end(), {0.0f, 0.0f, 1.0f});
        }
    }
    mesh->attribs.push_back(MeshVertexAttrib{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12});
    if (normals) {
        mesh->attribs.push_back(MeshVertexAttrib{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12});
    }
    mesh->attribCount = static_cast<int32_t>(mesh->attribs.size());
    for (const std::string& id : subMeshIds) {
        mesh->subMeshIndices.push_back({0, 1, 2, 2, 1, 3});
        mesh->subMeshIds.push_back(id);
        mesh->subMeshAABB.push_back(AABB(Vec3(x0, y0, 0), Vec3(x0 + 1, y0 + 1, 0)));
    }
    mesh->subMeshCount = static_cast<int32_t>(subMeshIds.size());
    mesh->vertexFloatCount = static_cast<int32_t>(mesh->vertex.size());
    records.meshes.meshDatas.push_back(std::move(mesh));
    return records.meshes.meshDatas.back().get();
}

// A node record drawing the sub-meshes (one model each), with bones when given.
inline std::unique_ptr<NodeData> nodeRecord(const std::string& id, const std::vector<std::string>& subMeshIds,
                                            const std::vector<std::string>& bones = {})
{
    auto node = std::make_unique<NodeData>();
    node->id = id;
    for (const std::string& subMesh : subMeshIds) {
        auto model = std::make_unique<ModelData>();
        model->subMeshId = subMesh;
        model->bones = bones;
        model->invBindPoses.assign(bones.size(), Mat4::IDENTITY);
        node->models.push_back(std::move(model));
    }
    return node;
}

class Sprite3DProbe : public Sprite3D {
public:
    static Sprite3DProbe* create(const ModelRecords& records)
    {
        auto* sprite = new (std::nothrow) Sprite3DProbe();
        sprite->init();
        sprite->autorelease();
        sprite->buildFromModelData(records.nodes, records.meshes, records.materials);
        return sprite;
    }
};

// The shading kind of a mesh's material; CUSTOM for any other material.
inline Sprite3DMaterial::MaterialType materialType(const Mesh* mesh)
{
    const auto* material = dynamic_cast<const Sprite3DMaterial*>(mesh->getMaterial());
    return material ? material->getMaterialType() : Sprite3DMaterial::MaterialType::CUSTOM;
}

inline Pass* firstPassOf(const Mesh* mesh)
{
    Technique* technique = mesh->getMaterial() ? mesh->getMaterial()->getTechnique() : nullptr;
    return technique ? technique->getPassByIndex(0) : nullptr;
}

// What the GL holds for the uniform after the state's values are applied;
// empty when the program has no such uniform.
inline std::vector<float> uniformValue(GLProgramState* state, const char* name, int floats)
{
    const GLuint program = state->getGLProgram()->getProgram();
    GL::useProgram(program);
    state->applyUniforms();
    const GLint location = glGetUniformLocation(program, name);
    if (location < 0) {
        return {};
    }
    std::vector<float> values(static_cast<size_t>(floats));
    glGetUniformfv(program, location, values.data());
    return values;
}

class Sprite3DTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        scene = Scene::create();
        director->runWithScene(scene);
        frame(0.02);
    }

    void TearDown() override
    {
        if (context) {
            director->getRenderer()->clean();
            Sprite3DMaterial::releaseBuiltInMaterial();
            Sprite3DMaterial::releaseCachedMaterial();
        }
        GLDirectorTest::TearDown();
    }

    // Draws the sprite alone into an emptied queue and lists what it queued.
    std::vector<QueuedCommand> drawAlone(Sprite3D* sprite, uint32_t flags = Node::FLAGS_RENDER_AS_3D)
    {
        Renderer* renderer = director->getRenderer();
        renderer->clean();
        sprite->draw(renderer, Mat4::IDENTITY, flags);
        return queuedCommands(*renderer);
    }

    Scene* scene = nullptr;
};

} // namespace fw::test
