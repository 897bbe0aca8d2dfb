/*
 * Checks that the kmGL functions pass their work to a registered host as calls carrying a stack
 * selector, and do nothing when no host is set. A recording host logs the calls in order and keeps
 * the last matrix it was given. The host pointer is global state, so each test must leave it null
 * for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/MatrixStackCompat.h"

using fw::Mat4;

namespace {

// Records what reaches the stacks' owner.
class RecordingHost : public fw::MatrixStackHost {
public:
    std::vector<std::string> calls;
    Mat4 last;

    void pushMatrixStack(int selector) override { calls.push_back("push " + std::to_string(selector)); }
    void popMatrixStack(int selector) override { calls.push_back("pop " + std::to_string(selector)); }
    void loadMatrixStack(int selector, const Mat4& m) override
    {
        calls.push_back("load " + std::to_string(selector));
        last = m;
    }
    void multiplyMatrixStack(int selector, const Mat4& m) override
    {
        calls.push_back("multiply " + std::to_string(selector));
        last = m;
    }
};

// Ties the registration to a scope. Declared after the host, it is destroyed first, so the global
// pointer is cleared before the host goes away, even when a fatal assertion leaves the test early.
struct HostScope {
    explicit HostScope(fw::MatrixStackHost* h) { fw::setMatrixStackHost(h); }
    ~HostScope() { fw::setMatrixStackHost(nullptr); }
};

} // namespace

TEST(MatrixStackCompat, ForwardsToTheModelViewStack)
{
    RecordingHost host;
    HostScope scope(&host);
    EXPECT_EQ(fw::kmGLGetMatrixMode(), 0);

    fw::kmGLPushMatrix();
    const Mat4 loaded(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    fw::kmGLLoadMatrix(loaded);
    EXPECT_EQ(host.last, loaded);
    fw::kmGLTranslatef(1, 2, 3);
    Mat4 translation;
    Mat4::createTranslation(1, 2, 3, &translation);
    // A translation reaches the host as a ready-made matrix through the multiply call.
    EXPECT_EQ(host.last, translation);
    fw::kmGLPopMatrix();

    EXPECT_EQ(host.calls, (std::vector<std::string>{"push 0", "load 0", "multiply 0", "pop 0"}));
}

TEST(MatrixStackCompat, WithoutHostNothingHappens)
{
    // With a host left over from another test the calls below would prove nothing, so the test
    // stops here if one is set.
    ASSERT_EQ(fw::getMatrixStackHost(), nullptr);
    fw::kmGLPushMatrix();
    fw::kmGLLoadMatrix(Mat4::IDENTITY);
    fw::kmGLTranslatef(1, 0, 0);
    fw::kmGLPopMatrix();
}
