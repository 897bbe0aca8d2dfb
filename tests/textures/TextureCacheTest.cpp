// The texture cache: keys, the loader thread and its delivery order,
// removal, reloading, the report, alpha companions and nine-patch insets.
#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

#include "LoaderGate.h"
#include "NinePatchFixture.h"
#include "TextureTestSupport.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

// Each case drives one cache over picture files that it writes into its own folder. A request that
// needs decoding goes to a loader thread, and its callback runs only when pumpUntil ticks the
// scheduler; a cached or missing file is answered inside the call itself. Callbacks leave a word
// in a list, so both the order of delivery and a missing answer show up as plain strings. The
// alpha suffix and the nine-patch reader are static settings of the cache class, which the
// tear-down puts back. It also waits for the loader to finish before it releases the cache.
int threadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            // Linux lists one entry for each thread of the process here, besides "." and "..",
            // which the test on the first character leaves out.
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(tasks);
    }
    return count;
}

// ETC1 blocks decode to whatever colours they say: any 8 bytes will do.
Bytes pkm4x4()
{
    // A 4 x 4 picture is exactly one ETC1 block, so the header is followed by just 8 bytes.
    Bytes file = pkmHeader(4, 4, 4, 4);
    const Bytes block = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

class TextureCacheTest : public TextureTest {
protected:
    TextureCache* cache = nullptr;
    // What the callbacks noted, in the order they ran. An entry is the word given to note, with
    // ":null" added when no texture came.
    std::vector<std::string> reports;

    void SetUp() override
    {
        TextureTest::SetUp();
        cache = new TextureCache();
    }
    void TearDown() override
    {
        // Null when a test has released the cache itself.
        if (cache) {
            cache->waitForQuit();
            cache->release();
        }
        // These settings are shared by all caches of the process, so a value left here would
        // change the tests that run later.
        TextureCache::setNinePatchCapInsetReader(nullptr);
        TextureCache::setETC1AlphaFileSuffix("@alpha");
        TextureTest::TearDown();
    }

    // A callback that notes the texture's file name ("null" for none).
    std::function<void(Texture2D*)> note(const std::string& what)
    {
        // The word is captured by value because the callback runs long after the string passed in
        // may be gone. The fixture is captured by pointer and must outlive the request.
        return [this, what](Texture2D* texture) { reports.push_back(texture ? what : what + ":null"); };
    }

    // Ticks the scheduler until `done` holds; the loader decodes meanwhile.
    // The bound only keeps a broken loader from hanging the suite.
    template <class Done>
    bool pumpUntil(Done done)
    {
        // A steady clock is not moved by changes of the system time, so the bound stays at 20
        // seconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until) {
            director.scheduler->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so that a timeout yields false. Callers have to check it
        // before they look at the results.
        return done();
    }

    // The cache's count is read from its description: in "<TextureCache | Number of textures = 1>"
    // the digits follow "= ", and stoi stops at the closing bracket.
    int entries() const
    {
        const std::string description = cache->getDescription();
        return std::stoi(description.substr(description.find("= ") + 2));
    }
};

TEST_F(TextureCacheTest, OneFileIsOneEntryWhateverItsName)
{
    const std::string full = png("a.png", 2, 2, {1, 2, 3, 255});
    Texture2D* byName = cache->addImage("a.png");
    ASSERT_NE(byName, nullptr);
    // The bare name and the full path lead to the same key, so the second call returns the cached
    // texture and adds no entry.
    EXPECT_EQ(cache->addImage(full), byName);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(cache->getTextureFilePath(byName), full);
    EXPECT_EQ(cache->getTextureForKey("a.png"), byName);
    EXPECT_EQ(byName->getReferenceCount(), 1u) << "only the cache holds it";
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    // This file exists but cannot be decoded. Like the missing one it gives null and leaves the
    // number of entries alone.
    EXPECT_EQ(cache->addImage(file("junk.png", Bytes{1, 2, 3})), nullptr);
    EXPECT_EQ(entries(), 1);
}

// A caller's key is a key, not a file name, even when a file has that name.
TEST_F(TextureCacheTest, ImageKeysAreUsedUnchanged)
{
    png("b.png", 2, 2, {9, 9, 9, 255});
    auto* image = new Image();
    // The caller's image is 3 x 1 and the file 2 x 2, so the width tells which of the two a lookup
    // returned.
    const Bytes pixels = solidRgba(3, 1, {5, 5, 5, 255});
    image->initWithRawData(pixels.data(), 12, 3, 1, 8);
    Texture2D* mine = cache->addImage(image, "b.png");
    image->release();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(cache->getTextureForKey("b.png"), mine);
    EXPECT_EQ(cache->getTextureFilePath(mine), "b.png");

    // Loading by name looks under the file's full path, so the entry with the caller's key "b.png"
    // is not taken for it, and the file gets an entry of its own.
    Texture2D* fromFile = cache->addImage("b.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_NE(fromFile, mine);
    EXPECT_EQ(fromFile->getPixelsWide(), 2);
    // Both entries now fit the name; the one whose key matches exactly wins.
    EXPECT_EQ(cache->getTextureForKey("b.png"), mine);
}

TEST_F(TextureCacheTest, AsyncResultsComeInRequestOrderCachedFilesAtOnce)
{
    // The first file asked for is by far the largest, so a delivery in order of effort would put
    // three before one and be noticed.
    png("one.png", 64, 64, {1, 1, 1, 255});
    png("two.png", 2, 2, {2, 2, 2, 255});
    png("three.png", 1, 1, {3, 3, 3, 255});
    ASSERT_NE(cache->addImage("two.png"), nullptr);

    cache->addImageAsync("one.png", note("one"));
    cache->addImageAsync("two.png", note("two"));
    cache->addImageAsync("three.png", note("three"));
    // The file already cached is answered during its own call, ahead of the request made before
    // it.
    EXPECT_EQ(reports, (std::vector<std::string>{"two"}));
    // One reference is the director's and the other the cache's, held while deliveries are
    // outstanding.
    EXPECT_EQ(director.scheduler->getReferenceCount(), 2u);

    ASSERT_TRUE(pumpUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports, (std::vector<std::string>{"two", "one", "three"}));
    EXPECT_NE(cache->getTextureForKey("one.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("three.png"), nullptr);
    // While it delivers, the cache holds the scheduler; done, it lets go.
    EXPECT_EQ(director.scheduler->getReferenceCount(), 1u);
}

TEST_F(TextureCacheTest, MissingFilesCallBackAtOnceWithoutAThread)
{
    // Counted before the request, so that a loader started for a file that does not exist would
    // show as one more thread.
    const int threads = threadCount();
    cache->addImageAsync("nowhere.png", note("nowhere"));
    EXPECT_EQ(reports, (std::vector<std::string>{"nowhere:null"}));
    EXPECT_EQ(threadCount(), threads);
    // Without a callback there is nobody to tell, and the call must simply return.
    cache->addImageAsync("nowhere.png", nullptr);
}

TEST_F(TextureCacheTest, AMissingFileSaysWhereItWasLookedFor)
{
    // Static, because a lambda without captures can use it while it could not reach an ordinary
    // local. It keeps its content between runs, hence the clear.
    static std::vector<std::string> lines;
    lines.clear();
    setLogSink([](const char* line, size_t length) { lines.emplace_back(line, length); });
    EXPECT_EQ(cache->addImage("nowhere.png"), nullptr);
    // The sink is removed before the checks, so an ASSERT that ends the test early cannot leave it
    // installed.
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"nowhere.png\""), std::string::npos) << lines[0];
    // Every search folder is named, as a full path.
    for (const std::string& folder : FileUtils::getInstance()->getSearchFolders()) {
        ASSERT_EQ(folder.front(), '/');
        EXPECT_NE(lines[0].find(folder), std::string::npos) << lines[0];
    }
    // The test's own folder has to be among the places named, not just the standard ones.
    EXPECT_NE(lines[0].find(dir + "/"), std::string::npos) << lines[0];
}

// A picture nobody named, or one whose caller has a fallback and turned the
// notices off, is not worth a line: a reader would take it for a fault.
TEST_F(TextureCacheTest, OnlyANamedMissingPictureIsLogged)
{
    struct Case {
        const char* path;
        bool notify;
        size_t lines;
    };
    const Case cases[] = {
        {"nowhere.png", true, 1},
        {"", true, 0},
        {"nowhere.png", false, 0},
    };
    static std::vector<std::string> lines;
    FileUtils* files = FileUtils::getInstance();
    // The notice setting lives in the FileUtils singleton, so it is remembered here and put back
    // after each case.
    const bool notify = files->isPopupNotify();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.path + "\", notices " + (c.notify ? "on" : "off"));
        lines.clear();
        files->setPopupNotify(c.notify);
        setLogSink([](const char* line, size_t length) { lines.emplace_back(line, length); });
        EXPECT_EQ(cache->addImage(c.path), nullptr);
        setLogSink(nullptr);
        files->setPopupNotify(notify);
        EXPECT_EQ(lines.size(), c.lines);
    }
}

