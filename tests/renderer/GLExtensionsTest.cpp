#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "app/HostGLExtensions.h"
#include "renderer/GLExtensions.h"

namespace fw {
namespace {

// A platform that offers what the case lists and finds every entry point
// except the missing one.
std::set<std::string> s_offered;
std::string s_missing;
int s_entryPoint;

bool offered(const char* name)
{
    return s_offered.count(name) != 0;
}

void* found(const char* name)
{
    return s_missing == name ? nullptr : &s_entryPoint;
}

TEST(GLExtensions, AnExtensionCountsOnlyWithAllItsEntryPoints)
{
    struct Case {
        std::set<std::string> offered;
        std::string missing;
        bool vao;
        bool mapBuffer;
    };
    const Case cases[] = {
        {{}, "", false, false},
        {{"GL_OES_vertex_array_object", "GL_OES_mapbuffer"}, "", true, true},
        {{"GL_OES_vertex_array_object"}, "glBindVertexArrayOES", false, false},
        {{"GL_OES_vertex_array_object", "GL_OES_mapbuffer"}, "glUnmapBufferOES", true, false},
    };
    for (const Case& c : cases) {
        s_offered = c.offered;
        s_missing = c.missing;
        const GLExtFunctions& ext = loadGLExtensions(GLExtensionSource{&offered, &found});
        EXPECT_EQ(&ext, &glExt());
        EXPECT_EQ(ext.genVertexArraysOES != nullptr, c.vao) << c.missing;
        EXPECT_EQ(ext.bindVertexArrayOES != nullptr, c.vao) << c.missing;
        EXPECT_EQ(ext.deleteVertexArraysOES != nullptr, c.vao) << c.missing;
        EXPECT_EQ(ext.mapBufferOES != nullptr, c.mapBuffer) << c.missing;
        EXPECT_EQ(ext.unmapBufferOES != nullptr, c.mapBuffer) << c.missing;
    }
    // A platform that answers nothing leaves the table empty.
    EXPECT_EQ(loadGLExtensions(GLExtensionSource{nullptr, nullptr}).genVertexArraysOES, nullptr);
    // The other tests' context gets its real table back.
    loadHostGLExtensions();
}

} // namespace
} // namespace fw
