// The GL facts of the current context for Configuration::gatherGPUInfo, as
// they are or with the vertex-array objects hidden, so that a test can run the
// drawing paths with and without them on one context.
#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "base/Configuration.h"

namespace fw::test {

inline const Configuration::GLQueries& glQueriesWithVAO(bool withVAO)
{
    static std::string without;
    static Configuration::GLQueries real{[](unsigned int name) { return glGetString(name); },
                                         [](unsigned int name, int* value) { glGetIntegerv(name, value); },
                                         []() { return static_cast<unsigned int>(glGetError()); }};
    static Configuration::GLQueries stripped{[](unsigned int name) {
                                                 if (name != GL_EXTENSIONS) {
                                                     return glGetString(name);
                                                 }
                                                 without = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
                                                 for (size_t at; (at = without.find("vertex_array_object")) !=
                                                                 std::string::npos;) {
                                                     without.replace(at, 19, "no_arrays");
                                                 }
                                                 return reinterpret_cast<const GLubyte*>(without.c_str());
                                             },
                                             [](unsigned int name, int* value) { glGetIntegerv(name, value); },
                                             []() { return static_cast<unsigned int>(glGetError()); }};
    return withVAO ? real : stripped;
}

} // namespace fw::test
