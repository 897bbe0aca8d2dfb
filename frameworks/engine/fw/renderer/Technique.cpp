/*
 * Creates techniques and deep-copies them. Both factories and clone pass createInitialized a
 * callback that runs init before anything else and returns false when a step fails.
 */
#include "renderer/Technique.h"

#include <new>

#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"

namespace fw {

Technique* Technique::create(Material* parent)
{
    return createInitialized<Technique>([&](Technique* object) { return object->init(parent); });
}

Technique* Technique::createWithGLProgramState(Material* parent, GLProgramState* state)
{
    return createInitialized<Technique>([&](Technique* technique) {
        if (!technique->init(parent)) {
            return false;
        }
        Pass* pass = Pass::createWithGLProgramState(technique, state);
        if (!pass) {
            return false;
        }
        technique->addPass(pass);
        return true;
    });
}

bool Technique::init(Material* parent)
{
    // _state is inherited from RenderState; without it init fails before a parent is set.
    if (!_state) {
        return false;
    }
    setParent(parent);
    return true;
}

void Technique::addPass(Pass* pass)
{
    if (pass) {
        _passes.pushBack(pass);
    }
}

Pass* Technique::getPassByIndex(ptrdiff_t index) const
{
    return (index >= 0 && index < _passes.size()) ? _passes.at(index) : nullptr;
}

Technique* Technique::clone() const
{
    // The copy starts with a null parent, so it belongs to no material until setParent is called
    // on it.
    return createInitialized<Technique>([&](Technique* technique) {
        if (!technique->init(nullptr)) {
            return false;
        }
        technique->_name = _name;
        RenderState::cloneInto(technique);
        for (Pass* pass : _passes) {
            Pass* copy = pass->clone();
            if (copy) {
                // The copied pass must point at the new technique, not at the one being cloned. A
                // pass whose clone is null is left out.
                copy->setParent(technique);
                technique->_passes.pushBack(copy);
            }
        }
        return true;
    });
}

} // namespace fw
