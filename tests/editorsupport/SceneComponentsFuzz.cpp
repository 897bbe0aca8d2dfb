// Scene file entries of the audio and attribute components from outside: the
// bytes as an editor binary JSON entry and as a JSON entry, read by both
// components. Sound goes to a recording engine. Seeds are entries of both
// forms from the test writer.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AtelierWriter.h"
#include "FuzzSeeds.h"
#include "RecordingAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/ComAttribute.h"
#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/scene/SceneComponentData.h"

namespace fw::test {

// Tries one run of bytes first as a binary entry and then as JSON. A form that parses fills a
// record of its own, and readBoth hands that record to a new audio component and a new attribute
// component. The engine, installed once, and the autorelease pool outlive a single run, so both
// are emptied in each. The seeds are three binary entries and one JSON text.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    auto entry = [](const char* className, bool withType) {
        std::vector<BinValue> file{BinValue::text("path", "a.wav"), BinValue::text("plistFile", "")};
        // One seed is written without the type, so that its absence is among the starting points
        // too.
        if (withType) {
            file.push_back(BinValue::number("resourceType", "0"));
        }
        return writeAtelierBinary(
            BinValue::object("", {BinValue::text("__type", "C"), BinValue::text("classname", className),
                                  BinValue::text("name", "n"), BinValue::object("fileData", file),
                                  BinValue::object("fileData", file), BinValue::number("loop", "1")}));
    };
    const std::string json =
        R"({"classname":"FWBackgroundAudio","name":"n","loop":1,"fileData":{"path":"a.wav","resourceType":0}})";
    return {entry("FWComAudio", true), entry("FWBackgroundAudio", false), entry("FWComAttribute", true),
            std::vector<uint8_t>(json.begin(), json.end())};
}

} // namespace fw::test

namespace {

void readBoth(atelier::SceneComponentData* record)
{
    if (auto* audio = atelier::ComAudio::create()) {
        audio->serialize(record);
    }
    if (auto* attribute = atelier::ComAttribute::create()) {
        attribute->serialize(record);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static is set up on the first run only, as many runs share one process; clearing the
    // calls keeps the list from growing over them.
    static fw::test::RecordingAudioEngine* audio = fw::test::RecordingAudioEngine::install();
    audio->calls.clear();

    atelier::AtelierLoader loader;
    if (loader.readAtelierBinBuff(data, size)) {
        atelier::SceneComponentData record;
        // The record only points at the loader and its nodes, so the loader has to outlive it.
        record.loader = &loader;
        record.node = loader.getRootNode()->getChildArray(&loader);
        record.memberCount = loader.getRootNode()->getChildNum();
        readBoth(&record);
    }
    rapidjson::Document document;
    // The length is passed because the bytes need not end in a zero.
    document.Parse(reinterpret_cast<const char*>(data), size);
    if (!document.HasParseError()) {
        atelier::SceneComponentData record;
        record.json = &document;
        readBoth(&record);
    }
    // Runs outside a director's loop, so nothing else here empties the pool between inputs.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
