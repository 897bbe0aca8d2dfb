// The material tests' fixture: the renderer test context with a texture cache
// behind the director stand-in, a scratch folder for ".material" files, the
// shaders and images they name, and a mesh to draw them on.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Material.h"
#include "renderer/MeshVertexIndexData.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexAttribBinding.h"

namespace fw::test {

class MaterialDirector : public RenderDirector {
public:
    TextureCache* textureCache = nullptr;
    TextureCache* getTextureCache() const override { return textureCache; }
};

// Two triangles covering the whole view: clip-space position and a texture
// coordinate, 20 bytes a vertex.
class QuadVertexData : public MeshVertexData {
public:
    QuadVertexData()
    {
        const float vertices[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
        _vertexBuffer = VertexBuffer::create(20, 4);
        _vertexBuffer->retain();
        _vertexBuffer->updateVertices(vertices, 4, 0);
        _attribs = {{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                    {2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8}};
    }
};

class QuadIndexData : public MeshIndexData {
public:
    explicit QuadIndexData(MeshVertexData* vertexData)
    {
        const GLushort indices[] = {0, 1, 2, 2, 1, 3};
        _indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
        _indexBuffer->retain();
        _indexBuffer->updateIndices(indices, 6, 0);
        _vertexData = vertexData;
    }
};

// Position and texture coordinate through; colour = texture × u_tint × u_gain.
inline const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord;
    gl_Position = FW_MVPMatrix * a_position;
}
)";

inline const char* const kFragmentShader = R"(
uniform sampler2D u_image;
uniform vec4 u_tint;
uniform float u_gain;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_image, v_texCoord) * u_tint * u_gain;
}
)";

class MaterialTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        _dir =
            std::filesystem::temp_directory_path() / ("fwmaterial." + std::to_string(::getpid()) + "." +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
        // Material files name their shaders and images relative to the
        // game's folders: this one is searched.
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(_dir.string());
        write("m.vert", kVertexShader);
        write("m.frag", kFragmentShader);
        writeImage("white.png", {255, 255, 255, 255});
        // Textures need the GL facts (the largest size); start the context
        // in the state the default block records, as the director does.
        gatherGPUInfo();
        GL::blendFunc(GL_ONE, GL_ZERO);
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        RenderState::finalize();
        RenderState::initialize();
        _director.textureCache = new TextureCache();
        DirectorBridge::set(&_director);
    }

    void TearDown() override
    {
        if (_gl) {
            PoolManager::getInstance()->getCurrentPool()->clear();
            FW_SAFE_RELEASE_NULL(_director.textureCache);
            std::filesystem::remove_all(_dir);
            FileUtils::getInstance()->setSearchPaths(_searchPaths);
        }
        RenderTest::TearDown();
    }

    static bool logged(const std::string& part)
    {
        for (const std::string& line : logLines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string path(const std::string& name) const { return (_dir / name).string(); }

    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    // A 2x2 image of one RGBA colour.
    std::string writeImage(const std::string& name, const std::vector<unsigned char>& rgba) const
    {
        std::vector<unsigned char> pixels;
        for (int i = 0; i < 4; ++i) {
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        }
        Image image;
        EXPECT_TRUE(image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 2, 2, 8));
        EXPECT_TRUE(image.saveToFile(path(name), false));
        return path(name);
    }

    // A shader namespace for the test shaders with the given body.
    std::string shader(const std::string& body = "") const
    {
        return "shader {\n vertexShader = m.vert\n fragmentShader = m.frag\n" + body + "}\n";
    }

    // Fixtures are written compactly, "a { b = c }"; the file format wants
    // each brace of a namespace with content on a line of its own.
    static std::string lines(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t next = text.find_first_not_of(" \t", i + 1);
            const size_t previous = i == 0 ? std::string::npos : text.find_last_not_of(" \t", i - 1);
            if (text[i] == '{' && !(next != std::string::npos && text[next] == '}')) {
                out += "{\n";
            } else if (text[i] == '}') {
                const bool empty = previous != std::string::npos && text[previous] == '{';
                out += empty ? "}\n" : "\n}\n";
            } else {
                out += text[i];
            }
        }
        return out;
    }

    Material* load(const std::string& text, const std::string& selector = "")
    {
        return Material::createWithFilename(write("test.material", lines(text)) + selector);
    }

    Renderer* makeMaterialRenderer()
    {
        Renderer* made = makeRenderer();
        _director.renderer = made;
        return made;
    }

    MaterialDirector _director;
    std::filesystem::path _dir;
    std::vector<std::string> _searchPaths;
};

} // namespace fw::test
