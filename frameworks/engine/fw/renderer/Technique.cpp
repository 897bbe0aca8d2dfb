#include "renderer/Technique.h"

#include <new>

#include "base/fwMacros.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"

namespace fw {

Technique* Technique::create(Material* parent)
{
    auto* technique = new (std::nothrow) Technique();
    if (technique && technique->init(parent)) {
        technique->autorelease();
        return technique;
    }
    FW_SAFE_DELETE(technique);
    return nullptr;
}

Technique* Technique::createWithGLProgramState(Material* parent, GLProgramState* state)
{
    auto* technique = new (std::nothrow) Technique();
    if (!technique || !technique->init(parent)) {
        FW_SAFE_DELETE(technique);
        return nullptr;
    }
    Pass* pass = Pass::createWithGLProgramState(technique, state);
    if (!pass) {
        FW_SAFE_DELETE(technique);
        return nullptr;
    }
    technique->addPass(pass);
    technique->autorelease();
    return technique;
}

bool Technique::init(Material* parent)
{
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
    auto* technique = new (std::nothrow) Technique();
    if (!technique || !technique->init(nullptr)) {
        FW_SAFE_DELETE(technique);
        return nullptr;
    }
    technique->_name = _name;
    RenderState::cloneInto(technique);
    for (Pass* pass : _passes) {
        Pass* copy = pass->clone();
        if (copy) {
            copy->setParent(technique);
            technique->_passes.pushBack(copy);
        }
    }
    technique->autorelease();
    return technique;
}

} // namespace fw
