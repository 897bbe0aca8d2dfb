// Everything of the math module in one include.
#pragma once

#include "math/AffineTransform.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/MathBase.h"
#include "math/MathUtil.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "math/VertexLine.h"
