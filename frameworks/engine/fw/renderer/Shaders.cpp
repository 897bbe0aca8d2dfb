// The texts live in shaders/, grouped by what draws with them; the extern
// declarations of Shaders.h, seen first, give them external linkage.
#include "renderer/Shaders.h"

#include "renderer/shaders/Shaders2D.h"
#include "renderer/shaders/Shaders3D.h"
#include "renderer/shaders/ShadersLabel.h"
