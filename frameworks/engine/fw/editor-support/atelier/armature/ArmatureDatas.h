// Every armature record at once, for code that reads several kinds.
#pragma once

#include "editor-support/atelier/armature/AnimationData.h"
#include "editor-support/atelier/armature/ArmatureData.h"
#include "editor-support/atelier/armature/ArmatureDisplayData.h"
#include "editor-support/atelier/armature/BaseData.h"
#include "editor-support/atelier/armature/BoneData.h"
#include "editor-support/atelier/armature/ContourData.h"
#include "editor-support/atelier/armature/DisplayData.h"
#include "editor-support/atelier/armature/FrameData.h"
#include "editor-support/atelier/armature/MovementBoneData.h"
#include "editor-support/atelier/armature/MovementData.h"
#include "editor-support/atelier/armature/ParticleDisplayData.h"
#include "editor-support/atelier/armature/SpriteDisplayData.h"
#include "editor-support/atelier/armature/TextureData.h"
