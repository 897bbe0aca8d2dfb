// Fuzz target: property text (".material" files) read from a file, with
// inheritance resolved, then every namespace walked through the getters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzSeeds.h"
#include "base/fwLog.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/Properties.h"

namespace {

// Each input is written to one scratch file, loaded whole and then again through a "#m/t"
// selector, and whatever trees come back are walked. The whole tree is also cloned and the clone
// walked. Values read are discarded, so a run fails by crashing or aborting, not by a wrong
// answer. The seeds at the end give the fuzzer well-formed and awkward starting texts.
void quiet(const char*, size_t)
{
}

const std::string& scratchFile()
{
    static const std::string path = [] {
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char dir[] = "/tmp/fwpropsfuzz.XXXXXX";
        if (::mkdtemp(dir) == nullptr) {
            std::abort();
        }
        fw::setLogSink(quiet);
        return std::string(dir) + "/input.material";
    }();
    return path;
}

void walk(fw::Properties* p, int depth)
{
    fw::Vec2 v2;
    fw::Vec3 v3;
    fw::Vec4 v4;
    fw::Mat4 m;
    fw::Quaternion q;
    p->rewind();
    // The getters run whatever the property's type, so each also meets text meant for another.
    while (const char* name = p->getNextProperty()) {
        p->getType(name);
        p->getString();
        p->getBool(name);
        p->getInt(name);
        p->getFloat(name);
        p->getLong(name);
        p->getVec2(name, &v2);
        p->getVec3(name, &v3);
        p->getVec4(name, &v4);
        p->getMat4(name, &m);
        p->getQuaternionFromAxisAngle(name, &q);
        p->getColor(name, &v3);
        p->getColor(name, &v4);
    }
    // The root is depth 0, so depth 201 aborts, turning runaway nesting into a clear failure
    // before the stack runs out.
    if (depth > 200) {
        std::abort(); // nesting is capped well below this
    }
    while (fw::Properties* child = p->getNextNamespace()) {
        // The loop relies on this lookup leaving p's iteration position alone; a rewind here would
        // repeat children forever.
        if (child->getId()[0] != '\0') {
            p->getNamespace(child->getId());
        }
        walk(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchFile();
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        return 0;
    }
    if (size > 0) {
        std::fwrite(data, 1, size, fp);
    }
    // Closing flushes the buffered bytes, which must happen before the loader opens the path.
    std::fclose(fp);

    std::unique_ptr<fw::Properties> root(fw::Properties::createNonRefCounted(path));
    if (root) {
        walk(root.get(), 0);
        std::unique_ptr<fw::Properties> copy(root->clone());
        if (copy) {
            walk(copy.get(), 0);
        }
    }
    // In the first seed this names technique t inside material m, which inherits from base.
    std::unique_ptr<fw::Properties> selected(fw::Properties::createNonRefCounted(path + "#m/t"));
    if (selected) {
        walk(selected.get(), 0);
    }
    return 0;
}

namespace fw::test {

// Material-like texts touching every line form the reader knows.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // The last text holds a cycle (x and y inherit from each other) and d, whose parent p is its
    // own child.
    const std::string docs[] = {
        "// a material\n${dir} = textures/\n"
        "material base\n{\n    renderState\n    {\n        blend = true // on\n        depthTest = false\n    }\n"
        "    technique t\n    {\n        pass p0\n        {\n            shader\n            {\n"
        "                vertexShader = ${dir}a.vert\n                defines = A;B\n"
        "                sampler u_tex\n                {\n                    path = ${dir}a.png\n"
        "                    wrapS = REPEAT\n                }\n            }\n        }\n    }\n}\n"
        "material m : base\n{\n    technique t\n    {\n        pass p1 {}\n    }\n}\n",
        "/* block\n comment */\nend */\nv2 = 1,2\nv3 = 1,2,3\nc = #FF8000\nc4 = #FF800040\n"
        "m = 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\naxis = 0,0,1,90\nn = -0.5\na = b = c\npath res/a.png\nflag",
        "n x : y\n{\n    a = 1\n}\nn y : x\n{\n    b = 2\n}\nn d : p\n{\n    n p\n    {\n        k = 1\n    }\n}\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& d : docs) {
        seeds.emplace_back(d.begin(), d.end());
    }
    return seeds;
}

} // namespace fw::test
