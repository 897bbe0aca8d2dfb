/*
 * Builds the horizontal, vertical and relative boxes: each create hands createInitialized an init
 * function, and the plain init runs the base layout's init before presetting the layout type. The
 * sized variants share one template helper, which runs the box's own init and then sets the
 * content size. A failing init returns false up the chain, so no size is set after it.
 */
#include "ui/LayoutBoxes.h"

#include "base/fwCreate.h"

namespace fw::ui {

namespace {

template <class Box>
bool initBoxWithSize(Box* box, const Size& size)
{
    // The size comes after init, so the box already has its layout type when its content size
    // changes.
    if (!box->init()) {
        return false;
    }
    box->setContentSize(size);
    return true;
}

} // namespace

HBox* HBox::create()
{
    return createInitialized<HBox>(&HBox::init);
}

HBox* HBox::create(const Size& size)
{
    return createInitialized<HBox>(&HBox::initWithSize, size);
}

bool HBox::init()
{
    if (!Layout::init()) {
        return false;
    }
    setLayoutType(Type::HORIZONTAL);
    return true;
}

bool HBox::initWithSize(const Size& size)
{
    return initBoxWithSize(this, size);
}

VBox* VBox::create()
{
    return createInitialized<VBox>(&VBox::init);
}

VBox* VBox::create(const Size& size)
{
    return createInitialized<VBox>(&VBox::initWithSize, size);
}

bool VBox::init()
{
    if (!Layout::init()) {
        return false;
    }
    setLayoutType(Type::VERTICAL);
    return true;
}

bool VBox::initWithSize(const Size& size)
{
    return initBoxWithSize(this, size);
}

RelativeBox* RelativeBox::create()
{
    return createInitialized<RelativeBox>(&RelativeBox::init);
}

RelativeBox* RelativeBox::create(const Size& size)
{
    return createInitialized<RelativeBox>(&RelativeBox::initWithSize, size);
}

bool RelativeBox::init()
{
    if (!Layout::init()) {
        return false;
    }
    setLayoutType(Type::RELATIVE);
    return true;
}

bool RelativeBox::initWithSize(const Size& size)
{
    return initBoxWithSize(this, size);
}

} // namespace fw::ui
