// The drawable particle system: one textured quad per particle slot,
// rewritten in place after every step and drawn with one quad command. In a
// particle batch node it owns no quads and writes into the batch's atlas.
#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "2d/particles/ParticleSystem.h"
#include "math/Geometry.h"
#include "renderer/QuadCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class EventCustom;
class SpriteFrame;

class ParticleSystemQuad : public ParticleSystem {
public:
    // Each is autoreleased, or null when the initialiser fails.
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    ParticleSystemQuad();

    bool initWithTotalParticles(int numberOfParticles) override;

    // The quads show `rect` (points) of the texture. A null texture is
    // ignored: the quads keep the one they have.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    void setTexture(Texture2D* texture) override;
    // Takes the frame's texture only; the quads keep covering all of it.
    void setDisplayFrame(SpriteFrame* spriteFrame);
    // After the GL context was lost: new buffers from the current quads.
    void listenRendererRecreated(EventCustom* event);

    void updateParticleQuads() override;
    void postStep() override;
    void setTotalParticles(int totalParticles) override;
    void setBatchNode(ParticleBatchNode* batchNode) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

    // The system's own quads, one per slot; null while batched.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    const GLushort* getIndices() const { return _indices; }
    GLuint getVertexBuffer() const { return _buffersVBO[0]; }

protected:
    ~ParticleSystemQuad() override;

    bool allocateQuads();
    void fillIndices();
    // The vertex and index buffers, with a vertex array object when the
    // configuration shares them; from the current quads and indices.
    void createBuffers();
    void deleteBuffers();
    void setTexCoordsForRect(const Rect& rect);
    void refreshTexCoords();

    V3F_C4B_T2F_Quad* _quads = nullptr;
    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    QuadCommand _quadCommand;
};

} // namespace fw
