// The components that scene files name, registered with the object factory
// by class name when the program starts. The library's link options keep
// this file in every program that links it, so a scene reader that knows the
// classes only by name still finds them.
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ComAttribute.h"
#include "editor-support/atelier/ComAudio.h"

extern "C" void fw_atelier_scene_component_types();
extern "C" void fw_atelier_scene_component_types()
{}

namespace atelier {
namespace {

const fw::ObjectFactory::TInfo s_audioType("ComAudio", &ComAudio::createInstance);
const fw::ObjectFactory::TInfo s_attributeType("ComAttribute", &ComAttribute::createInstance);

} // namespace
} // namespace atelier
