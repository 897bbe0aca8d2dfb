// Shared by the 3D physics tests: a world with the default settings, bodies
// made in one line, fixed 60 Hz steps, and the autoreleased objects dropped
// after each test.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"

namespace fw::test {

inline Mat4 translation(const Vec3& at)
{
    Mat4 m;
    Mat4::createTranslation(at, &m);
    return m;
}

// A box body of the given full size; mass 0 makes it static.
inline Physics3DRigidBody* boxBody(float mass, const Vec3& at, const Vec3& size = Vec3(1, 1, 1),
                                   bool disableSleep = false)
{
    Physics3DRigidBodyDescriptor des;
    des.mass = mass;
    des.shape = Physics3DShape::createBox(size);
    des.originalTransform = translation(at);
    des.disableSleep = disableSleep;
    return Physics3DRigidBody::create(&des);
}

inline void expectVec3Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class Physics3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = Physics3DWorld::create(nullptr);
        world->retain();
    }

    void TearDown() override
    {
        if (world) {
            world->release();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            world->stepSimulate(1.0f / 60.0f);
        }
    }

    // A static floor whose top is y = 0 and a unit box resting on it.
    struct Stack {
        Physics3DRigidBody* floor;
        Physics3DRigidBody* box;
    };
    Stack stack()
    {
        Stack s{boxBody(0, Vec3(0, -0.5f, 0), Vec3(10, 1, 10)), boxBody(1, Vec3(0, 0.5f, 0))};
        world->addPhysics3DObject(s.floor);
        world->addPhysics3DObject(s.box);
        return s;
    }

    // The contact manifolds that hold points, as the dispatcher lists them.
    std::vector<const btPersistentManifold*> touchingManifolds() const
    {
        std::vector<const btPersistentManifold*> out;
        btDispatcher* dispatcher = world->getBulletWorld()->getDispatcher();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            if (dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0) {
                out.push_back(dispatcher->getManifoldByIndexInternal(i));
            }
        }
        return out;
    }

    Physics3DWorld* world = nullptr;
};

} // namespace fw::test
