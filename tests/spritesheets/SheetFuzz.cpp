// Sprite sheets and animation lists from outside, as the caches take them.
// The first byte picks the reader: 'A' feeds the animations reader, anything
// else the sheet reader (frames on no texture); the rest is a property list.
#include <cstdint>
#include <string>
#include <vector>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"

namespace {

// Feeds arbitrary bytes to the sprite-frame and animation readers and then uses what they stored,
// so that a bad index or pointer shows up as a crash. LLVMFuzzerTestOneInput strips the first
// byte, hands the rest to runSheet or runAnimations, and clears the autorelease pool afterwards.
// Both runners work on process-wide caches and must empty them before returning, or one input
// would influence the next. fuzzSeeds builds starting inputs in the same layout: a mode byte, then
// a property list.
void runSheet(const std::string& content)
{
    fw::SpriteFrameCache* cache = fw::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFileContent(content, nullptr);
    // Look everything up by name and alias, then read the meshes in full.
    fw::ValueMap dictionary =
        fw::FileUtils::getInstance()->getValueMapFromData(content.data(), static_cast<int>(content.size()));
    auto frames = dictionary.find("frames");
    // Arbitrary input may hold any type under this key, so the type is checked before the value is
    // read as a map.
    if (frames != dictionary.end() && frames->second.getType() == fw::Value::Type::MAP) {
        for (const auto& entry : frames->second.asValueMap()) {
            fw::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
            if (frame && frame->hasPolygonInfo()) {
                const auto& triangles = frame->getPolygonInfo().triangles;
                // Volatile keeps the compiler from dropping the reads, which are the point of the
                // loop: each index is followed into the vertex array.
                volatile float sum = 0;
                for (int i = 0; i < triangles.indexCount; ++i) {
                    sum = sum + triangles.verts[triangles.indices[i]].vertices.x;
                }
            }
        }
    }
    // Removal by content parses the same bytes again and so exercises that path too; the full
    // removal after it clears whatever is left.
    cache->removeSpriteFramesFromFileContent(content);
    cache->removeSpriteFrames();
}

// Parses the list itself, since the animations reader is entered through a dictionary. The
// dictionary is a local copy and can be edited before the call.
void runAnimations(const std::string& content)
{
    fw::ValueMap dictionary =
        fw::FileUtils::getInstance()->getValueMapFromData(content.data(), static_cast<int>(content.size()));
    // Sheet names would send the reader to the disk: the sheet reader is
    // fuzzed on its own.
    auto properties = dictionary.find("properties");
    if (properties != dictionary.end() && properties->second.getType() == fw::Value::Type::MAP) {
        properties->second.asValueMap().erase("spritesheets");
    }
    fw::SpriteFrameCache* frames = fw::SpriteFrameCache::getInstance();
    // The names the seeds refer to. Seed a1 also lists "x", which is not registered here, so the
    // lookup of a missing frame is covered as well.
    for (const char* name : {"a", "b"}) {
        frames->addSpriteFrame(fw::SpriteFrame::createWithTexture(nullptr, fw::Rect(0, 0, 1, 1)), name);
    }
    fw::AnimationCache::getInstance()->addAnimationsWithDictionary(dictionary, "fuzz.plist");
    // Dropping the whole instance discards the animations of this input; the next getInstance
    // starts afresh.
    fw::AnimationCache::destroyInstance();
    frames->removeSpriteFrames();
}

std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

} // namespace

