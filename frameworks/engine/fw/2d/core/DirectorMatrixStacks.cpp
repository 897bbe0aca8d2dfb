// The director's matrix stacks: the model-view and texture stacks, one
// projection stack per eye, and the bridge through which the renderer's
// immediate drawing reaches them.
#include <vector>

#include "2d/core/Director.h"
#include "base/fwLog.h"

namespace fw {

namespace {

// Room the matrix stacks keep, so visits of deep trees push without allocating.
constexpr size_t kMatrixStackRoom = 32;

} // namespace

// Leaves every stack with exactly one identity matrix, the state the other methods rely on when
// they call back() unchecked. The projection list ends up with a single stack, so an index of 1 or
// more is out of range until initProjectionMatrixStack makes more.
void Director::resetMatrixStack()
{
    _visitModelViews.clear();
    _visitModelViews.reserve(kMatrixStackRoom);
    _modelViewMatrixStack.clear();
    _projectionMatrixStackList.clear();
    _textureMatrixStack.clear();

    _modelViewMatrixStack.reserve(kMatrixStackRoom);
    _textureMatrixStack.reserve(kMatrixStackRoom);
    _modelViewMatrixStack.push_back(Mat4::IDENTITY);
    _projectionMatrixStackList.emplace_back();
    _projectionMatrixStackList.back().reserve(kMatrixStackRoom);
    _projectionMatrixStackList.back().push_back(Mat4::IDENTITY);
    _textureMatrixStack.push_back(Mat4::IDENTITY);
}

// Replaces all projection stacks, so matrices loaded before are lost. With stackCount 2, indexes 0
// and 1 are valid and each starts at identity. With 0 the list is empty: reads give identity and
// writes are dropped.
void Director::initProjectionMatrixStack(size_t stackCount)
{
    _projectionMatrixStackList.clear();
    for (size_t i = 0; i < stackCount; ++i) {
        _projectionMatrixStackList.emplace_back();
        _projectionMatrixStackList.back().reserve(kMatrixStackRoom);
        _projectionMatrixStackList.back().push_back(Mat4::IDENTITY);
    }
}

namespace {
// The stacks a selector names; null for an unknown selector.
std::vector<Mat4>* selectStack(MATRIX_STACK_TYPE type, std::vector<Mat4>& modelView,
                               std::vector<std::vector<Mat4>>& projection, std::vector<Mat4>& texture)
{
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
        return &modelView;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        // The selector reaches only the first eye's stack; the others need the methods that take
        // an index. The check matters after initProjectionMatrixStack(0), when there is no element
        // to point to.
        return projection.empty() ? nullptr : &projection[0];
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        return &texture;
    default:
        return nullptr;
    }
}

void pushTop(std::vector<Mat4>& stack)
{
    const Mat4 top = stack.back();
    stack.push_back(top);
}

// The last matrix of a stack stays: a script's extra pop must not leave the
// engine without a current matrix.
bool popTop(std::vector<Mat4>& stack, const char* what)
{
    if (stack.size() <= 1) {
        log("Director: %s stack holds only its last matrix; pop ignored", what);
        return false;
    }
    stack.pop_back();
    return true;
}
} // namespace

// _visitModelViews holds borrowed pointers to matrices not yet copied onto the model-view stack,
// so each matrix must stay alive until this runs. They are pushed oldest first, which keeps the
// last one current, as getMatrix reported it before: stack [I] with pointers to A and B becomes
// [I, A, B].
void Director::settleModelViews()
{
    for (const Mat4* modelView : _visitModelViews) {
        _modelViewMatrixStack.push_back(*modelView);
    }
    _visitModelViews.clear();
}

void Director::pushMatrix(MATRIX_STACK_TYPE type)
{
    // The visit matrices count as lying above the stack, so they are copied in first; otherwise
    // the push would duplicate the matrix beneath them.
    if (type == MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW) {
        settleModelViews();
    }
    if (auto* stack = selectStack(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack)) {
        pushTop(*stack);
    }
}

