// The fixed-function style matrix helpers that older scripts call
// (kmGLPushMatrix and its kin). They act on the owner of the engine's matrix
// stacks, which registers itself here, so the math types need not know it.
#pragma once

#include "math/Mat4.h"

namespace fw {

// Implemented by the owner of the matrix stacks. Selector 0 is the
// model-view stack, 1 the projection stack, 2 the texture stack.
class MatrixStackHost {
public:
    virtual void pushMatrixStack(int selector) = 0;
    virtual void popMatrixStack(int selector) = 0;
    // Replaces the top of the stack.
    virtual void loadMatrixStack(int selector, const Mat4& m) = 0;
    // top = top × m.
    virtual void multiplyMatrixStack(int selector, const Mat4& m) = 0;

protected:
    ~MatrixStackHost() = default;
};

// Null detaches; the helpers then do nothing. The host must detach before it
// goes away.
void setMatrixStackHost(MatrixStackHost* host);
MatrixStackHost* getMatrixStackHost();

// The stack the helpers act on: always the model-view stack, nothing in the
// engine changes it.
int kmGLGetMatrixMode();

void kmGLPushMatrix();
void kmGLPopMatrix();
void kmGLLoadMatrix(const Mat4& m);
void kmGLTranslatef(float x, float y, float z);

} // namespace fw