TEST_F(TextureCacheTest, UndecodableFilesCallBackWithNullAndStayUncached)
{
    // The file exists, so the request is not answered at once: the loader has to try it, and the
    // failure arrives with a delivery.
    file("junk.png", Bytes(40, 7));
    cache->addImageAsync("junk.png", note("junk"));
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, (std::vector<std::string>{"junk:null"}));
    EXPECT_EQ(cache->getTextureForKey("junk.png"), nullptr);
}

TEST_F(TextureCacheTest, UnboundRequestsStillLoadButStaySilent)
{
    png("quiet.png", 2, 2, {1, 1, 1, 255});
    png("loud.png", 2, 2, {1, 1, 1, 255});
    cache->addImageAsync("quiet.png", note("quiet"));
    cache->addImageAsync("loud.png", note("loud"));
    // Only the callback is taken away. The picture is still loaded and cached, as the lookup below
    // shows.
    cache->unbindImageAsync("quiet.png");
    // Results come in request order, so once loud has reported, quiet has had its turn and its
    // silence means something.
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, (std::vector<std::string>{"loud"}));
    EXPECT_NE(cache->getTextureForKey("quiet.png"), nullptr);

    png("mute.png", 2, 2, {1, 1, 1, 255});
    cache->addImageAsync("mute.png", note("mute"));
    cache->unbindAllImageAsync();
    // No callback is left to wait for, so the cache entry itself is the sign that the load is
    // done.
    ASSERT_TRUE(pumpUntil([&] { return cache->getTextureForKey("mute.png") != nullptr; }));
    // Still only the earlier "loud".
    EXPECT_EQ(reports.size(), 1u);
}

