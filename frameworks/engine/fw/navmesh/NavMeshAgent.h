// A component that makes its node walk over the scene's navigation mesh as
// one agent of the mesh's crowd: scripts give it a destination and a
// callback; the crowd steers it, and after each step the node follows.
#pragma once

#include <functional>
#include <string>

#include "2d/Component.h"
#include "math/Vec3.h"
#include "navmesh/NavMeshAgentParameters.h"
#include "navmesh/OffMeshLinkData.h"

class dtCrowd;
class dtNavMeshQuery;

namespace fw {

class NavMeshAgent : public Component {
public:
    // Called every update while the agent is not stopped, with the seconds
    // since the last move request was sent to the crowd.
    using MoveCallback = std::function<void(NavMeshAgent* agent, float totalTimeAfterMove)>;

    enum NavMeshAgentSyncFlag {
        NONE = 0,
        NODE_TO_AGENT = 1,
        AGENT_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_AGENT | AGENT_TO_NODE,
    };

    // Crowd agent states as the agent keeps them.
    enum : uint8_t { STATE_STOPPED = 0, STATE_WALKING = 1, STATE_OFFMESH = 2 };

    static NavMeshAgent* create(const NavMeshAgentParameters& param);
    static const std::string& getNavMeshAgentComponentName();

    ~NavMeshAgent() override;

    void onEnter() override;
    void onExit() override;

    // Called by the navigation mesh.
    void joinCrowd(dtCrowd* crowd);
    void leaveCrowd(dtCrowd* crowd);
    void setQuery(dtNavMeshQuery* query) { _query = query; }
    void beforeCrowdStep(float dt);
    void afterCrowdStep(float dt);

    void move(const Vec3& destination, const MoveCallback& callback = nullptr);
    void pause();
    void resume();
    void stop();
    bool isOnOffMeshLink() const { return _state == STATE_OFFMESH; }
    void completeOffMeshLink();
    void setAutoTraverseOffMeshLink(bool isAuto);
    OffMeshLinkData getCurrentOffMeshLinkData() const;
    Vec3 getCurrentVelocity() const;
    Vec3 getVelocity() const { return getCurrentVelocity(); }

    void setRadius(float radius) { setParameter(&NavMeshAgentParameters::radius, radius); }
    float getRadius() const { return _param.radius; }
    void setHeight(float height) { setParameter(&NavMeshAgentParameters::height, height); }
    float getHeight() const { return _param.height; }
    void setMaxAcceleration(float maxAcceleration)
    {
        setParameter(&NavMeshAgentParameters::maxAcceleration, maxAcceleration);
    }
    float getMaxAcceleration() const { return _param.maxAcceleration; }
    void setMaxSpeed(float maxSpeed) { setParameter(&NavMeshAgentParameters::maxSpeed, maxSpeed); }
    float getMaxSpeed() const { return _param.maxSpeed; }
    void setSeparationWeight(float weight) { setParameter(&NavMeshAgentParameters::separationWeight, weight); }
    float getSeparationWeight() const { return _param.separationWeight; }
    void setObstacleAvoidanceType(uint8_t type) { setParameter(&NavMeshAgentParameters::obstacleAvoidanceType, type); }
    uint8_t getObstacleAvoidanceType() const { return _param.obstacleAvoidanceType; }
    const NavMeshAgentParameters& getParameters() const { return _param; }

    void setOrientationRefAxes(const Vec3& axes) { _refAxes = axes; }
    void setAutoOrientation(bool isAuto) { _needAutoOrientation = isAuto; }
    void setSyncFlag(int flag) { _syncFlag = flag; }
    int getSyncFlag() const { return _syncFlag; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // Node position into the crowd agent (and parameters when changed).
    void syncToAgent();
    // Crowd agent position, state and facing onto the node.
    void syncToNode();

    uint8_t getState() const { return _state; }
    int getAgentIndex() const { return _agentID; }
    const Vec3& getDestination() const { return _destination; }
    dtCrowd* getCrowd() const { return _crowd; }

    // Bare, for the script binding's "new"; create gives a ready one.
    NavMeshAgent();

private:
    bool inCrowd() const { return _crowd && _agentID >= 0; }
    // Changes one parameter; the crowd agent takes them at the next sync.
    template <typename T>
    void setParameter(T NavMeshAgentParameters::*parameter, T value)
    {
        _param.*parameter = value;
        _needUpdateAgent = true;
    }

    MoveCallback _moveCallback;
    NavMeshAgentParameters _param;
    int _syncFlag = NODE_AND_NODE;
    Vec3 _destination;
    Vec3 _refAxes{0.0f, 0.0f, 1.0f};
    uint8_t _state = STATE_WALKING;
    bool _needAutoOrientation = true;
    int _agentID = -1;
    bool _needUpdateAgent = true;
    bool _needMove = false;
    float _totalTimeAfterMove = 0.0f;
    void* _userData = nullptr;
    dtCrowd* _crowd = nullptr;
    dtNavMeshQuery* _query = nullptr;
};

} // namespace fw
