// Fuzz target: ".material" text read from a file and turned into a material
// (shaders compiled, samplers loaded through a texture cache), then cloned,
// and every pass of every technique bound and unbound on a headless context.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzSeeds.h"
#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/fwLog.h"
#include "platform/Image.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLStateCache.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "renderer/TextureCache.h"

namespace {

// Log sink that drops its text; ready() installs it before anything else, so malformed input does
// not flood the output with parse and compile errors.
void quiet(const char*, size_t)
{
}

// Just enough director for materials: its texture cache.
class Director : public fw::DirectorBridge {
public:
    // Built with the static director in ready(), so it exists before the GL context does, and it
    // stays for the whole process: textures cached for one input can still be there for the next.
    fw::TextureCache* cache = new fw::TextureCache();

    // The overrides from here down to the cache getter are fixed answers: identity matrices, a
    // projection stack of depth one and no listeners.
    void resetMatrixStack() override {}
    fw::Mat4 getMatrix(int) const override { return fw::Mat4::IDENTITY; }
    size_t getProjectionMatrixStackSize() const override { return 1; }
    fw::Mat4 getProjectionMatrix(size_t) const override { return fw::Mat4::IDENTITY; }
    unsigned int getTotalFrames() const override { return 0; }
    double getAnimationInterval() const override { return 1.0 / 60.0; }
    void addEventListenerWithFixedPriority(fw::EventListener*, int) override {}
    void removeEventListener(fw::EventListener*) override {}
    fw::TextureCache* getTextureCache() const override { return cache; }
};

const char* const kVertex = "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nvarying vec2 v_texCoord;\n"
                            "void main() { v_texCoord = a_texCoord; gl_Position = FW_MVPMatrix * a_position; }\n";
// Each uniform feeds the output colour. A GLSL linker may drop an unused one, and then the u_tint,
// u_gain and u_image entries in the seeds would have nothing to set.
const char* const kFragment =
    "uniform sampler2D u_image;\nuniform vec4 u_tint;\nuniform float u_gain;\nvarying vec2 v_texCoord;\n"
    "void main() { gl_FragColor = texture2D(u_image, v_texCoord) * u_tint * u_gain; }\n";

// Replaces the file's whole content. A file that cannot be opened aborts the run, since continuing
// would test stale text or none.
void writeFile(const std::string& path, const void* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::abort();
    }
    // An empty input may come with a null pointer, so nothing is written; opening with "wb" has
    // already truncated the file to zero bytes.
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);
}

// The scratch folder with the shaders and image that seeds name.
const std::string& folder()
{
    // The lambda runs once per process, on the first call, and later calls return the same folder.
    static const std::string dir = [] {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char name[] = "/tmp/fwmaterialfuzz.XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            std::abort();
        }
        const std::string d = name;
        writeFile(d + "/m.vert", kVertex, std::string(kVertex).size());
        writeFile(d + "/m.frag", kFragment, std::string(kFragment).size());
        // Four RGBA pixels, 2 x 2 x 4 = 16 bytes: red, green, blue and white.
        const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        fw::Image image;
        if (!image.initWithRawData(pixels, sizeof(pixels), 2, 2, 8) || !image.saveToFile(d + "/t.png", false)) {
            std::abort();
        }
        return d;
    }();
    return dir;
}

// Sets up the process-wide GL state on the first call and remembers the outcome. A failure is not
// retried: each later input then returns at once.
bool ready()
{
    // The context and director are declared before the flag because its initialiser fills the one
    // and registers the other.
    static std::unique_ptr<fw::host::GLContext> context;
    static Director director;
    static const bool ok = [] {
        fw::setLogSink(quiet);
        context = fw::host::GLContext::createHeadless(nullptr);
        if (!context) {
            return false;
        }
        fw::loadHostGLExtensions();
        fw::DirectorBridge::set(&director);
        fw::RenderState::initialize();
        return true;
    }();
    return ok;
}