// A cache released while its loader runs must join it, not end the process.
// Script callbacks go with it; an awaited request is told it was stopped.
TEST_F(TextureCacheTest, ReleasingTheCacheStopsItsLoader)
{
    for (int i = 0; i < 4; ++i) {
        // Four larger pictures give the loader work to be in the middle of when the cache goes.
        png("p" + std::to_string(i) + ".png", 128, 128, {1, 1, 1, 255});
        cache->addImageAsync("p" + std::to_string(i) + ".png", note("p"));
    }
    std::vector<std::string> awaited;
    cache->addImageAsyncAwaited("p0.png", [&awaited](Texture2D* texture, bool stopped) {
        awaited.push_back(std::string(texture ? "texture" : "null") + (stopped ? " stopped" : ""));
    });
    // The awaited request is answered within this call, with no texture and the stopped flag set,
    // while the script callbacks are dropped unheard.
    cache->release();
    // Keeps the tear-down from releasing the cache a second time.
    cache = nullptr;
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(awaited, (std::vector<std::string>{"null stopped"}));
    director.scheduler->update(0.1f); // the delivery was unscheduled
    EXPECT_TRUE(reports.empty());
}

TEST_F(TextureCacheTest, AwaitedRequestsAreAnsweredOnceWhateverScriptsUnbind)
{
    png("kept.png", 2, 2, {1, 1, 1, 255});
    png("last.png", 2, 2, {1, 1, 1, 255});
    std::vector<std::string> answers;
    // Builds a callback for each request: the word is copied into it, while the answers are
    // collected by reference. The suffixes show a missing texture and a stopped loader apart.
    auto awaited = [&answers](const std::string& what) {
        return [&answers, what](Texture2D* texture, bool stopped) {
            answers.push_back(what + (texture ? "" : ":null") + (stopped ? ":stopped" : ""));
        };
    };
    cache->addImageAsyncAwaited("kept.png", awaited("kept"));
    // The same file is asked for twice, once each way, so that unbinding it has both kinds of
    // request to choose from.
    cache->addImageAsync("kept.png", note("script"));
    cache->unbindImageAsync("kept.png");
    cache->unbindAllImageAsync();
    // Requested after the unbinding, so its callback survives. As it is last in line, its report
    // means that the earlier requests have been dealt with.
    cache->addImageAsync("last.png", note("last"));
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(answers, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(reports, (std::vector<std::string>{"last"}));

    // At once, as any request: a cached picture and a missing one.
    cache->addImageAsyncAwaited("kept.png", awaited("cached"));
    cache->addImageAsyncAwaited("nowhere.png", awaited("nowhere"));
    EXPECT_EQ(answers, (std::vector<std::string>{"kept", "cached", "nowhere:null"}));
}

// The loader is held in the first picture while the others queue behind it.
TEST_F(TextureCacheTest, WaitForQuitAnswersThePicturesNotYetReadWithNullInTheNextDelivery)
{
    // The gate has to be in place before the first request, or the loader could get past the
    // picture it is meant to be held in.
    LoaderGate* gate = LoaderGate::install(dir, dir + "/gate.png");
    for (const char* name : {"gate.png", "queued.png", "awaited.png"}) {
        png(name, 2, 2, {1, 1, 1, 255});
    }
    std::vector<std::string> awaited;
    cache->addImageAsync("gate.png", note("gate"));
    // From here on the loader is known to be inside gate.png, so the next two requests are certain
    // to be unread when the cache is told to quit.
    ASSERT_TRUE(gate->waitUntilHeld());
    cache->addImageAsync("queued.png", note("queued"));
    cache->addImageAsyncAwaited("awaited.png", [&awaited](Texture2D* texture, bool stopped) {
        awaited.push_back(std::string(texture ? "texture" : "null") + (stopped ? " stopped" : ""));
    });
    // The notice of the unread pictures opens the gate: the loader ends.
    cache->waitForQuit();
    EXPECT_TRUE(reports.empty()) << "answered on the next delivery, not inside the call";
    EXPECT_TRUE(awaited.empty());
    // The awaited request was made last, so its answer also means that the two before it have been
    // delivered.
    ASSERT_TRUE(pumpUntil([&] { return !awaited.empty(); }));
    // The picture being read when the loader was stopped is finished and delivered; the ones still
    // queued are answered with null.
    EXPECT_EQ(reports, (std::vector<std::string>{"gate", "queued:null"}));
    EXPECT_EQ(awaited, (std::vector<std::string>{"null stopped"}));
    EXPECT_EQ(director.scheduler->getReferenceCount(), 1u) << "nothing is left to deliver";
    const std::vector<std::string> lines = gate->lines();
    ASSERT_EQ(lines.size(), 1u);
    // The two are queued.png and awaited.png; gate.png had already been started and does not
    // count.
    EXPECT_NE(lines[0].find("stopped before reading 2 pictures"), std::string::npos) << lines[0];

    // Asked again, the picture loads on a new loader.
    cache->addImageAsync("queued.png", note("queued"));
    // The third report follows "gate" and "queued:null" from before.
    ASSERT_TRUE(pumpUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports.back(), "queued");
}

TEST_F(TextureCacheTest, TheLoaderStartsAgainAfterWaitForQuit)
{
    png("first.png", 1, 1, {1, 1, 1, 255});
    png("again.png", 1, 1, {1, 1, 1, 255});
    cache->addImageAsync("first.png", note("first"));
    // The first request is fully delivered before the loader is stopped, so nothing is cut short
    // and only the restart is under test.
    ASSERT_TRUE(pumpUntil([&] { return reports.size() == 1; }));
    cache->waitForQuit();
    cache->addImageAsync("again.png", note("again"));
    ASSERT_TRUE(pumpUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports.back(), "again");
}

TEST_F(TextureCacheTest, UnusedTexturesAreDroppedRetainedOnesKept)
{
    png("kept.png", 1, 1, {1, 1, 1, 255});
    png("dropped.png", 1, 1, {1, 1, 1, 255});
    Texture2D* kept = cache->addImage("kept.png");
    ASSERT_NE(cache->addImage("dropped.png"), nullptr);
    // The extra reference marks the texture as in use; the dropped one is held by the cache alone.
    kept->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("kept.png"), kept);
    EXPECT_EQ(cache->getTextureForKey("dropped.png"), nullptr);

    cache->removeTexture(nullptr);
    // Explicit removal ignores other holders: the entry goes, but the object lives on through the
    // test's reference, whose count is then 1.
    cache->removeTexture(kept);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();

    // The file is loaded afresh, since its earlier entry was removed.
    ASSERT_NE(cache->addImage("kept.png"), nullptr);
    cache->removeTextureForKey("kept.png");
    EXPECT_EQ(entries(), 0);
    ASSERT_NE(cache->addImage("kept.png"), nullptr);
    cache->removeAllTextures();
    EXPECT_EQ(entries(), 0);
}