void Director::popMatrix(MATRIX_STACK_TYPE type)
{
    if (type == MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW) {
        settleModelViews();
    }
    if (auto* stack = selectStack(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack)) {
        popTop(*stack, "matrix");
    }
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type)
{
    loadMatrix(type, Mat4::IDENTITY);
}

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat)
{
    if (type == MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW) {
        settleModelViews();
    }
    if (auto* stack = selectStack(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack)) {
        stack->back() = mat;
    }
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat)
{
    if (type == MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW) {
        settleModelViews();
    }
    if (auto* stack = selectStack(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack)) {
        // The new matrix goes on the right of the current one, and the product replaces only the
        // top; the copy pushMatrix left below is untouched.
        stack->back() = stack->back() * mat;
    }
}

// Reads without settling, so it can stay const. A selector other than projection or texture, even
// an unknown one, gets the model-view matrix. The reference points into a stack or at a visit's
// matrix, so use it before that stack changes.
const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const
{
    if (type == MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) {
        return getProjectionMatrix(0);
    }
    if (type == MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE) {
        return _textureMatrixStack.back();
    }
    return _visitModelViews.empty() ? _modelViewMatrixStack.back() : *_visitModelViews.back();
}

namespace {
bool eyeInRange(size_t index, size_t count)
{
    // With 2 stacks, indexes 0 and 1 pass; index 2 is logged and refused, and the caller then
    // changes nothing.
    if (index < count) {
        return true;
    }
    log("Director: projection stack %zu does not exist (%zu stacks)", index, count);
    return false;
}
} // namespace

void Director::pushProjectionMatrix(size_t index)
{
    if (eyeInRange(index, _projectionMatrixStackList.size())) {
        pushTop(_projectionMatrixStackList[index]);
    }
}

void Director::popProjectionMatrix(size_t index)
{
    if (eyeInRange(index, _projectionMatrixStackList.size())) {
        popTop(_projectionMatrixStackList[index], "projection matrix");
    }
}

void Director::loadProjectionIdentityMatrix(size_t index)
{
    loadProjectionMatrix(Mat4::IDENTITY, index);
}

void Director::loadProjectionMatrix(const Mat4& mat, size_t index)
{
    if (eyeInRange(index, _projectionMatrixStackList.size())) {
        _projectionMatrixStackList[index].back() = mat;
    }
}

void Director::multiplyProjectionMatrix(const Mat4& mat, size_t index)
{
    if (eyeInRange(index, _projectionMatrixStackList.size())) {
        _projectionMatrixStackList[index].back() = _projectionMatrixStackList[index].back() * mat;
    }
}

const Mat4& Director::getProjectionMatrix(size_t index) const
{
    // Reading past the last stack falls back to identity without a log line, unlike the modifying
    // methods, which go through eyeInRange.
    if (index >= _projectionMatrixStackList.size()) {
        return Mat4::IDENTITY;
    }
    return _projectionMatrixStackList[index].back();
}

// The bridge takes the selector as a plain int and casts it unchecked; a value that names no stack
// ends as null in selectStack, and the call changes nothing.
void Director::MatrixStacks::pushMatrixStack(int selector)
{
    _director->pushMatrix(static_cast<MATRIX_STACK_TYPE>(selector));
}

void Director::MatrixStacks::popMatrixStack(int selector)
{
    _director->popMatrix(static_cast<MATRIX_STACK_TYPE>(selector));
}

void Director::MatrixStacks::loadMatrixStack(int selector, const Mat4& m)
{
    _director->loadMatrix(static_cast<MATRIX_STACK_TYPE>(selector), m);
}

void Director::MatrixStacks::multiplyMatrixStack(int selector, const Mat4& m)
{
    _director->multiplyMatrix(static_cast<MATRIX_STACK_TYPE>(selector), m);
}

} // namespace fw