// Pairs each bind with an unbind before the next pass is touched. The hash is taken while the pass
// is bound and its value is dropped; only making the call matters.
void bindAll(fw::Material* material)
{
    for (fw::Technique* technique : material->getTechniques()) {
        for (fw::Pass* pass : technique->getPasses()) {
            pass->bind(fw::Mat4::IDENTITY);
            pass->getHash();
            pass->unbind();
        }
    }
}

// Seeds are written compactly, "a { b = c }"; the format wants each brace of
// a namespace with content on a line of its own.
std::string lines(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // For "a { b = c }" the open brace sees 'b' next and gains a newline, and the closing
        // brace sees 'c' before it and gets one on both sides. For "{}" the pair stays together as
        // "{}" plus a newline.
        const size_t next = text.find_first_not_of(" \t", i + 1);
        // Without the test for zero, i - 1 would wrap round and the search would start from the
        // end of the text.
        const size_t previous = i == 0 ? std::string::npos : text.find_last_not_of(" \t", i - 1);
        if (text[i] == '{' && !(next != std::string::npos && text[next] == '}')) {
            out += "{\n";
        } else if (text[i] == '}') {
            out += (previous != std::string::npos && text[previous] == '{') ? "}\n" : "\n}\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Writes the bytes to one file, overwritten for each input, and loads that. The text is used raw,
// without lines(), so malformed brace layouts reach the parser too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ready()) {
        return 0;
    }
    const std::string file = folder() + "/input.material";
    writeFile(file, data, size);
    if (fw::Material* material = fw::Material::createWithFilename(file)) {
        bindAll(material);
        if (fw::Material* copy = material->clone()) {
            bindAll(copy);
        }
    }
    // GL state outlives an input, so the vertex attributes are switched off before the next one.
    fw::GL::enableVertexAttribs(0);
    // Comes last because it drops the autoreleased objects of this input; neither material pointer
    // may be used after it. Without it they would pile up from input to input.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

namespace fw::test {

// Needs no GL context: folder() alone creates the files whose paths go into the seeds.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string dir = folder();
    // The paths are absolute because no search path is set up here, unlike in the test fixture.
    const std::string shader = "  shader {\n   vertexShader = " + dir + "/m.vert\n   fragmentShader = " + dir +
                               "/m.frag\n   defines = GAIN;TINT\n   u_tint = 1, 0.5, 0.25, 1\n   u_gain = 2\n"
                               "   sampler u_image {\n    path = " +
                               dir +
                               "/t.png\n    mipmap = true\n"
                               "    wrapS = repeat\n    wrapT = mirror\n    magFilter = nearest\n   }\n  }\n";
    // In order: nearly every kind of block at once, a material inheriting from another, two
    // materials that name each other as parent, a plain one, and unnamed blocks whose vertex
    // shader file does not exist.
    const std::vector<std::string> texts = {
        "material full {\n renderState { blend = false\n depthFunc = lequal }\n"
        " technique lit {\n  renderState { depthTest = false }\n  pass one {\n" +
            shader +
            "  renderState { cullFace = true\n cullFaceSide = FRONT\n frontFace = CW\n blendSrc = SRC_ALPHA }\n  }\n"
            "  pass two { other {}\n" +
            shader + " }\n }\n technique unlit { pass {} }\n}\n",
        "material base { technique t { pass { renderState { depthWrite = true } } } }\n"
        "material derived : base { renderState { blend = true } }\n",
        "material a : b {}\nmaterial b : a {}\n",
        "material m { technique t { pass {\n" + shader + " } } }\n",
        "material m\n{\n technique\n {\n  pass\n  {\n   shader { vertexShader = " + dir +
            "/missing.vert }\n"
            "  }\n }\n}\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : texts) {
        // Expanded here because the fuzz entry point does not do it.
        const std::string file = lines(text);
        seeds.emplace_back(file.begin(), file.end());
    }
    return seeds;
}

} // namespace fw::test
