/*
 * Forwards stack operations to a single registered host, held as a plain pointer that is neither
 * owned nor locked. The selector comes from one function, so every helper acts on the same stack.
 */
#include "math/MatrixStackCompat.h"

namespace fw {

namespace {
MatrixStackHost* s_host = nullptr;
constexpr int kModelViewStack = 0;
} // namespace

void setMatrixStackHost(MatrixStackHost* host)
{
    s_host = host;
}

MatrixStackHost* getMatrixStackHost()
{
    return s_host;
}

int kmGLGetMatrixMode()
{
    return kModelViewStack;
}

void kmGLPushMatrix()
{
    if (s_host) {
        s_host->pushMatrixStack(kmGLGetMatrixMode());
    }
}

void kmGLPopMatrix()
{
    if (s_host) {
        s_host->popMatrixStack(kmGLGetMatrixMode());
    }
}

void kmGLLoadMatrix(const Mat4& m)
{
    if (s_host) {
        s_host->loadMatrixStack(kmGLGetMatrixMode(), m);
    }
}

void kmGLTranslatef(float x, float y, float z)
{
    if (s_host) {
        Mat4 t;
        Mat4::createTranslation(x, y, z, &t);
        // Multiplied on the right, so the offset is applied to points before whatever the stack
        // top already does.
        s_host->multiplyMatrixStack(kmGLGetMatrixMode(), t);
    }
}

} // namespace fw
