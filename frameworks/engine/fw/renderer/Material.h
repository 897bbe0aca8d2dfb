// How a 3D mesh is drawn: techniques of passes read from a ".material" file, a
// parsed properties tree or a single program state; one technique is current.
#pragma once

#include <cstddef>
#include <string>

#include "base/fwVector.h"
#include "renderer/RenderState.h"
#include "renderer/Technique.h"

namespace fw {

class GLProgramState;
class Pass;
class Properties;
class Technique;

class Material : public RenderState {
public:
    // "file.material" or "file.material#id/id": null when the file does not
    // resolve, or when no material namespace is found in it.
    static Material* createWithFilename(const std::string& path);
    // Parses the given namespace as the material; the caller keeps the tree.
    static Material* createWithProperties(Properties* materialProperties);
    // One technique of one pass drawing with the program state.
    static Material* createWithGLStateProgram(GLProgramState* programState);

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // The current technique; null while there is none.
    Technique* getTechnique() const { return _currentTechnique; }
    const Vector<Technique*>& getTechniques() const { return _techniques; }
    ptrdiff_t getTechniqueCount() const { return _techniques.size(); }
    // Null for an index outside the list.
    Technique* getTechniqueByIndex(ptrdiff_t index) const;
    Technique* getTechniqueByName(const std::string& name) const;
    // Makes the named technique current; an unknown name changes nothing.
    void setTechnique(const std::string& techniqueName);
    // Appends and retains; the current technique stays.
    void addTechnique(Technique* technique);

    // A node of the scene graph, known here only as a Ref (not retained);
    // nothing here sets it. Passes without a program state draw with this
    // node's (see Pass::setNodeProgramStateResolver).
    Ref* getTarget() const { return _target; }
    void setTarget(Ref* target) { _target = target; }

    // Autoreleased deep copy: techniques and passes cloned, the current
    // technique chosen by name; the name stays empty and the target null.
    virtual Material* clone() const;

    Material() = default;
    ~Material() override = default;

protected:
    bool initWithGLProgramState(GLProgramState* state);
    bool initWithFile(const std::string& path);
    bool initWithProperties(Properties* materialProperties);

    // What clone copies, into a new material of any subclass: the render
    // state, a clone of every technique and the current one by name.
    void copyInto(Material* material) const;

    bool parseProperties(Properties* materialProperties);
    bool parseTechnique(Properties* techniqueProperties);
    bool parsePass(Pass* pass, Properties* passProperties);
    bool parseShader(Pass* pass, Properties* shaderProperties);
    bool parseSampler(GLProgramState* glProgramState, Properties* samplerProperties);
    bool parseRenderState(RenderState* renderState, Properties* properties);

    std::string _name;
    Vector<Technique*> _techniques;
    Technique* _currentTechnique = nullptr;
    Ref* _target = nullptr;
};

} // namespace fw
