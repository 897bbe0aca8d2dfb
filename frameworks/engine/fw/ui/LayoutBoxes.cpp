#include "ui/LayoutBoxes.h"

#include <new>

namespace fw::ui {

namespace {

// new, the given initialisation, autorelease; the object is let go (its only
// reference) and null returned when the initialisation fails.
template <class Box, class Init>
Box* createBox(Init initialise)
{
    auto* box = new (std::nothrow) Box();
    if (box && initialise(box)) {
        box->autorelease();
        return box;
    }
    if (box) {
        box->release();
    }
    return nullptr;
}

template <class Box>
bool initBoxWithSize(Box* box, const Size& size)
{
    if (!box->init()) {
        return false;
    }
    box->setContentSize(size);
    return true;
}

} // namespace

HBox* HBox::create()
{
    return createBox<HBox>([](HBox* box) { return box->init(); });
}

HBox* HBox::create(const Size& size)
{
    return createBox<HBox>([&size](HBox* box) { return box->initWithSize(size); });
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
    return createBox<VBox>([](VBox* box) { return box->init(); });
}

VBox* VBox::create(const Size& size)
{
    return createBox<VBox>([&size](VBox* box) { return box->initWithSize(size); });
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
    return createBox<RelativeBox>([](RelativeBox* box) { return box->init(); });
}

RelativeBox* RelativeBox::create(const Size& size)
{
    return createBox<RelativeBox>([&size](RelativeBox* box) { return box->initWithSize(size); });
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