TEST_F(TextureCacheTest, ReportLinesAndSummary)
{
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    const std::string full = png("big.png", 64, 32, {1, 1, 1, 255});
    Texture2D* texture = cache->addImage("big.png");
    ASSERT_NE(texture, nullptr);
    // 64 * 32 pixels at 32 bits are 8192 bytes or 8 KB, and 8 / 1024 = 0.0078 is printed as 0.01
    // MB. The single reference is the cache's own.
    EXPECT_EQ(cache->getCachedTextureInfo(),
              "\"" + full + "\" rc=1 id=" + std::to_string(texture->getName()) +
                  " 64 x 32 @ 32 bpp => 8 KB\nTextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n");
}

TEST_F(TextureCacheTest, ReloadUploadsTheFileAgainIntoTheSameTexture)
{
    const std::string path = png("r.png", 1, 1, {10, 20, 30, 255});
    EXPECT_FALSE(cache->reloadTexture("none.png"));
    EXPECT_TRUE(cache->reloadTexture("r.png")) << "an uncached file is cached";
    Texture2D* texture = cache->getTextureForKey("r.png");
    ASSERT_NE(texture, nullptr);

    // The same path gets another colour, so a texture that was not uploaded again would still show
    // 10, 20, 30.
    png("r.png", 1, 1, {40, 50, 60, 255});
    EXPECT_TRUE(cache->reloadTexture("r.png"));
    // The object stays the same, so whoever holds the pointer sees the new picture without asking
    // the cache again.
    EXPECT_EQ(cache->getTextureForKey("r.png"), texture);
    EXPECT_EQ(_gl->readTexture(GL_TEXTURE_2D, texture->getName(), 1, 1), (std::vector<unsigned char>{40, 50, 60, 255}));

    // A file that exists but no longer decodes must be reported as a failure.
    file("r.png", Bytes{0});
    EXPECT_FALSE(cache->reloadTexture("r.png"));
}

