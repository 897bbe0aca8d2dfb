// How a navigation-mesh agent moves and avoids others: its size, speed limits,
// look-ahead ranges and the crowd behaviours it uses. Copied into the crowd
// agent field by field.
#pragma once

#include <cstdint>

namespace fw {

struct NavMeshAgentParameters {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    // Conventionally 12 and 30 agent radii.
    float collisionQueryRange = 0.6f * 12.0f;
    float pathOptimizationRange = 0.6f * 30.0f;
    float separationWeight = 2.0f;
    // Anticipate turns (1), obstacle avoidance (2), visibility optimisation (8)
    // and topology optimisation (16); no separation (4).
    uint8_t updateFlags = 27;
    // Which of the crowd's obstacle-avoidance parameter sets the agent uses.
    uint8_t obstacleAvoidanceType = 3;
    uint8_t queryFilterType = 0;
};

} // namespace fw
