/*
 * Checks how an audio component turns scene entries and direct calls into requests to the audio
 * engine. A recording engine stands in for the real one and logs a line of text per request, so
 * most tests compare that log, in order, with the expected calls. Entries reach the component's
 * serialize through a record that holds either a JSON document or an array of binary nodes, and
 * the two forms are accepted under different rules. The recorder has to be installed before a
 * component acts, and it lives until the engine is ended.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AtelierWriter.h"
#include "LayoutTestSupport.h"
#include "RecordingAudioEngine.h"
#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/scene/SceneComponentData.h"

namespace fw::test {
namespace editorsupport_com_audio_test {

namespace {

using atelier::ComAudio;
using atelier::SceneComponentData;
using Calls = std::vector<std::string>;

class ComAudioTest : public LayoutTest {
protected:
    // The recorder goes in before a test creates its component, so no request is missed. The file
    // holds one byte and could not be played; it just has to exist under the path that full()
    // gives.
    void SetUp() override
    {
        LayoutTest::SetUp();
        audio = RecordingAudioEngine::install();
        writeFile("boom.wav", "x");
    }
    void TearDown() override
    {
        // Components of this test leave their nodes while the recorder listens.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Destroys the recorder as well, so this must follow the pool clearing above: components
        // that leave a node still send their stop requests to it.
        Resonance::SimpleAudioEngine::end();
        LayoutTest::TearDown();
    }

    // Runs serialize on one JSON entry and returns its verdict. The document and the record live
    // on this stack frame, so neither may be used after the call. A typing mistake in the JSON is
    // reported on its own, which keeps it from passing as an expected rejection.
    bool readJson(ComAudio* component, const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        SceneComponentData record;
        record.json = &document;
        return component->serialize(&record);
    }

    // A binary scene entry: "__type", "classname", "name", "enabled",
    // "fileData" {path, plistFile, resourceType}, "loop".
    bool readBinary(ComAudio* component, const std::string& className, const std::string& name,
                    std::vector<BinValue> fileData, const std::string& loop)
    {
        // Member order matters here: counting from 0, the file data sits at place 4 and the loop
        // flag at place 5. Numbers are passed as text, which is why loop is a string.
        BinValue entry =
            BinValue::object("", {BinValue::text("__type", "ComponentAudio"), BinValue::text("classname", className),
                                  BinValue::text("name", name), BinValue::number("enabled", "1"),
                                  BinValue::object("fileData", std::move(fileData)), BinValue::number("loop", loop)});
        // The bytes and the loader are kept in the fixture, so the parsed nodes remain usable
        // after this returns; a later record can point at the same entry.
        bytes = writeAtelierBinary(entry);
        container = std::make_unique<atelier::AtelierLoader>();
        EXPECT_TRUE(container->readAtelierBinBuff(bytes.data(), bytes.size()));
        SceneComponentData record;
        record.loader = container.get();
        // The record takes the array of the entry's members, not the root node itself, and the
        // count has to describe that same array.
        record.node = container->getRootNode()->getChildArray(container.get());
        record.memberCount = container->getRootNode()->getChildNum();
        return component->serialize(&record);
    }

    // Builds the three members in the order path, plistFile, resourceType, with the plist left
    // blank. Tests that need a malformed entry pass their own list instead.
    static std::vector<BinValue> fileData(const std::string& path, const std::string& type)
    {
        return {BinValue::text("path", path), BinValue::text("plistFile", ""), BinValue::number("resourceType", type)};
    }

    // Dangles once the engine is ended, so a test that ends it early has to reset this pointer.
    RecordingAudioEngine* audio = nullptr; // owned by the engine's facade
    std::vector<uint8_t> bytes;
    // Replaced by each readBinary call, which frees the nodes of the entry read before it.
    std::unique_ptr<atelier::AtelierLoader> container;
};

// In JSON the resource type must be present and 0. The check comes before renaming: had the
// entry's name been applied first, the component would be called "hit" after the rejection.
TEST_F(ComAudioTest, JsonEntriesOfAnotherResourceTypeOrNoneAreRejectedUnrenamed)
{
    for (const char* fileData : {R"({"path":"boom.wav","resourceType":1})", R"({"path":"boom.wav"})"}) {
        auto* component = ComAudio::create();
        const std::string entry = std::string(R"({"classname":"FWComAudio","name":"hit","fileData":)") + fileData + "}";
        EXPECT_FALSE(readJson(component, entry)) << fileData;
        EXPECT_EQ(component->getName(), "FWComAudio");
    }
    EXPECT_TRUE(audio->calls.empty());
}

// Covers a null record, a record with neither a JSON document nor nodes, and JSON entries that
// lack a class name, hold null as file data or lack a path. One component serves for the whole
// series, so a rejected read must leave it able to take the next.
TEST_F(ComAudioTest, MissingMembersOrNoRecordAreRejected)
{
    auto* component = ComAudio::create();
    EXPECT_FALSE(component->serialize(nullptr));
    SceneComponentData empty;
    EXPECT_FALSE(component->serialize(&empty));
    for (const char* entry : {R"({"name":"a","fileData":{"path":"boom.wav","resourceType":0}})",
                              R"({"classname":"FWComAudio","fileData":null})",
                              R"({"classname":"FWComAudio","fileData":{"resourceType":0}})"}) {
        EXPECT_FALSE(readJson(component, entry)) << entry;
    }
    EXPECT_TRUE(audio->calls.empty());
}

// An effect entry with type 0 is preloaded under its full path, and that resolved path also
// becomes the component's file. The entry asks for looping, yet the flag ends up false because
// preloading an effect clears it.
TEST_F(ComAudioTest, BinaryEntryReadingResourceTypeZeroIsAccepted)
{
    auto* component = ComAudio::create();
    EXPECT_TRUE(readBinary(component, "FWComAudio", "hit", fileData("boom.wav", "0"), "1"));
    EXPECT_EQ(component->getName(), "hit");
    const std::string path = full("boom.wav");
    EXPECT_EQ(audio->calls, (Calls{"preloadEffect " + path}));
    EXPECT_EQ(std::string(component->getFile()), path);
    EXPECT_FALSE(component->isLoop());

    auto* other = ComAudio::create();
    // The same entry with type 1 is refused, as in JSON.
    EXPECT_FALSE(readBinary(other, "FWComAudio", "hit", fileData("boom.wav", "1"), "0"));
}

TEST_F(ComAudioTest, BinaryEntryWithoutResourceTypeOrFileDataIsRejected)
{
    auto* component = ComAudio::create();
    // The file data holds a path but no type, and in the next call nothing at all. Unlike a type
    // that reads as 0, an absent one is a rejection.
    EXPECT_FALSE(readBinary(component, "FWComAudio", "hit", {BinValue::text("path", "boom.wav")}, "0"));
    EXPECT_FALSE(readBinary(component, "FWComAudio", "hit", {}, "0"));
    // An entry that ends before its file data.
    BinValue shortEntry =
        BinValue::object("", {BinValue::text("__type", "x"), BinValue::text("classname", "FWComAudio")});
    bytes = writeAtelierBinary(shortEntry);
    atelier::AtelierLoader loader;
    ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
    SceneComponentData record;
    record.loader = &loader;
    // This loader is local, so the record is valid just to the end of the test.
    record.node = loader.getRootNode()->getChildArray(&loader);
    record.memberCount = loader.getRootNode()->getChildNum();
    EXPECT_FALSE(component->serialize(&record));
    // A whole entry whose record counts fewer members than the file data's place.
    readBinary(component, "FWComAudio", "hit", fileData("boom.wav", "0"), "0");
    // The complete entry was accepted and preloaded its effect; that request is dropped so the
    // final check sees just what the short record causes.
    audio->calls.clear();
    SceneComponentData shortRecord;
    shortRecord.loader = container.get();
    shortRecord.node = container->getRootNode()->getChildArray(container.get());
    // Four members cover places 0 to 3, while the file data is at place 4. The node is there in
    // memory, but the reader has to respect the count and refuse.
    shortRecord.memberCount = 4;
    EXPECT_FALSE(component->serialize(&shortRecord));
    EXPECT_TRUE(audio->calls.empty());
}

// Shows where the two forms part: JSON applies the name and then refuses the empty path, so the
// caller gets false from a component that is already renamed. Binary reports success for the same
// empty path.
TEST_F(ComAudioTest, EmptyPathIsRejectedFromJsonAndAcceptedFromBinaryAfterRenaming)
{
    auto* fromJson = ComAudio::create();
    EXPECT_FALSE(
        readJson(fromJson, R"({"classname":"FWComAudio","name":"quiet","fileData":{"path":"","resourceType":0}})"));
    EXPECT_EQ(fromJson->getName(), "quiet");

    auto* fromBinary = ComAudio::create();
    EXPECT_TRUE(readBinary(fromBinary, "FWBackgroundAudio", "", fileData("", "0"), "1"));
    // The entry's name is empty, so the class name takes its place.
    EXPECT_EQ(fromBinary->getName(), "FWBackgroundAudio");
    // Even a background entry with its loop flag set asks nothing of the engine when there is no
    // path to load.
    EXPECT_TRUE(audio->calls.empty());
    EXPECT_STREQ(fromBinary->getFile(), "");
}

// Reading the entry is enough to start the music: it is preloaded, then played with the loop
// argument 1. Preloading clears the loop flag, so the flag has to be set from the entry after that
// step for isLoop to be true here.
TEST_F(ComAudioTest, BackgroundEntryStartsLoopingMusicWhileRead)
{
    auto* component = ComAudio::create();
    EXPECT_TRUE(readJson(component, R"({"classname":"FWBackgroundAudio","loop":1,
                                        "fileData":{"path":"boom.wav","resourceType":0}})"));
    const std::string path = full("boom.wav");
    EXPECT_EQ(audio->calls, (Calls{"preloadBackgroundMusic " + path, "playBackgroundMusic " + path + " 1"}));
    EXPECT_TRUE(component->isLoop());
    EXPECT_EQ(component->getFile(), path);
    EXPECT_EQ(component->getName(), "FWBackgroundAudio");
}

// The counterpart for effects: the sound is preloaded but not played, and the entry's loop value
// of 1 is lost because nothing sets the flag again after the preload.
TEST_F(ComAudioTest, EffectEntryPreloadsAndDropsItsLoopFlag)
{
    auto* component = ComAudio::create();
    EXPECT_TRUE(readJson(component, R"({"classname":"FWComAudio","name":"hit","loop":1,
                                        "fileData":{"path":"boom.wav","resourceType":0}})"));
    EXPECT_EQ(audio->calls, (Calls{"preloadEffect " + full("boom.wav")}));
    EXPECT_FALSE(component->isLoop());
    EXPECT_EQ(component->getName(), "hit");
}

// An unknown class name makes the JSON read return false and the binary read return true. Neither
// sends a request, so the return value alone does not tell whether a sound was loaded.
TEST_F(ComAudioTest, OtherClassNamesAreRenamedAndLoadNothing)
{
    auto* fromJson = ComAudio::create();
    EXPECT_FALSE(readJson(fromJson, R"({"classname":"FWOther","fileData":{"path":"boom.wav","resourceType":0}})"));
    EXPECT_EQ(fromJson->getName(), "FWOther");
    auto* fromBinary = ComAudio::create();
    EXPECT_TRUE(readBinary(fromBinary, "FWOther", "", fileData("boom.wav", "0"), "0"));
    EXPECT_TRUE(audio->calls.empty());
}

// The component remembers one effect handle, and a second start overwrites it. The recorder hands
// out 101 and then 102, so stop sends 102 and the first effect, still looping, can no longer be
// reached through stop.
TEST_F(ComAudioTest, StartTwiceThenStopStopsOnlyTheSecondEffect)
{
    auto* component = ComAudio::create();
    component->setFile("hit.wav");
    component->setLoop(true);
    EXPECT_TRUE(audio->calls.empty()); // the accessors never reach the engine
    component->start();
    component->start();
    component->stop();
    EXPECT_EQ(audio->calls, (Calls{"playEffect hit.wav 1 1.000000 0.000000 1.000000",
                                   "playEffect hit.wav 1 1.000000 0.000000 1.000000", "stopEffect 102"}));
}

// The flag is set to true before each preload so that a false afterwards proves the preload
// cleared it, rather than that it was never set.
TEST_F(ComAudioTest, PreloadsMakeThePathTheFileAndClearTheLoopFlag)
{
    auto* component = ComAudio::create();
    component->setLoop(true);
    component->preloadEffect("a.wav");
    EXPECT_FALSE(component->isLoop());
    EXPECT_STREQ(component->getFile(), "a.wav");
    component->setLoop(true);
    component->preloadBackgroundMusic("b.ogg");
    EXPECT_FALSE(component->isLoop());
    EXPECT_STREQ(component->getFile(), "b.ogg");
}

// Sends the component's playback requests one by one and compares the whole log at the end, so an
// added, lost or reordered call fails the test. The stored file and loop flag are set first
// because the overloads without arguments use them.
TEST_F(ComAudioTest, PlaybackOperationsForwardToTheEngine)
{
    auto* c = ComAudio::create();
    c->setFile("f.wav");
    c->setLoop(true);
    c->playBackgroundMusic("m.ogg", true);
    // A path without a loop argument means no looping, even though the component's own flag is
    // true: the log shows 0 here and 1 for the call without arguments.
    c->playBackgroundMusic("m.ogg");
    c->playBackgroundMusic();
    c->stopBackgroundMusic(true);
    // Without an argument the engine receives 0, while the call above passes its true on as 1.
    c->stopBackgroundMusic();
    c->pauseBackgroundMusic();
    c->resumeBackgroundMusic();
    c->rewindBackgroundMusic();
    EXPECT_TRUE(c->willPlayBackgroundMusic());
    EXPECT_TRUE(c->isBackgroundMusicPlaying());
    // The volumes are fixed answers of the recorder, different for music and effects so that a
    // mix-up of the two getters would show.
    EXPECT_FLOAT_EQ(c->getBackgroundMusicVolume(), 0.25f);
    c->setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(c->getEffectsVolume(), 0.75f);
    c->setEffectsVolume(0.5f);
    // Handles count up from 101, which proves that the engine's return value is passed back
    // unchanged.
    EXPECT_EQ(c->playEffect("e.wav", true), 101u);
    EXPECT_EQ(c->playEffect("e.wav"), 102u);
    EXPECT_EQ(c->playEffect(), 103u);
    c->pauseEffect(7);
    c->pauseAllEffects();
    c->resumeEffect(7);
    c->resumeAllEffects();
    c->stopEffect(7);
    c->stopAllEffects();
    c->unloadEffect("e.wav");
    const std::string one = " 1.000000 0.000000 1.000000";
    EXPECT_EQ(audio->calls, (Calls{"playBackgroundMusic m.ogg 1",
                                   "playBackgroundMusic m.ogg 0",
                                   "playBackgroundMusic f.wav 1",
                                   "stopBackgroundMusic 1",
                                   "stopBackgroundMusic 0",
                                   "pauseBackgroundMusic",
                                   "resumeBackgroundMusic",
                                   "rewindBackgroundMusic",
                                   "willPlayBackgroundMusic",
                                   "isBackgroundMusicPlaying",
                                   "getBackgroundMusicVolume",
                                   "setBackgroundMusicVolume 0.500000",
                                   "getEffectsVolume",
                                   "setEffectsVolume 0.500000",
                                   "playEffect e.wav 1" + one,
                                   "playEffect e.wav 0" + one,
                                   "playEffect f.wav 1" + one,
                                   "pauseEffect 7",
                                   "pauseAllEffects",
                                   "resumeEffect 7",
                                   "resumeAllEffects",
                                   "stopEffect 7",
                                   "stopAllEffects",
                                   "unloadEffect e.wav"}));
}

// Both ways of leaving cause the same two requests. They are not limited to sounds this component
// started: the music and every effect of the engine stop, even though this component played
// nothing.
TEST_F(ComAudioTest, LeavingTheSceneOrTheNodeStopsAllMusicAndEffects)
{
    auto* node = Node::create();
    auto* component = ComAudio::create();
    node->addComponent(component);
    EXPECT_TRUE(audio->calls.empty()); // adding sends nothing
    node->onEnter();
    node->onExit();
    // Comparing the whole log also shows that entering the scene sent nothing. The 1 is the
    // argument of the music stop.
    const Calls silence{"stopBackgroundMusic 1", "stopAllEffects"};
    EXPECT_EQ(audio->calls, silence);
    // Without clearing, the requests from onExit would remain in the log and hide whether removal
    // sends its own.
    audio->calls.clear();
    node->removeComponent(component);
    EXPECT_EQ(audio->calls, silence);
}

// Ending through the component removes the shared engine for everyone. The recorder dies with it,
// so the fixture's pointer is reset, and TearDown then ends an engine that is already gone.
TEST_F(ComAudioTest, EndDestroysTheEnginesFacade)
{
    auto* component = ComAudio::create();
    component->end();
    EXPECT_EQ(Resonance::SimpleAudioEngine::peekInstance(), nullptr);
    audio = nullptr;
}

} // namespace
} // namespace editorsupport_com_audio_test

} // namespace fw::test
