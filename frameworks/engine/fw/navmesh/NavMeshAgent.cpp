/*
 * Ties a node to one agent of a Detour crowd and carries position, state and parameters between
 * them. Entering the scene adds the component to the scene's mesh, which calls back joinCrowd and
 * setQuery; leaving undoes both. Calls such as move, pause and the setters only record what is
 * wanted, and beforeCrowdStep passes it on at the next update. After the crowd has moved,
 * afterCrowdStep writes the position back to the node and turns it along the velocity. The sync
 * flag decides which of the two directions runs.
 */
#include "navmesh/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/fwCreate.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshOwner.h"

// The crowd keeps each agent's off-mesh animation in a private table that
// this Detour gives no accessor for. An explicit instantiation may name a
// private member, which lets the table be reached without copying the
// crowd's layout.
using CrowdAnimsMember = dtCrowdAgentAnimation* dtCrowd::*;
CrowdAnimsMember crowdAnimsMember();
template <CrowdAnimsMember M>
struct CrowdAnimsAccess {
    friend CrowdAnimsMember crowdAnimsMember() { return M; }
};
// This instantiation is what defines crowdAnimsMember(), declared above; without it the calls
// below would not link.
template struct CrowdAnimsAccess<&dtCrowd::m_agentAnims>;

namespace fw {
namespace {

// Beyond this speed on any axis the node turns to face where it walks.
constexpr float kTurnSpeed = 0.3f;

// The whole struct is reset first, so fields not set here hold zeros and nothing from earlier use.
void toDetour(const NavMeshAgentParameters& p, dtCrowdAgentParams* out)
{
    *out = dtCrowdAgentParams();
    out->radius = p.radius;
    out->height = p.height;
    out->maxAcceleration = p.maxAcceleration;
    out->maxSpeed = p.maxSpeed;
    out->collisionQueryRange = p.collisionQueryRange;
    out->pathOptimizationRange = p.pathOptimizationRange;
    out->separationWeight = p.separationWeight;
    out->updateFlags = p.updateFlags;
    out->obstacleAvoidanceType = p.obstacleAvoidanceType;
    out->queryFilterType = p.queryFilterType;
    out->userData = nullptr;
}

// Takes world positions into the space the node's own position is given in; without a parent the
// two are the same.
Mat4 parentInverse(const Node* owner)
{
    const Node* parent = owner->getParent();
    return parent ? parent->getWorldToNodeTransform() : Mat4::IDENTITY;
}

} // namespace

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() = default;

const std::string& NavMeshAgent::getNavMeshAgentComponentName()
{
    static const std::string name = "___NavMeshAgentComponent___";
    return name;
}

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParameters& param)
{
    return createInitialized<NavMeshAgent>([&](NavMeshAgent* agent) {
        agent->_param = param;
        agent->setName(getNavMeshAgentComponentName());
        return true;
    });
}

void NavMeshAgent::onEnter()
{
    // An id other than -1 means the agent is already in a crowd, so a repeated enter does nothing.
    if (_agentID != -1) {
        return;
    }
    Component::onEnter();
    if (NavMesh* mesh = navMeshOf(_owner)) {
        mesh->addNavMeshAgent(this);
    }
}

void NavMeshAgent::onExit()
{
    if (_agentID == -1) {
        return;
    }
    Component::onExit();
    if (NavMesh* mesh = navMeshOf(_owner)) {
        mesh->removeNavMeshAgent(this);
    }
}

void NavMeshAgent::joinCrowd(dtCrowd* crowd)
{
    _crowd = crowd;
    if (!crowd) {
        _agentID = -1;
        return;
    }
    dtCrowdAgentParams params;
    toDetour(_param, &params);
    const Vec3 position = _owner ? worldPosition(_owner) : Vec3();
    const float pos[3] = {position.x, position.y, position.z};
    // Detour answers -1 when the crowd is full, and inCrowd() then stays false.
    _agentID = crowd->addAgent(pos, &params);
}

void NavMeshAgent::leaveCrowd(dtCrowd* crowd)
{
    if (crowd && _agentID >= 0) {
        crowd->removeAgent(_agentID);
    }
    // The id is forgotten along with the crowd, because Detour gives a freed index to the next
    // agent added.
    _crowd = nullptr;
    _agentID = -1;
}

void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback)
{
    // Nothing is sent yet: beforeCrowdStep makes the request, so of several moves before it only
    // the last counts.
    _destination = destination;
    _moveCallback = callback;
    _needUpdateAgent = true;
    _needMove = true;
}

void NavMeshAgent::pause()
{
    if (_state != STATE_STOPPED) {
        // This is the value of Detour's invalid state, in which the crowd does not steer the
        // agent. It reaches the crowd with the next syncToAgent.
        _state = STATE_STOPPED;
        _needUpdateAgent = true;
    }
}

void NavMeshAgent::resume()
{
    if (_state == STATE_STOPPED) {
        _state = STATE_WALKING;
        _needUpdateAgent = true;
    }
}

void NavMeshAgent::stop()
{
    if (_state != STATE_STOPPED) {
        _state = STATE_STOPPED;
        _needUpdateAgent = true;
    }
}

void NavMeshAgent::completeOffMeshLink()
{
    if (inCrowd() && _state == STATE_OFFMESH) {
        _state = STATE_WALKING;
        _needUpdateAgent = true;
    }
}

void NavMeshAgent::setAutoTraverseOffMeshLink(bool isAuto)
{
    // Changes the crowd's own animation entry, and only while the agent is on a link. Detour
    // carries an agent across only while that entry is active.
    if (inCrowd() && _state == STATE_OFFMESH) {
        (_crowd->*crowdAnimsMember())[_agentID].active = isAuto;
    }
}

