// A node's shader program state: shared per program, bound to the node, and
// kept (with its uniforms) when the same program is set again.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "CameraTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

namespace fw::test {
namespace {

class NodeProgramTest : public CameraGLTest {};

TEST_F(NodeProgramTest, SettingTheProgramInUseKeepsTheState)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    ASSERT_NE(program, nullptr);
    Node* node = Node::create();
    EXPECT_EQ(node->getGLProgram(), nullptr);

    node->setGLProgram(program);
    GLProgramState* state = node->getGLProgramState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getNodeBinding(), node);
    EXPECT_EQ(node->getGLProgram(), program);
    EXPECT_EQ(state, GLProgramState::getOrCreateWithGLProgram(program)) << "the program's shared state";

    node->setGLProgram(program);
    EXPECT_EQ(node->getGLProgramState(), state);

    GLProgramState* own = GLProgramState::create(program);
    const unsigned before = own->getReferenceCount();
    node->setGLProgramState(own);
    EXPECT_EQ(own->getReferenceCount(), before + 1);
    EXPECT_EQ(own->getNodeBinding(), node);
    node->setGLProgramState(nullptr);
    EXPECT_EQ(own->getReferenceCount(), before);
    EXPECT_EQ(node->getGLProgram(), nullptr);
}

} // namespace
} // namespace fw::test
