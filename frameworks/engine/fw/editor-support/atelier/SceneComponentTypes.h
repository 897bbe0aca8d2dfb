// The components that scene files name by class ("ComRender",
// "ComController", "ComAudio", "ComAttribute", "ComExtensionData"), made known
// to the object factory. The scene reader registers them when it is made; a
// program that makes them by class name without one calls this first.
// Registering again changes nothing.
#pragma once

namespace atelier {

void registerSceneComponentTypes();

} // namespace atelier
