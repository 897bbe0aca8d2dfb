#include "editor-support/atelier/InputDelegate.h"

namespace atelier {

InputDelegate::InputDelegate() = default;

InputDelegate::~InputDelegate() = default;

} // namespace atelier
