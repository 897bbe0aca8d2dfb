// Builds an effect from arbitrary script bytes through the system and
// technique translators, starts it and runs a few frames under a small
// particle limit, and holds the whole effect to that limit: the records of
// every pool of every technique, with everything its carried techniques
// hold, down every level of a chain or cycle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/particles/ParticleSystem.h"
#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"
#include "extensions/Particle3D/PA/script/PATranslateManager.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

constexpr int kLimit = 3000;

std::string technique(const std::string& name, int quota, int carried, const std::vector<std::string>& emits)
{
    std::string text = " technique " + name + "\n {\n  visual_particle_quota " + std::to_string(quota) +
                       "\n  emitted_technique_quota " + std::to_string(carried) + "\n  emitted_emitter_quota 20\n";
    for (const std::string& emitted : emits) {
        text += "  emitter Point\n  {\n   emission_rate 500\n   emits technique_particle " + emitted + "\n  }\n";
    }
    text += "  emitter Box spare\n  {\n   emission_rate 100\n  }\n  emitter Point\n  {\n   emits emitter_particle "
            "spare\n  }\n";
    return text + " }\n";
}

// Records in every pool of a system and of what its records carry (each
// carried technique counting as one more), and in its technique children.
size_t recordsIn(fw::PAParticleSystem3D* system, int depth)
{
    // A carried copy never carries its own kind again, so the levels are
    // no more than the techniques; far past that is a fault.
    if (depth > 1000) {
        std::abort();
    }
    fw::ParticlePool& own = system->getParticlePool();
    size_t count = own.getFreeParticleList().size() + own.getActiveParticleList().size();
    for (const auto& entry : system->getEmittedEmitterParticlePools()) {
        count += entry.second.getFreeParticleList().size() + entry.second.getActiveParticleList().size();
    }
    for (const auto& entry : system->getEmittedSystemParticlePools()) {
        for (const auto* list : {&entry.second.getFreeParticleList(), &entry.second.getActiveParticleList()}) {
            for (fw::Particle3D* record : *list) {
                ++count;
                if (auto* carried = static_cast<fw::PAParticle3D*>(record)->carriedEntity) {
                    count += recordsIn(static_cast<fw::PAParticleSystem3D*>(carried), depth + 1);
                }
            }
        }
    }
    for (fw::Node* child : system->getChildren()) {
        if (auto* technique = dynamic_cast<fw::PAParticleSystem3D*>(child)) {
            count += recordsIn(technique, depth + 1);
        }
    }
    return count;
}

} // namespace

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::string many;
    for (int i = 0; i < 60; ++i) {
        many += technique("t" + std::to_string(i), 60, 2, {"t" + std::to_string((i + 1) % 60)});
    }
    const std::string texts[] = {
        "system fx\n{\n" + technique("a", 100, 64, {"b"}) + technique("b", 200, 1, {}) + "}\n",
        "system fx\n{\n" + technique("a", 20, 10, {"b"}) + technique("b", 20, 10, {"c"}) + technique("c", 20, 10, {}) +
            "}\n",
        "system fx\n{\n" + technique("a", 10, 5, {"b"}) + technique("b", 10, 5, {"a"}) + "}\n",
        "system fx\n{\n" + technique("a", 10, 8, {"a", "a"}) + "}\n",
        "system fx\n{\n" + many + "}\n",
        "system fx\n{\n" + technique("a", 100, 3, {"b"}) + technique("b", 50, 1, {}) + "}\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : texts) {
        seeds.emplace_back(text.begin(), text.end());
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool limited = [] {
        fw::Configuration::getInstance()->setValue(fw::ParticleSystem::kMaxParticlesKey, fw::Value(kLimit));
        return true;
    }();
    (void)limited;
    const std::string text(reinterpret_cast<const char*>(data), size);
    fw::PAScriptTokenList tokens;
    fw::PAScriptLexer().tokenize(text, "effect.pu", tokens);
    fw::PAConcreteNodeList roots;
    fw::PAScriptParser().parse(roots, tokens);
    // A fresh compiler each time: the process-wide one would keep every input.
    fw::PAScriptCompiler compiler;
    compiler.convertToAST(roots, "effect.pu");
    if (!roots.empty()) {
        bool first = true;
        const fw::PAAbstractNodeList* nodes = compiler.compile("effect.pu", first);
        fw::AutoreleasePool made;
        if (nodes && !nodes->empty()) {
            fw::PAParticleSystem3D* effect = fw::PAParticleSystem3D::create();
            fw::PATranslateManager::getInstance()->translateParticleSystem(effect, nodes);
            // What is drawn is not the point here, and renders need GL.
            effect->setRender(nullptr);
            for (fw::Node* child : effect->getChildren()) {
                if (auto* technique = dynamic_cast<fw::PAParticleSystem3D*>(child)) {
                    technique->setRender(nullptr);
                }
            }
            effect->startParticleSystem();
            for (int frame = 0; frame < 3; ++frame) {
                effect->update(0.1f);
                for (fw::Node* child : effect->getChildren()) {
                    child->update(0.1f);
                }
            }
            if (recordsIn(effect, 0) > static_cast<size_t>(kLimit)) {
                std::abort();
            }
            effect->stopParticleSystem();
            effect->stopCompletely();
        }
    }
    for (fw::PAConcreteNode* root : roots) {
        delete root;
    }
    for (fw::PAScriptToken* token : tokens) {
        delete token;
    }
    return 0;
}
