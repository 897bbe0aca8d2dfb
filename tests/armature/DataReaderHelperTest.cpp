/*
 * Checks the loading of armature files on the calling thread and through a background worker. Most
 * tests replace the decoders with lineDecoder(), which fills an ArmatureLoadContext from pairs of
 * words and notes what it saw in a DecodeLog. Background results reach the manager, and their
 * target's callback, only while the main thread runs frames, so tests queue files and then wait in
 * pumpUntil(). Later tests put the real XML and JSON readers back to check sheet lists, refused
 * paths and armatures shared between files.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ArmatureTestSupport.h"
#include "LogCapture.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"

namespace armature_data_reader_helper_test {

namespace {

using namespace armaturetest;

// What the stand-in decoders saw, from whichever thread decoded.
struct DecodeLog {
    struct Entry {
        ArmatureFileKind kind;
        std::string fileName;
        bool onWorker;
        bool parentFound;
    };
    // Returns a copy made under the lock, so a test can walk the entries while the worker is still
    // adding more.
    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
    size_t size() const { return entries().size(); }
    void add(Entry entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(std::move(entry));
    }
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex;
    std::vector<Entry> list;
};

// A line-based file the stand-in decoders read: "armature NAME" adds an
// armature, "animation NAME" an animation, "sheet PATH" names a sprite sheet,
// "parent NAME" looks an armature up as the XML reader does for parents.
ArmatureDecoder lineDecoder(ArmatureFileKind kind, DecodeLog* log)
{
    // Captures by value, because the decoder outlives this call. The log itself is only pointed at
    // and must outlive every load that uses the decoder.
    return [kind, log](const std::string& content, ArmatureLoadContext& context) {
        std::istringstream lines(content);
        std::string word;
        std::string value;
        bool parentFound = false;
        // Reads two words at a time, so line breaks do not matter: "armature base parent base" is
        // two commands. A last word without a value ends the loop and is ignored.
        while (lines >> word >> value) {
            if (word == "armature") {
                auto* data = new ArmatureData(); // never autoreleased off the main thread
                data->name = value;
                context.addArmatureData(value, data);
                // Gives up the reference that new created. From here on the record lives by
                // whatever the context holds.
                data->release();
            } else if (word == "animation") {
                auto* data = new AnimationData();
                data->name = value;
                context.addAnimationData(value, data);
                data->release();
            } else if (word == "sheet") {
                context.addSpriteSheet(value);
            } else if (word == "parent") {
                // The callback writes to a local through a reference, so it must run before
                // readArmatureData returns. It checks for null because the armature may not exist.
                context.readArmatureData(
                    value, [&](const ArmatureData* found) { parentFound = found && found->name == value; });
            }
        }
        // Added after the whole file has been read, so a growing log tells a waiting test that
        // decoding is over, though not that the result has been delivered.
        log->add({kind, context.fileName, context.onWorker, parentFound});
    };
}

// Records each progress value in the order it arrives. It is a Ref so that the loader can retain
// it, and the tests read its reference count to see how many loads still hold it.
class ProgressTarget : public fw::Ref {
public:
    void onProgress(float progress) { heard.push_back(progress); }
    std::vector<float> heard;
};

const fw::SEL_SCHEDULE kProgress = FW_SCHEDULE_SELECTOR(ProgressTarget::onProgress);

class LoaderTest : public ManagerTest<fw::test::NoGLSheetTest> {
protected:
    void SetUp() override
    {
        ManagerTest<fw::test::NoGLSheetTest>::SetUp();
        // Each kind gets a decoder that logs that same kind, so the log shows which decoder the
        // loader picked.
        for (ArmatureFileKind kind : {ArmatureFileKind::Xml, ArmatureFileKind::Json, ArmatureFileKind::Binary}) {
            loader()->setDecoder(kind, lineDecoder(kind, &log));
        }
        // Created with one reference, owned by the fixture. A count of 1 in the tests therefore
        // means that no load holds the target any more.
        target = new ProgressTarget();
    }
    void TearDown() override
    {
        // Comes first because it takes the loader down too, along with its pending files and the
        // references they hold on the target. The decoders point at log, which goes away with the
        // fixture after this.
        ArmatureDataManager::destroyInstance();
        target->release();
        ManagerTest<fw::test::NoGLSheetTest>::TearDown();
    }

    static DataReaderHelper* loader() { return DataReaderHelper::getInstance(); }
    static ArmatureDataManager* manager() { return ArmatureDataManager::getInstance(); }

    void writeFile(const std::string& name, const std::string& content)
    {
        // Makes the folders on the way, so that names such as art/hero.json work in a fresh
        // folder.
        std::filesystem::create_directories(std::filesystem::path(full(name)).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before any load can start.
        std::ofstream(full(name), std::ios::binary) << content;
    }

    // Runs frames until `done` holds, waiting for the worker between them;
    // bounded, far above what a loaded machine needs, so that a lost
    // hand-off fails instead of hanging.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) {
                return true;
            }
            frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The last frame may have finished just as the time ran out, so its outcome is looked at
        // once more.
        return done();
    }

    DecodeLog log;
    ProgressTarget* target = nullptr;
};

TEST_F(LoaderTest, ASynchronousLoadDecodesOnceUntilTheNameIsForgotten)
{
    writeFile("hero.xml", "armature hero");
    loader()->loadArmatureFile("hero.xml");
    // The file is remembered by its name, so this second call decodes nothing and the log stays at
    // one entry.
    loader()->loadArmatureFile("hero.xml");
    EXPECT_EQ(log.size(), 1u);
    EXPECT_NE(manager()->getArmatureData("hero"), nullptr);
    EXPECT_FALSE(log.entries()[0].onWorker);

    // Forgetting the name makes the next load read the file again, which brings the log to two
    // entries.
    loader()->forgetArmatureFile("hero.xml");
    loader()->loadArmatureFile("hero.xml");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(LoaderTest, TheExtensionChoosesTheDecoderInAnyCase)
{
    struct Case {
        const char* file;
        bool async;
        int kind; // -1: nothing decoded
    };
    // The numbers are the values of ArmatureFileKind: 0 for Xml, 1 for Json, 2 for Binary. An
    // unknown extension differs by path: on the calling thread g.txt is not decoded at all, while
    // in the background i.txt goes to the XML decoder.
    const Case cases[] = {
        {"a.xml", false, 0}, {"b.XML", false, 0}, {"c.json", false, 1}, {"d.ExportJson", false, 1},
        {"e.atb", false, 2}, {"f.AtB", true, 2},  {"g.txt", false, -1}, {"h", false, -1},
        {"i.txt", true, 0},  {"j.JSON", true, 1},
    };
    for (const Case& c : cases) {
        writeFile(c.file, "armature x");
        // The log grows across the cases, so each case is measured against the size it started
        // from.
        const size_t before = log.size();
        if (c.async) {
            loader()->loadArmatureFileAsync("", "", c.file, nullptr, nullptr);
            ASSERT_TRUE(pumpUntil([&] { return log.size() > before; })) << c.file;
        } else {
            loader()->loadArmatureFile(c.file);
        }
        // A name counts as loaded even when no decoder took the file, as with g.txt and h. For a
        // background load this already holds once the file is decoded, whether or not it has been
        // delivered.
        EXPECT_TRUE(loader()->isArmatureFileLoaded(c.file)) << c.file;
        if (c.kind < 0) {
            EXPECT_EQ(log.size(), before) << c.file;
        } else {
            ASSERT_EQ(log.size(), before + 1) << c.file;
            EXPECT_EQ(static_cast<int>(log.entries().back().kind), c.kind) << c.file;
        }
    }
}

TEST_F(LoaderTest, BackgroundFilesReachTheManagerOnePerFrameWithTheirProgress)
{
    for (const char* file : {"a.xml", "b.xml", "c.xml"}) {
        writeFile(file, std::string("armature ") + file);
        loader()->loadArmatureFileAsync("", "", file, target, kProgress);
    }
    EXPECT_TRUE(target->heard.empty());
    // One reference is the fixture's own and three belong to the queued files, one each.
    EXPECT_EQ(target->getReferenceCount(), 4u);
    // Nothing reaches the manager before its delivery, whatever the worker did.
    size_t delivered = 0;
    ASSERT_TRUE(pumpUntil([&] {
        // Each file adds one armature under its own name, so the number of armatures is the number
        // of files delivered so far.
        const size_t present = manager()->getArmatureDatas().size();
        EXPECT_EQ(present, target->heard.size()) << "records arrive with their callback";
        EXPECT_LE(present, delivered + 1) << "at most one file per frame";
        // Kept for the next call, which comes one frame later, so the check above compares
        // neighbouring frames.
        delivered = present;
        return target->heard.size() == 3;
    }));
    // Progress is the share of the queued files delivered so far, and the callback for the last
    // file reports exactly 1.
    EXPECT_EQ(target->heard, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    EXPECT_EQ(target->getReferenceCount(), 1u);
    for (const auto& entry : log.entries()) {
        EXPECT_TRUE(entry.onWorker) << entry.fileName;
    }

    // A file queued after the batch has drained must still be picked up and delivered.
    writeFile("d.xml", "armature d");
    loader()->loadArmatureFileAsync("", "", "d.xml", target, kProgress);
    ASSERT_TRUE(pumpUntil([&] { return target->heard.size() == 4; }));
    EXPECT_EQ(target->heard.back(), 1.0f);
    EXPECT_NE(manager()->getArmatureData("d"), nullptr);
}

TEST_F(LoaderTest, AFileLoadedAlreadyAnswersAtOnceWithoutRetaining)
{
    writeFile("a.json", "armature a");
    loader()->loadArmatureFile("a.json");
    loader()->loadArmatureFileAsync("", "", "a.json", target, kProgress);
    // Heard without running a frame: the call itself answers with 1, so there is no delivery to
    // wait for and no reason to retain the target.
    EXPECT_EQ(target->heard, std::vector<float>{1.0f});
    EXPECT_EQ(target->getReferenceCount(), 1u);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(LoaderTest, ATargetWithoutSelectorIsHeldUntilDeliveryAndNeverCalled)
{
    writeFile("a.xml", "armature a");
    loader()->loadArmatureFileAsync("", "", "a.xml", target, nullptr);
    // The fixture's reference plus one for the queued file, which is taken even though there is no
    // selector to call.
    EXPECT_EQ(target->getReferenceCount(), 2u);
    // Waits on the manager, since without a selector the target hears nothing.
    ASSERT_TRUE(pumpUntil([&] { return manager()->getArmatureData("a") != nullptr; }));
    EXPECT_EQ(target->getReferenceCount(), 1u);
    EXPECT_TRUE(target->heard.empty());
}

TEST_F(LoaderTest, TheGivenSheetLoadsBeforeTheSheetsTheFileNames)
{
    // Sheet names are taken relative to the file's folder and end in .plist whether or not they
    // had an extension: body.png becomes art/body.plist and arms becomes art/arms.plist. The sheet
    // passed to the call is used as given and comes first.
    writeFile("art/hero.json", "sheet body.png sheet arms armature hero");
    manager()->addArmatureFileInfo("none"); // turns automatic sheets on
    loader()->loadArmatureFileAsync("given.png", "given.plist", "art/hero.json", target, kProgress);
    ASSERT_TRUE(pumpUntil([&] { return !target->heard.empty(); }));
    const RelativeData* data = manager()->getRelativeData("art/hero.json");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->plistFiles, (std::vector<std::string>{"given.plist", "art/body.plist", "art/arms.plist"}));
}

TEST_F(LoaderTest, SheetsNamedByAFileLoadOnlyWhenAutomatic)
{
    writeFile("art/a.json", "sheet body.png armature a");
    writeFile("art/b.json", "sheet body.png armature b");
    // Naming only the file turns automatic sheets on, so the sheet named inside it is loaded.
    // Naming a sheet as well, as in the next call, turns them off, and b.json's own body.png is
    // left out.
    manager()->addArmatureFileInfo("art/a.json");
    manager()->addArmatureFileInfo("given.png", "given.plist", "art/b.json");
    EXPECT_EQ(manager()->getRelativeData("art/a.json")->plistFiles, std::vector<std::string>{"art/body.plist"});
    EXPECT_EQ(manager()->getRelativeData("art/b.json")->plistFiles, std::vector<std::string>{"given.plist"});
}

TEST_F(LoaderTest, DestroyingTheLoaderDropsUndeliveredFilesAndReleasesTheirTargets)
{
    for (const char* file : {"a.xml", "b.xml", "c.xml"}) {
        writeFile(file, "armature x animation y");
        loader()->loadArmatureFileAsync("", "", file, target, kProgress);
    }
    // Some decoded, perhaps some still queued: none delivered.
    ArmatureDataManager::destroyInstance();
    EXPECT_EQ(target->getReferenceCount(), 1u);
    // Any delivery that outlived the loader would run in these frames and call the target.
    frame(1.0 / 60);
    frame(1.0 / 60);
    EXPECT_TRUE(target->heard.empty());
    // This asks a new manager, created on demand after the old one was destroyed, so finding
    // nothing means no late result slipped into it.
    EXPECT_EQ(manager()->getArmatureData("x"), nullptr);
}

TEST_F(LoaderTest, TheWorkerFindsArmaturesOfItsOwnFileAndOfTheManager)
{
    // The three files cover the three outcomes of a lookup: base is in the file being decoded and
    // not yet in the manager, stored is only in the manager, and nobody is in neither.
    writeFile("own.xml", "armature base parent base");
    writeFile("other.xml", "parent stored");
    writeFile("missing.xml", "parent nobody");
    auto* stored = ArmatureData::create();
    stored->name = "stored";
    // Added before any file is queued, so the worker cannot look for it too early.
    manager()->addArmatureData("stored", stored);
    for (const char* file : {"own.xml", "other.xml", "missing.xml"}) {
        loader()->loadArmatureFileAsync("", "", file, target, kProgress);
    }
    ASSERT_TRUE(pumpUntil([&] { return target->heard.size() == 3; }));
    for (const auto& entry : log.entries()) {
        EXPECT_EQ(entry.parentFound, entry.fileName != "missing.xml") << entry.fileName;
    }
}

// Run under ThreadSanitizer too: the worker decodes and looks armatures up
// while the main thread changes and reads the manager every frame.
TEST_F(LoaderTest, ManyBackgroundLoadsWhileTheMainThreadUsesTheManager)
{
    const int files = 20;
    for (int i = 0; i < files; ++i) {
        const std::string name = "f" + std::to_string(i) + ".xml";
        writeFile(name, "armature a" + std::to_string(i) + " animation m" + std::to_string(i) + " parent shared");
        loader()->loadArmatureFileAsync("", "", name, target, kProgress);
    }
    int frameNo = 0;
    ASSERT_TRUE(pumpUntil([&] {
        // The shared armature is replaced on every check and removed on every third, so the
        // worker's lookups meet it present, replaced or gone. Whether a lookup found it depends on
        // timing and is not asserted.
        auto* shared = ArmatureData::create();
        shared->name = "shared";
        manager()->addArmatureData("shared", shared);
        if (++frameNo % 3 == 0) {
            manager()->removeArmatureData("shared");
        }
        manager()->getArmatureData("a0");
        return target->heard.size() == static_cast<size_t>(files);
    }));
    EXPECT_EQ(target->heard.back(), 1.0f);
    // Every file must have arrived whole, with both its armature and its animation, however the
    // two threads interleaved.
    for (int i = 0; i < files; ++i) {
        EXPECT_NE(manager()->getArmatureData("a" + std::to_string(i)), nullptr) << i;
        EXPECT_NE(manager()->getAnimationData("m" + std::to_string(i)), nullptr) << i;
    }
    EXPECT_EQ(target->getReferenceCount(), 1u);
}

// The loader's own XML reader, on the worker and on the calling thread.
TEST_F(LoaderTest, XmlFilesLoadThroughTheirOwnReaderOnEitherPath)
{
    loader()->setDecoder(ArmatureFileKind::Xml, &DataReaderHelper::readXmlData);
    const std::string file = "<skeleton><armatures><armature name=\"NAME\"><b name=\"body\"/></armature></armatures>"
                             "<animations><animation name=\"NAME\"><mov name=\"run\"><b name=\"body\"><f dr=\"2\"/>"
                             "</b></mov></animation></animations></skeleton>";
    auto named = [&](const std::string& name) {
        std::string text = file;
        // Replaces every NAME until none is left, here one for the armature and one for the
        // animation. A name that itself contained NAME would keep the loop going forever.
        for (size_t at; (at = text.find("NAME")) != std::string::npos;) {
            text.replace(at, 4, name);
        }
        return text;
    };
    writeFile("sync.xml", named("hero"));
    writeFile("async.xml", named("villain"));
    loader()->loadArmatureFile("sync.xml");
    loader()->loadArmatureFileAsync("", "", "async.xml", target, kProgress);
    ASSERT_TRUE(pumpUntil([&] { return !target->heard.empty(); }));
    for (const char* name : {"hero", "villain"}) {
        ASSERT_NE(manager()->getAnimationData(name), nullptr) << name;
        MovementBoneData* body = manager()->getAnimationData(name)->getMovement("run")->getMovementBoneData("body");
        ASSERT_NE(body, nullptr) << name;
        // The file holds a single f element, yet two frames are expected: the reader adds one of
        // its own.
        EXPECT_EQ(body->frames.size(), 2) << name;
    }
    EXPECT_EQ(manager()->getRelativeData("async.xml")->armatures, std::vector<std::string>{"villain"});
}

TEST_F(LoaderTest, JsonSheetsSkipMissingFilesAndParticleListsAndGoOn)
{
    loader()->setDecoder(ArmatureFileKind::Json, &DataReaderHelper::readJsonData);
    fw::ValueMap particle;
    // This key is what marks the list as a particle's. Its picture exists as well, so fire.png is
    // passed over for the list's content and not for a missing file.
    particle["particleLifespan"] = fw::Value(1.0f);
    writePlist("art/fire.plist", particle);
    writeFile("art/fire.png", "not looked at");
    writePlist("art/parts.plist", fw::ValueMap());
    writeFile("art/parts.png", "not a picture");
    // Walked in order: missing.png has no files and is skipped, fire.png is skipped as a particle,
    // parts.png is taken, and the 7 stops the walk before after.png.
    writeFile("art/hero.json", "{\"config_file_path\":[\"missing.png\",\"fire.png\",\"parts.png\",7,\"after.png\"]}");
    manager()->addArmatureFileInfo("art/hero.json");
    // A non-text entry ends the list.
    EXPECT_EQ(manager()->getRelativeData("art/hero.json")->plistFiles, std::vector<std::string>{"art/parts.plist"});
}

TEST_F(LoaderTest, SheetAndListNamesThatLeaveTheGameFoldersAreRefused)
{
    // The sheets exist inside the game's folder and in a folder beside it,
    // so only the refusal keeps the outside ones from being read.
    char pattern[] = "/tmp/fw_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    // The same sheet is put in the game's folder, in its art folder and in the outside folder, so
    // each path below leads to files that exist unless it is refused.
    for (const std::string& name : {std::string("parts"), std::string("art/parts"), outside + "/parts"}) {
        const std::string path = name[0] == '/' ? name : full(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        fw::ValueMap empty;
        ASSERT_TRUE(fw::FileUtils::getInstance()->writeToFile(empty, path + ".plist"));
        std::ofstream(path + ".png") << "not a picture";
    }
    manager()->addArmatureFileInfo("none"); // turns automatic sheets on
    // From art/, "../../" climbs to the folder that holds the game's folder. This name then goes
    // straight back in and is allowed, while the next one goes on into the folder beside it and is
    // refused.
    const std::string here = "../../" + std::filesystem::path(folder).filename().string() + "/parts";
    const std::string beside = "../../" + std::filesystem::path(outside).filename().string() + "/parts";
    // The names are JSON text too: "\\\\" is one backslash there. `sheet`
    // is the list read, from the game's folder ("" when refused).
    const struct {
        // The name as written in a file under art/, without its extension. "../parts" stays inside
        // and reaches the sheet in the game's folder, but the same step written with a backslash
        // is refused. So is an absolute path, even though full("parts") points inside.
        std::string named;
        std::string sheet;
    } cases[] = {
        {beside, ""},          {"sub/../" + beside, ""},     {full("parts"), ""},
        {"..\\\\parts", ""},   {"parts", "art/parts.plist"}, {"../parts", "parts.plist"},
        {here, "parts.plist"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const bool read = !c.sheet.empty();
        // Compares files rather than text, because an allowed name may be kept in a longer
        // spelling, with its "../" steps still in it. The error code makes a missing file count as
        // a mismatch instead of throwing.
        auto readsTheSheet = [&](const std::vector<std::string>& lists) {
            std::error_code missing;
            return lists.size() == 1 && std::filesystem::equivalent(full(lists[0]), full(c.sheet), missing);
        };
        // The JSON reader's sheet list, and the sheets every reader hands on.
        const std::string json = "art/json" + std::to_string(n) + ".json";
        const std::string lines = "art/lines" + std::to_string(n) + ".json";
        // Gives each case new file and armature names, as a name that is already loaded would not
        // be read again.
        ++n;
        writeFile(json, "{\"config_file_path\":[\"" + c.named + ".png\"]}");
        writeFile(lines, "sheet " + c.named + ".png armature a" + std::to_string(n));
        fw::test::LogCapture logs;
        // Both files end in .json and so share one decoder slot, which is why the decoder is
        // swapped just before each load.
        loader()->setDecoder(ArmatureFileKind::Json, &DataReaderHelper::readJsonData);
        manager()->addArmatureFileInfo(json);
        loader()->setDecoder(ArmatureFileKind::Json, lineDecoder(ArmatureFileKind::Json, &log));
        manager()->addArmatureFileInfo(lines);
        EXPECT_EQ(readsTheSheet(manager()->getRelativeData(json)->plistFiles), read);
        EXPECT_EQ(readsTheSheet(manager()->getRelativeData(lines)->plistFiles), read);
        // A refused name must leave the list empty, not merely without the expected sheet.
        if (!read) {
            EXPECT_TRUE(manager()->getRelativeData(json)->plistFiles.empty());
            EXPECT_TRUE(manager()->getRelativeData(lines)->plistFiles.empty());
        }
        // One refusal is logged for each of the two files.
        EXPECT_EQ(logs.countContaining("is refused"), read ? 0u : 2u);

        // A particle display's list.
        fw::test::LogCapture::clear();
        // Calls the reader directly, without the loader, so the context is filled in by hand;
        // names are resolved against basePath. Records added this way are in the manager as soon
        // as the call returns.
        ArmatureLoadContext context;
        context.fileName = "art/hero.json";
        context.basePath = "art/";
        DataReaderHelper::readJsonData("{\"armature_data\":[{\"name\":\"p" + std::to_string(n) +
                                           "\",\"bone_data\":[{\"name\":\"body\",\"display_data\":"
                                           "[{\"displayType\":2,\"plist\":\"" +
                                           c.named + ".plist\"}]}]}]}",
                                       context);
        ArmatureData* armature = manager()->getArmatureData("p" + std::to_string(n));
        ASSERT_NE(armature, nullptr);
        ASSERT_NE(armature->getBoneData("body"), nullptr);
        // For a particle display this holds the path of its list, and it stays empty when the name
        // was refused.
        const std::string shown = armature->getBoneData("body")->getDisplayData(0)->displayName;
        EXPECT_EQ(readsTheSheet(shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{shown}), read)
            << shown;
        EXPECT_EQ(shown.empty(), !read);
        EXPECT_EQ(logs.countContaining("is refused"), read ? 0u : 1u);
    }
    std::filesystem::remove_all(outside);
}

// The animation needs the armature of the same name, which is not in its own file and may not be
// in the manager yet either. It then has to be found among files that are decoded but still
// waiting for delivery.
TEST_F(LoaderTest, AnAnimationFindsItsArmatureFromAnEarlierFileOfTheBatch)
{
    loader()->setDecoder(ArmatureFileKind::Xml, &DataReaderHelper::readXmlData);
    writeFile("skeleton.xml", "<s><armatures><armature name=\"hero\"><b name=\"body\"/></armature></armatures></s>");
    writeFile("moves.xml", "<s><animations><animation name=\"hero\"><mov name=\"run\"><b name=\"body\"><f/></b>"
                           "</mov></animation></animations></s>");
    // The second file usually decodes before the first is delivered.
    loader()->loadArmatureFileAsync("", "", "skeleton.xml", target, kProgress);
    loader()->loadArmatureFileAsync("", "", "moves.xml", target, kProgress);
    ASSERT_TRUE(pumpUntil([&] { return target->heard.size() == 2; }));
    AnimationData* hero = manager()->getAnimationData("hero");
    ASSERT_NE(hero, nullptr);
    // The movement must hold data for the bone that skeleton.xml declared, not just exist by name.
    EXPECT_NE(hero->getMovement("run")->getMovementBoneData("body"), nullptr);
}

} // namespace

} // namespace armature_data_reader_helper_test