OffMeshLinkData NavMeshAgent::getCurrentOffMeshLinkData() const
{
    OffMeshLinkData data;
    if (!inCrowd() || _state != STATE_OFFMESH || _agentID >= _crowd->getAgentCount()) {
        return data;
    }
    const dtCrowdAgentAnimation& anim = (_crowd->*crowdAnimsMember())[_agentID];
    // The entry's points count only while it is active; otherwise the default data goes back.
    if (!anim.active) {
        return data;
    }
    const Mat4 m = _owner ? parentInverse(_owner) : Mat4::IDENTITY;
    m.transformPoint(Vec3(anim.startPos[0], anim.startPos[1], anim.startPos[2]), &data.startPosition);
    m.transformPoint(Vec3(anim.endPos[0], anim.endPos[1], anim.endPos[2]), &data.endPosition);
    return data;
}

Vec3 NavMeshAgent::getCurrentVelocity() const
{
    if (!inCrowd()) {
        return Vec3();
    }
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    return agent ? Vec3(agent->vel[0], agent->vel[1], agent->vel[2]) : Vec3();
}

void NavMeshAgent::syncToAgent()
{
    if (!inCrowd() || !_owner) {
        return;
    }
    dtCrowdAgent* agent = _crowd->getEditableAgent(_agentID);
    if (!agent) {
        return;
    }
    const Vec3 position = worldPosition(_owner);
    agent->npos[0] = position.x;
    agent->npos[1] = position.y;
    agent->npos[2] = position.z;
    // State and parameters are written only after a change here; doing it every frame would
    // overwrite states the crowd sets itself, such as being on a link.
    if (_needUpdateAgent) {
        toDetour(_param, &agent->params);
        agent->state = _state;
        _needUpdateAgent = false;
    }
}

void NavMeshAgent::syncToNode()
{
    if (!inCrowd() || !_owner) {
        return;
    }
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    if (!agent) {
        return;
    }
    const Mat4 m = parentInverse(_owner);
    Vec3 position;
    m.transformPoint(Vec3(agent->npos[0], agent->npos[1], agent->npos[2]), &position);
    _owner->setPosition3D(position);
    // Taken from the crowd so that a link it has started on shows in isOnOffMeshLink().
    _state = agent->state;
    const Vec3 velocity(agent->vel[0], agent->vel[1], agent->vel[2]);
    // One axis over the limit is enough to turn; a velocity of (0.2, 0, 0.25) keeps the old
    // facing, so a nearly still agent does not jitter.
    if (!_needAutoOrientation || (std::fabs(velocity.x) <= kTurnSpeed && std::fabs(velocity.y) <= kTurnSpeed &&
                                  std::fabs(velocity.z) <= kTurnSpeed)) {
        return;
    }
    const Vec3 axes = _refAxes.getNormalized();
    Vec3 direction;
    m.transformVector(velocity, &direction);
    direction.normalize();
    // Rounding can push the product just past 1, for which acos would give NaN.
    const float cosAngle = std::clamp(axes.dot(direction), -1.0f, 1.0f);
    Vec3 axis;
    Vec3::cross(axes, direction, &axis);
    if (axis.lengthSquared() < 1.0e-12f) {
        // Parallel: no turn. Opposite: half a turn about the up axis made
        // square to the reference (the x axis when the reference is up).
        if (cosAngle > 0.0f) {
            _owner->setRotationQuat(Quaternion());
            return;
        }
        const Vec3 up(0.0f, 1.0f, 0.0f);
        axis = up - axes * up.dot(axes);
        if (axis.lengthSquared() < 1.0e-12f) {
            axis = Vec3(1.0f, 0.0f, 0.0f);
        }
        axis.normalize();
    } else {
        axis.normalize();
    }
    // With the default reference (0, 0, 1) and a walk along +x, the axis is (0, 1, 0) and the
    // angle a quarter turn.
    _owner->setRotationQuat(Quaternion(axis, std::acos(cosAngle)));
}

void NavMeshAgent::beforeCrowdStep(float dt)
{
    // The callback runs before the sync and the request below, so a move() made in it is handled
    // in this same step.
    if (_state != STATE_STOPPED) {
        _totalTimeAfterMove += dt;
        if (_moveCallback) {
            // A copy: the callback may replace itself through move().
            MoveCallback callback = _moveCallback;
            callback(this, _totalTimeAfterMove);
        }
    }
    if (_syncFlag & NODE_TO_AGENT) {
        syncToAgent();
    }
    // On a link, or without a crowd or query, the request stays pending and is tried again at the
    // next step.
    if (_needMove && _crowd && _query && _agentID >= 0 && _state != STATE_OFFMESH) {
        _state = STATE_WALKING;
        _totalTimeAfterMove = 0.0f;
        const float target[3] = {_destination.x, _destination.y, _destination.z};
        dtPolyRef ref = 0;
        float nearest[3] = {target[0], target[1], target[2]};
        // Moves the target onto the closest polygon within the crowd's search box. If there is
        // none, ref stays 0, which Detour refuses as a target.
        _query->findNearestPoly(target, _crowd->getQueryExtents(), _crowd->getFilter(0), &ref, nearest);
        _crowd->requestMoveTarget(_agentID, ref, nearest);
        _needMove = false;
    }
}

void NavMeshAgent::afterCrowdStep(float /*dt*/)
{
    if (_syncFlag & AGENT_TO_NODE) {
        syncToNode();
    }
}

} // namespace fw