TEST_F(TextureCacheTest, RenamingMovesTheTextureToTheNewFile)
{
    png("old.png", 1, 1, {1, 1, 1, 255});
    // Two pixels wide, unlike the old file, so the width shows that the new picture was really
    // loaded into the texture.
    const std::string fresh = png("new.png", 2, 1, {2, 2, 2, 255});
    png("taken.png", 1, 1, {3, 3, 3, 255});
    Texture2D* texture = cache->addImage("old.png");
    ASSERT_NE(texture, nullptr);

    cache->renameTextureWithKey("old.png", "missing.png");
    EXPECT_EQ(cache->getTextureForKey("old.png"), texture) << "nothing changes without the new file";

    cache->renameTextureWithKey("old.png", "new.png");
    EXPECT_EQ(cache->getTextureForKey("old.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey(fresh), texture);
    EXPECT_EQ(texture->getPixelsWide(), 2);

    // Onto a key that is taken: the destination keeps its own texture.
    Texture2D* taken = cache->addImage("taken.png");
    // The source entry is dropped even though its texture could not take the key, which leaves one
    // entry.
    cache->renameTextureWithKey("new.png", "taken.png");
    EXPECT_EQ(cache->getTextureForKey("taken.png"), taken);
    EXPECT_EQ(cache->getTextureForKey("new.png"), nullptr);
    EXPECT_EQ(entries(), 1);
}

TEST_F(TextureCacheTest, EtcFilesTakeTheirAlphaCompanion)
{
    file("t.pkm", pkm4x4());
    // The companion's name is the whole file name, extension included, with the suffix added.
    file("t.pkm@alpha", pkm4x4());
    png("p.png", 1, 1, {1, 1, 1, 255});
    // This companion exists too, but a PNG carries its own alpha and must not pick it up.
    file("p.png@alpha", pkm4x4());

    Texture2D* etc = cache->addImage("t.pkm");
    ASSERT_NE(etc, nullptr);
    ASSERT_NE(etc->getAlphaTexture(), nullptr);
    EXPECT_TRUE(etc->hasPremultipliedAlpha());
    Texture2D* plain = cache->addImage("p.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getAlphaTexture(), nullptr);

    // Bound, the companion goes to unit 1.
    GL::invalidateStateCache();
    GL::bindTexture2D(etc);
    GLint bound = 0;
    // The binding query answers for the active unit, so unit 1 has to be selected to see the
    // companion.
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    // The units were switched with plain GL calls that the state cache did not see, so what it
    // remembers is thrown away.
    GL::invalidateStateCache();
    EXPECT_EQ(static_cast<GLuint>(bound), etc->getAlphaTextureName());

    // The same through the loader; an empty suffix switches it off.
    file("u.pkm", pkm4x4());
    file("u.pkm@alpha", pkm4x4());
    file("v.pkm", pkm4x4());
    file("v.pkm@alpha", pkm4x4());
    cache->addImageAsync("u.pkm", note("u"));
    // The suffix changes while u.pkm may still be waiting in the queue. Its companion therefore
    // has to follow the suffix in force when it was requested, and only v.pkm goes without.
    TextureCache::setETC1AlphaFileSuffix("");
    cache->addImageAsync("v.pkm", note("v"));
    ASSERT_TRUE(pumpUntil([&] { return reports.size() == 2; }));
    EXPECT_NE(cache->getTextureForKey("u.pkm")->getAlphaTexture(), nullptr);
    EXPECT_EQ(cache->getTextureForKey("v.pkm")->getAlphaTexture(), nullptr);
}

TEST_F(TextureCacheTest, NinePatchFilesSetTheirInsetsInPoints)
{
    // The cache reads no insets by itself; it is handed a function for that, which the tear-down
    // takes away again.
    TextureCache::setNinePatchCapInsetReader(&NinePatchImageParser::readCapInsetsForTexture);
    director.contentScaleFactor = 2.0f;
    const NinePatchPicture p = makeNinePatch(8, 6, 2, 5, 2, 3);
    file("btn.9.png", encodePng(p.width, p.height, PNG_COLOR_TYPE_RGBA, 8, p.rgba));
    // The same picture under a plain name: only ".9.png" makes it a nine-patch, so no insets may
    // be set for this one.
    file("btn.png", encodePng(p.width, p.height, PNG_COLOR_TYPE_RGBA, 8, p.rgba));
    file("late.9.png", encodePng(p.width, p.height, PNG_COLOR_TYPE_RGBA, 8, p.rgba));

    Texture2D* ninePatch = cache->addImage("btn.9.png");
    ASSERT_NE(ninePatch, nullptr);
    EXPECT_TRUE(ninePatch->isContain9PatchInfo());
    // In pixels the rectangle is (3, 3, 4, 2); at a scale factor of 2 each number is halved. The
    // null frame asks for the inset of the whole texture.
    EXPECT_EQ(ninePatch->getSpriteFrameCapInset(nullptr), Rect(1.5f, 1.5f, 2, 1));
    EXPECT_FALSE(cache->addImage("btn.png")->isContain9PatchInfo());

    cache->addImageAsync("late.9.png", note("late"));
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    // Insets have to come out the same when the loader thread decoded the picture.
    EXPECT_EQ(cache->getTextureForKey("late.9.png")->getSpriteFrameCapInset(nullptr), Rect(1.5f, 1.5f, 2, 1));
}

} // namespace
} // namespace fw::test
