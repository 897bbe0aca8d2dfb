#include "math/MathBase.h"

namespace fw {

const std::string EMPTY_STRING;

} // namespace fw
