// A render that hears its system's particles come and go: from prepare it
// listens to the effect system it draws, until unprepare, its own end or
// the system's. When it stops, the system's records forget their render
// data, which the render owns.
#pragma once

#include "extensions/Particle3D/PA/renderers/PARender.h"
#include "extensions/Particle3D/PA/system/PAListener.h"

namespace fw {

class PAListeningRender : public PARender, public PAListener {
public:
    void onListenerDropped(PAParticleSystem3D* system) override;
    // Stops listening to the effect system drawn, if any, and drops what
    // prepare made, whatever prepare got to.
    void unprepare() override;

protected:
    // Takes down what prepare made; the listener stays.
    virtual void dropParts() = 0;

    void listenTo(PAParticleSystem3D* system);
    // Leaves system's listeners and clears its records' render data.
    void stopListening(PAParticleSystem3D* system);
    // For a destructor: stops listening to the system still heard, if any.
    void stopListening();

    // The system this render listens to, until it drops the render.
    PAParticleSystem3D* _listenedSystem = nullptr;
};

} // namespace fw