namespace fw::test {

// Valid lists of several formats plus variants broken in one place, so mutation starts close to
// the readers' deeper branches.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // Format 3 with an alias, an anchor and a one-triangle mesh: three vertices, indices 0 to 2.
    const std::string f3 =
        "<dict><key>frames</key><dict><key>p</key><dict>"
        "<key>spriteSize</key><string>{4,4}</string><key>spriteOffset</key><string>{0,0}</string>"
        "<key>spriteSourceSize</key><string>{4,4}</string><key>textureRect</key><string>{{0,0},{4,4}}</string>"
        "<key>textureRotated</key><false/><key>aliases</key><array><string>q</string></array>"
        "<key>vertices</key><string>0 0 4 0 4 4</string><key>verticesUV</key><string>0 0 4 0 4 4</string>"
        "<key>triangles</key><string>0 1 2</string><key>anchor</key><string>{0.5,0.5}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>3</integer><key>size</key><string>{8,8}</string>"
        "</dict></dict>";
    // No metadata, so no format is stated; the negative original width and the .9.png name reach
    // further special cases.
    const std::string f0 =
        "<dict><key>frames</key><dict><key>z.9.png</key><dict><key>x</key><real>1</real><key>y</key><real>2</real>"
        "<key>width</key><real>3</real><key>height</key><real>4</real><key>originalWidth</key><integer>-3</integer>"
        "<key>originalHeight</key><integer>4</integer></dict></dict></dict>";
    const std::string f2 =
        "<dict><key>frames</key><dict><key>r</key><dict><key>frame</key><string>{{1,1},{2,2}}</string>"
        "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{2,2}</string>"
        "<key>rotated</key><true/></dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "</dict></dict>";
    const std::string a1 =
        "<dict><key>animations</key><dict><key>run</key><dict><key>frames</key><array><string>a</string>"
        "<string>x</string></array><key>delay</key><real>0.1</real></dict></dict></dict>";
    // Format 2 entries are dictionaries with their own units and notification. The empty
    // spritesheets array is erased by runAnimations before the reader sees it.
    const std::string a2 =
        "<dict><key>animations</key><dict><key>walk</key><dict><key>frames</key><array><dict>"
        "<key>spriteframe</key><string>b</string><key>delayUnits</key><real>2</real><key>notification</key>"
        "<dict><key>k</key><string>v</string></dict></dict></array><key>loops</key><integer>3</integer>"
        "<key>restoreOriginalFrame</key><true/></dict></dict><key>properties</key><dict><key>format</key>"
        "<integer>2</integer><key>spritesheets</key><array/></dict></dict>";
    std::vector<std::vector<uint8_t>> seeds;
    auto add = [&](char mode, const std::string& body) {
        // The mode byte must match the test on data[0] in the entry point: 'A' for animations,
        // here 'S' for sheets.
        std::string input = mode + plist(body);
        seeds.emplace_back(input.begin(), input.end());
    };
    add('S', f3);
    // The shapes the reader must refuse: short texture coordinates, an index
    // past the vertices, entries that are not dictionaries, an unknown format.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // Changes the first match only. The searched text must occur, because find would otherwise
        // return npos and replace would throw.
        return text.replace(text.find(from), from.size(), to);
    };
    // The vertices and their texture coordinates hold the same numbers, so the match runs on into
    // the triangles key to hit the second list.
    add('S', replaced(f3, "<string>0 0 4 0 4 4</string><key>triangles", "<string>0 0</string><key>triangles"));
    add('S', replaced(f3, "<string>0 1 2</string>", "<string>0 1 9</string>"));
    add('S', replaced(f3, "<key>p</key><dict>", "<key>n</key><integer>1</integer><key>p</key><dict>"));
    add('S', replaced(f3, "<integer>3</integer>", "<integer>7</integer>"));
    add('A', replaced(a2, "<array><dict>", "<array><string>x</string><dict>"));
    add('S', f0);
    add('S', f2);
    add('A', a1);
    add('A', a2);
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no mode byte, and the 1 MiB cap (1048576 bytes) keeps runs short and the
    // later casts of the size to int in range.
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    fw::Director::getInstance();
    const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] != 'A') {
        runSheet(content);
    } else {
        runAnimations(content);
    }
    // Autoreleased frames would otherwise pile up from run to run, as no main loop drains the pool
    // here.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
