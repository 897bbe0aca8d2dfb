// One way of drawing a material: an ordered list of passes, each a draw.
#pragma once

#include <cstddef>
#include <string>

#include "base/fwVector.h"
#include "renderer/Pass.h"
#include "renderer/RenderState.h"

namespace fw {

class GLProgramState;
class Material;
class Pass;

class Technique : public RenderState {
public:
    // Autoreleased; the material is the parent (not retained).
    static Technique* create(Material* parent);
    // The same with one pass drawing with the program state.
    static Technique* createWithGLProgramState(Material* parent, GLProgramState* state);

    // Appends and retains.
    void addPass(Pass* pass);
    const Vector<Pass*>& getPasses() const { return _passes; }
    ptrdiff_t getPassCount() const { return _passes.size(); }
    // Null for an index outside the list.
    Pass* getPassByIndex(ptrdiff_t index) const;

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // Autoreleased: same name and block, every pass cloned into it.
    Technique* clone() const;

    Technique() = default;
    ~Technique() override = default;

protected:
    friend class Material;

    bool init(Material* parent);

    std::string _name;
    Vector<Pass*> _passes;
};

} // namespace fw
