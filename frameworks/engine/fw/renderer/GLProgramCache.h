// The registry of shader programs by key. On first use it builds the engine's
// built-in programs; other code adds its own programs under its own keys.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace fw {

class EventListenerCustom;
class GLProgram;

class GLProgramCache : public Ref {
public:
    // Created on first use with every built-in program compiled and linked.
    static GLProgramCache* getInstance();
    static void destroyInstance();

    // An empty cache of its own, without the built-in programs.
    GLProgramCache() = default;

    // Null when the key is not present; no reference is added.
    GLProgram* getGLProgram(const std::string& key) const;
    // Replaces (and releases) what the key held; a null program is allowed.
    void addGLProgram(GLProgram* program, const std::string& key);

    // Keys already present keep their programs.
    void loadDefaultGLPrograms();
    // Rebuilds the built-in programs in their own objects after the GL
    // context was lost (the alpha-companion programs are not rebuilt).
    void reloadDefaultGLPrograms();
    // Rebuilds the lit 3D programs with the configuration's current light counts.
    void reloadDefaultGLProgramsRelativeToLights();

    // The lines put in front of the lit programs' texts for these counts.
    static std::string getShaderMacrosForLight(int directionalLights, int pointLights, int spotLights);

    ~GLProgramCache() override;

private:
    bool init();
    // Builds the program as built-in type `type`; other types do nothing.
    void loadDefaultGLProgram(GLProgram* program, int type);

    std::unordered_map<std::string, GLProgram*> _programs;
    EventListenerCustom* _configListener = nullptr;

    static GLProgramCache* s_instance;
};

} // namespace fw
