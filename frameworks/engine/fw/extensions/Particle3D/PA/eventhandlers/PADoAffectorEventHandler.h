// Applies a named affector of the technique, or of a sibling technique, to the particle that met the condition, whether or not the affector is enabled.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"

namespace fw {

class PADoAffectorEventHandler : public PAEventHandler {
public:
    static PADoAffectorEventHandler* create();

    void handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PAEventHandler* handler) override;

    const std::string& getAffectorName() const { return _affectorName; }
    void setAffectorName(const std::string& name) { _affectorName = name; }
    bool getPrePost() const { return _prePost; }
    // Wraps the application in the affector's begin and end of update.
    void setPrePost(bool prePost) { _prePost = prePost; }

protected:
    PADoAffectorEventHandler() = default;

    std::string _affectorName;
    bool _prePost = false;
};

} // namespace fw
