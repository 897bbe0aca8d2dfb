// The hot-update manager's download pass: files checked by size and MD5,
// moved into place only when every one arrived, archives unpacked, failed
// files retried without fetching the verified ones again.
#include <rapidjson/document.h>

#include <cmath>
#include <map>
#include <regex>

#include <signal.h>

#include <thread>

#include "FreshProcess.h"
#include "HotUpdateTestSupport.h"
#include "base/fwLog.h"
#include "extensions/assets-manager/Manifest.h"

namespace fw::extension::test {
namespace {

// Runs whole updates against a loopback server and checks the files, events and states they leave
// behind. A test describes its files as assets, serves them with a version 2 manifest, and starts
// a manager that has version 1 installed. It then waits until an expected event is in the list of
// heard events; tests with several runs clear that list or remember its length first. While a pass
// is unfinished, received files carry the ending ".t" and the new manifest the ending ".temp", so
// those names show how far an update came.
const std::string kLocal = R"("remoteManifestUrl":"project.manifest")";
// A relative address: the files are looked up below the address the manager is given, so asset "a"
// is asked for at /files/a. When a version is passed to setPackageUrl as well, it becomes one more
// folder, as in /files/2/a.
const std::string kRemote = R"("packageUrl":"files/")";

// Builds repeatable content that differs by seed. Stepping by 31 alone would repeat after 256
// bytes; the i / 253 term shifts the pattern, so a block that is swapped or written twice changes
// the content.
std::string bytesOf(size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(seed + i * 31 + i / 253);
    }
    return bytes;
}

// Every file below the folder whose name ends with the ending.
std::vector<std::string> filesEndingWith(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> found;
    // Throws when the folder does not exist, so call it after something was written there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string path = entry.path().string();
        // The length is tested first because the subtraction on the next line is unsigned and
        // would wrap for a path shorter than the ending.
        if (entry.is_regular_file() && path.size() >= ending.size() &&
            path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
            found.push_back(path);
        }
    }
    return found;
}

// Each asset's downloadState as the stored manifest has it (-1: none).
std::map<std::string, int> storedStates(const std::string& path)
{
    rapidjson::Document document;
    document.Parse(readFile(path).c_str());
    std::map<std::string, int> states;
    // Text that does not parse, or has no assets, gives an empty map instead of a crash in the
    // member lookup below.
    if (!document.IsObject() || !document.HasMember("assets")) {
        return states;
    }
    for (const auto& asset : document["assets"].GetObject()) {
        auto state = asset.value.FindMember("downloadState");
        states[asset.name.GetString()] = state == asset.value.MemberEnd() ? -1 : state->value.GetInt();
    }
    return states;
}

class DownloadPassTest : public HotUpdateTest {
protected:
    // A manager at version 1 whose server offers version 2 with the assets,
    // below "files/", at the test server's root.
    AssetsManagerEx* offer(const std::vector<TestAsset>& assets, const std::string& members = kRemote,
                           uint32_t concurrency = 8)
    {
        // Members replace the default ones, so a caller that adds some has to start from kRemote
        // or the manifest has no package address. The two versions, 2 on the server and 1
        // installed, are what makes the update due.
        serve("/project.manifest", manifestText("2", members, assets));
        serveAssets("/files/", assets);
        AssetsManagerEx* manager = makeManager(local(manifestText("1", kLocal)), concurrency);
        manager->setPackageUrl(url());
        return manager;
    }
};

TEST_F(DownloadPassTest, AnUpdateMovesItsFilesIntoPlaceAndPutsTheStorageFirst)
{
    // The first entry is a bare folder, the third lies one level deeper, so the unpacking has to
    // create folders as well as files.
    std::string packed = zipOf({{"packed/", ""}, {"packed/one.txt", "one"}, {"packed/deep/two.txt", "two"}});
    std::vector<TestAsset> assets = {
        {"a.txt", bytesOf(3000, 'a')},
        {"b", bytesOf(5000, 'b'), "res/b.bin"},
        TestAsset("pack", packed, "res/pack.zip").compressed(),
    };
    AssetsManagerEx* manager = offer(assets, kRemote + R"(,"searchPaths":["res"])");
    std::vector<std::string> searchPathsBefore = fileUtils->getSearchPaths();
    LogCapture captured;
    manager->update();
    bool sawUnpacking = false;
    ASSERT_TRUE(pumpUntil([&] {
        // Unpacking is a passing state and may be over by the time UPDATE_DONE is heard. It is
        // sampled at each turn of the wait and kept once seen.
        sawUnpacking |= manager->getState() == State::UNPACKING;
        return last(Code::UPDATE_DONE) != nullptr;
    }));
    EXPECT_TRUE(sawUnpacking);
    EXPECT_EQ(manager->getState(), State::CURRENT);
    EXPECT_EQ(last(Code::UPDATE_DONE)->state, State::CURRENT);

    // The pass opens with "@manifest" at 100; each verified file moves the
    // percent by file.
    auto first = std::find_if(heard.begin(), heard.end(), [](const Heard& h) { return h.state == State::DOWNLOADING; });
    ASSERT_NE(first, heard.end());
    EXPECT_EQ(first->code, Code::PROGRESS);
    EXPECT_EQ(first->assetId, "@manifest");
    EXPECT_EQ(first->percent, 100.0f);
    std::vector<float> byFile;
    for (const Heard& event : heard) {
        // Events without an asset id report the pass as a whole. With three files the percent by
        // file goes 33.3, 66.7, 100, one step per verified file; the archive counts as one file
        // however many it contains.
        if (event.code == Code::PROGRESS && event.assetId.empty()) {
            byFile.push_back(event.percentByFile);
        }
    }
    ASSERT_EQ(byFile.size(), 3u);
    EXPECT_NEAR(byFile[0], 100.0f / 3, 1e-3);
    EXPECT_NEAR(byFile[1], 200.0f / 3, 1e-3);
    EXPECT_EQ(byFile[2], 100.0f);
    // The total uses the packed size of the archive, that is, the bytes fetched and not the bytes
    // unpacked.
    EXPECT_EQ(last(Code::UPDATE_DONE)->totalSize, static_cast<double>(3000 + 5000 + packed.size()));

    EXPECT_EQ(readFile(storage + "a.txt"), assets[0].bytes);
    EXPECT_EQ(readFile(storage + "res/b.bin"), assets[1].bytes);
    // An archive unpacks into the folder it lies in: the entry packed/one.txt of res/pack.zip
    // lands in res/packed/one.txt. The archive itself is deleted afterwards.
    EXPECT_EQ(readFile(storage + "res/packed/one.txt"), "one");
    EXPECT_EQ(readFile(storage + "res/packed/deep/two.txt"), "two");
    EXPECT_FALSE(exists(storage + "res/pack.zip"));
    EXPECT_TRUE(filesEndingWith(storage, ".t").empty());
    EXPECT_TRUE(exists(storage + "project.manifest"));
    EXPECT_FALSE(exists(storage + "project.manifest.temp"));

    // The new manifest's folders come first: its search path, then itself.
    std::vector<std::string> searchPaths = fileUtils->getSearchPaths();
    ASSERT_GE(searchPaths.size(), 2u);
    EXPECT_EQ(searchPaths[0], storage + "res/");
    EXPECT_EQ(searchPaths[1], storage);
    // The earlier search paths follow unchanged and in their old order, so files the update does
    // not bring are still found where they were.
    EXPECT_EQ(std::vector<std::string>(searchPaths.begin() + 2, searchPaths.end()), searchPathsBefore);
    // The downloaded manifest has become the local one, so there is no remote one left to compare
    // with.
    EXPECT_EQ(manager->getRemoteManifest(), nullptr);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "2");

    std::vector<std::string> lines = captured.lines();
    const std::regex diffBegin(R"(\[\d+-\d+\] genDiff begin \d+)");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return std::regex_match(line, diffBegin); }));
    for (const char* step : {"parseManifest begin ", "parseManifest end ", "generate task end "}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(step, 0) == 0;
        })) << step;
    }
}

// The expected number is the smaller of 6 and the concurrency less one, but at least 1: 8 gives 6,
// 3 gives 2, 1 gives 1. The value is unsigned, so for 0 a plain subtraction would wrap to a huge
// number; that row expects 1.
TEST_F(DownloadPassTest, DownloadsInFlightStayBelowTheConcurrencyAndTheDownloadersLimit)
{
    struct Case {
        uint32_t concurrency;
        int atOnce;
    };
    // The downloader runs six at most; the manager one fewer than its value,
    // but always one.
    const Case cases[] = {{8, 6}, {3, 2}, {1, 1}, {0, 1}};
    std::string manifest = local(manifestText("1", kLocal));
    int run = 0;
    for (const Case& c : cases) {
        // Each case has a server of its own, so its request count and its counters start from
        // zero.
        LoopbackServer files(SystemTrustedAuthority::authority().issueForLoopback());
        // The file requests the server is answering at once, and the most.
        struct Counter {
            std::mutex mutex;
            int now = 0;
            int most = 0;
        };
        // Shared with the route handlers, which run on the server's side and keep their own hold
        // on the counter and the gate.
        auto counter = std::make_shared<Counter>();
        auto gate = std::make_shared<Gate>();
        std::vector<TestAsset> assets;
        // Nine files are more than the highest limit of six, so there is always one more that
        // could start wrongly.
        for (int i = 0; i < 9; ++i) {
            assets.push_back({"f" + std::to_string(i), bytesOf(100 + i, 'f')});
            files.route("/files/" + assets.back().name,
                        [gate, counter, bytes = assets.back().bytes](const ServerRequest&) {
                            {
                                std::lock_guard<std::mutex> lock(counter->mutex);
                                // Counts the request in under the lock, then lets go of the lock
                                // before waiting at the gate. Holding it there would block the
                                // other handlers from counting themselves, and the test would see
                                // one request at most.
                                counter->most = std::max(counter->most, ++counter->now);
                            }
                            gate->wait();
                            std::lock_guard<std::mutex> lock(counter->mutex);
                            --counter->now;
                            return ServerResponse::text(200, bytes);
                        });
        }
        auto filesAtOnce = [&] {
            std::lock_guard<std::mutex> lock(counter->mutex);
            return std::make_pair(counter->now, counter->most);
        };
        std::string remote = manifestText("2", kRemote, assets);
        files.route("/project.manifest", [remote](const ServerRequest&) { return ServerResponse::text(200, remote); });
        // A new folder for each case; otherwise the files of the case before would be found there
        // and nothing would be fetched.
        storage = documents + "limit-" + std::to_string(run++) + "/";
        heard.clear();
        AssetsManagerEx* manager = makeManager(manifest, c.concurrency);
        manager->setPackageUrl(files.url("/"));
        manager->update();
        // Reaching the limit proves that the manager does not start too few. The frames after it
        // give it time to start too many.
        ASSERT_TRUE(pumpUntil([&] { return filesAtOnce().first >= c.atOnce; })) << c.concurrency;
        // Anything started beyond the limit would show up meanwhile.
        for (int i = 0; i < 20; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(filesAtOnce().first, c.atOnce) << c.concurrency;
        // A second update, or a retry, while the pass runs starts nothing
        // and stops nothing.
        size_t before = files.requestCount();
        manager->update();
        manager->downloadFailedAssets();
        frame();
        EXPECT_EQ(files.requestCount(), before) << c.concurrency;
        EXPECT_EQ(manager->getState(), State::DOWNLOADING) << c.concurrency;

        gate->open();
        ASSERT_TRUE(waitFor(Code::UPDATE_DONE)) << c.concurrency;
        // The highest count over the whole pass, including the time after the gate opened, when
        // finished files made room for waiting ones.
        EXPECT_EQ(filesAtOnce().second, c.atOnce) << c.concurrency;
        EXPECT_EQ(count(Code::FILE_FAILED), 0u) << c.concurrency;
        // Dropped before the loop body ends, because the server it talks to is destroyed there.
        dropManager(manager);
    }
}

// The percent belongs to the pass, not to one file, so the values of both assets form one rising
// series. After 40.2 a report of 40.9 would fail the test, while 41.0 is fine.
TEST_F(DownloadPassTest, FileProgressIsSentOnlyWhenTheWholePercentChanges)
{
    const std::string big = bytesOf(3 << 20, 'g');
    auto gate = std::make_shared<Gate>();
    // The server stops halfway through the body until the gate opens, so that progress is reported
    // while the file is still incomplete instead of in a single step at its end.
    server.route("/files/big", [big, gate](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, big);
        response.pauseGate = gate;
        response.pauseAfterBodyBytes = big.size() / 2;
        return response;
    });
    std::vector<TestAsset> assets = {{"big", big}, {"small", "tiny"}};
    serve("/files/small", "tiny");
    serve("/project.manifest", manifestText("2", kRemote, assets));
    AssetsManagerEx* manager = makeManager(local(manifestText("1", kLocal)));
    manager->setPackageUrl(url());
    manager->update();
    // The pause comes at about 50 percent of the pass, since the other file has four bytes.
    // Waiting for 40 leaves a margin for data not yet handed on.
    ASSERT_TRUE(pumpUntil([&] {
        const Heard* progress = last(Code::PROGRESS);
        return progress && progress->assetId == "big" && progress->percent >= 40;
    }));
    gate->open();
    ASSERT_TRUE(waitFor(Code::UPDATE_DONE));

    std::vector<float> percents;
    for (const Heard& event : heard) {
        if (event.code == Code::PROGRESS && (event.assetId == "big" || event.assetId == "small")) {
            percents.push_back(event.percent);
        }
    }
    ASSERT_GE(percents.size(), 2u);
    for (size_t i = 1; i < percents.size(); ++i) {
        EXPECT_GT(std::floor(percents[i]), std::floor(percents[i - 1])) << i;
    }
    for (float percent : percents) {
        EXPECT_GE(percent, 0.0f);
        EXPECT_LE(percent, 100.0f);
    }
}

// Files refused by the manager's own checks report the same number in both code fields, -100 for
// the size and -101 for the MD5. Errors from the downloader, such as a 404 or a path outside the
// storage folder, have 0 in the second field.
TEST_F(DownloadPassTest, EachFileIsCheckedBySizeAndMd5BeforeItCounts)
{
    struct Case {
        TestAsset asset;
        bool served;
        const char* message; // null: verified
        int32_t codes[2];
    };
    auto asset = [](const std::string& name, const std::string& bytes) { return TestAsset{name, bytes}; };
    std::vector<Case> cases = {
        {asset("ok", "right bytes"), true, nullptr, {0, 0}},
        {asset("short", "12345"), true, "size not eq", {-100, -100}},
        {asset("bad-md5", "abc"), true, "md5 not eq", {-101, -101}},
        {asset("no-md5", "abc"), true, "md5 not eq", {-101, -101}},
        {asset("short-md5", "abc"), true, "md5 not eq", {-101, -101}},
        {asset("no-size", "abc"), true, "size not eq", {-100, -100}},
        {asset("no-size-empty", ""), true, nullptr, {0, 0}},
        {asset("missing", "never served"), false, "(404)", {network::DownloadTask::ERROR_PLATFORM, 0}},
        {asset("escape", "x"), true, "leaves the storage folder", {network::DownloadTask::ERROR_INVALID_ARGUMENTS, 0}},
        {asset("absolute", "x"),
         true,
         "leaves the storage folder",
         {network::DownloadTask::ERROR_INVALID_ARGUMENTS, 0}},
        // The server sends far more than the manifest gives: the download
        // stops at the declared size.
        {asset("long", std::string(1 << 20, 'L')), true, "size not eq", {-100, -100}},
    };
    // These lines reach into the table by position, so inserting or moving a row means renumbering
    // them. This one declares 10 bytes for a file of 1 MiB.
    cases[10].asset.size = 10;
    // Declares 9 bytes for the five of "12345", so the file ends too early.
    cases[1].asset.size = 9;
    cases[2].asset.md5 = std::string(32, '0');
    cases[3].asset.withMd5 = false;
    // The first half of the right checksum: a matching beginning is not enough.
    cases[4].asset.md5 = md5Of("abc").substr(0, 16);
    cases[5].asset.withSize = false;
    // An asset without a size is treated as if it declared 0. The empty file passes and the three
    // bytes of "no-size" fail.
    cases[6].asset.withSize = false;
    cases[8].asset.path = "../outside.txt";
    cases[9].asset.path = "/tmp/fw-hot-update-absolute.txt";
    std::vector<TestAsset> assets;
    for (const Case& c : cases) {
        assets.push_back(c.asset);
        if (c.served) {
            // The two refused paths are served as well, so their failure comes from the path and
            // not from a missing file.
            serve("/files/" + c.asset.servedPath(), c.asset.bytes);
        }
    }
    serve("/project.manifest", manifestText("2", kRemote, assets));
    AssetsManagerEx* manager = makeManager(local(manifestText("1", kLocal)));
    manager->setPackageUrl(url());
    std::vector<std::string> searchPathsBefore = fileUtils->getSearchPaths();
    manager->update();
    ASSERT_TRUE(waitFor(Code::UPDATE_INCOMPLETE));

    // The temporary manifest records which files are done. That record lets a later run skip them.
    std::map<std::string, int> stored = storedStates(storage + "project.manifest.temp");
    for (const Case& c : cases) {
        const std::string& name = c.asset.name;
        auto failed = std::find_if(heard.begin(), heard.end(),
                                   [&](const Heard& h) { return h.code == Code::FILE_FAILED && h.assetId == name; });
        if (!c.message) {
            EXPECT_EQ(failed, heard.end()) << name;
            EXPECT_EQ(stored[name], Manifest::DONE) << name;
            // A verified file keeps its temporary name, because the pass as a whole did not
            // succeed.
            EXPECT_EQ(readFile(storage + name + ".t"), c.asset.bytes) << name;
            continue;
        }
        ASSERT_NE(failed, heard.end()) << name;
        EXPECT_NE(failed->message.find(c.message), std::string::npos) << name << ": " << failed->message;
        EXPECT_EQ(failed->curleCode, c.codes[0]) << name;
        EXPECT_EQ(failed->curlmCode, c.codes[1]) << name;
        EXPECT_NE(stored[name], Manifest::DONE) << name;
    }
    // Nothing is used before the whole update arrived.
    EXPECT_EQ(manager->getState(), State::FAILED);
    EXPECT_EQ(heard.back().code, Code::UPDATE_INCOMPLETE);
    EXPECT_FALSE(exists(storage + "ok"));
    EXPECT_FALSE(exists(storage + "project.manifest"));
    EXPECT_EQ(fileUtils->getSearchPaths(), searchPathsBefore);
    // Refused paths were neither fetched nor written.
    EXPECT_EQ(requestsFor("/files/../outside.txt") + requestsFor("/files/outside.txt"), 0u);
    EXPECT_FALSE(exists(documents + "outside.txt.t"));
    EXPECT_FALSE(exists("/tmp/fw-hot-update-absolute.txt.t"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(storage)) {
        // Matches by the start of the name, so the cut-off download is found whatever ending it
        // has. It may hold no more than the 10 bytes declared.
        if (entry.is_regular_file() && entry.path().filename().string().rfind("long", 0) == 0) {
            EXPECT_LE(entry.file_size(), 10u) << entry.path();
        }
    }

    heard.clear();
    manager->checkUpdate();
    // A failed pass leaves version 1 installed, so a check still reports the update as available.
    EXPECT_EQ(codes(), std::vector<Code>{Code::UPDATE_AVAILABLE});
}

// Each way of retrying starts from the same failed pass: a and b verified, c answered with 500.
// Once c is served, the update has to finish with exactly one more request.
TEST_F(DownloadPassTest, AFailedPassIsFinishedWithoutFetchingItsVerifiedFilesAgain)
{
    enum class Retry { DownloadFailedAssets, UpdateAgain, NewManager };
    const Retry retries[] = {Retry::DownloadFailedAssets, Retry::UpdateAgain, Retry::NewManager};
    std::vector<TestAsset> assets = {{"a", bytesOf(700, 'a')}, {"b", bytesOf(800, 'b')}, {"c", bytesOf(900, 'c')}};
    // The version folder is part of every URL, so a new manager given the
    // same version finds its stored manifest.
    std::string manifest = local(manifestText("1", kLocal));
    int run = 0;
    for (Retry retry : retries) {
        // For the first run this is /v/files-0/. Cutting off its first three characters gives the
        // relative package address files-0/, and the version adds a folder, so asset a is fetched
        // from /v/files-0/2/a. A separate folder per run keeps the request paths apart.
        std::string files = "/v/files-" + std::to_string(run) + "/";
        serve("/v/2/project.manifest", manifestText("2", R"("packageUrl":")" + files.substr(3) + "\"", assets));
        serve(files + "2/a", assets[0].bytes);
        serve(files + "2/b", assets[1].bytes);
        server.route(files + "2/c", [](const ServerRequest&) { return ServerResponse::text(500, "down"); });
        // The counter rises here, so the failure messages below number the runs from 1.
        storage = documents + "retry-" + std::to_string(run++) + "/";
        heard.clear();
        AssetsManagerEx* manager = makeManager(manifest);
        manager->setPackageUrl(url("/v/2"), "2");
        manager->update();
        ASSERT_TRUE(waitFor(Code::UPDATE_INCOMPLETE)) << run;
        EXPECT_TRUE(exists(storage + "a.t")) << run;

        serve(files + "2/c", assets[2].bytes);
        size_t before = server.requestCount();
        // The list is not cleared between the two passes; the wait below looks only at events from
        // this position on.
        size_t heardBefore = heard.size();
        switch (retry) {
        case Retry::DownloadFailedAssets:
            manager->downloadFailedAssets();
            break;
        case Retry::UpdateAgain:
            manager->update();
            break;
        case Retry::NewManager:
            // The old manager goes first, so two of them never share the folder. The new one knows
            // about the earlier pass only through what is stored on disk.
            dropManager(manager);
            manager = makeManager(manifest);
            manager->setPackageUrl(url("/v/2"), "2");
            manager->update();
            break;
        }
        ASSERT_TRUE(waitFor(Code::UPDATE_DONE, heardBefore)) << run;
        std::vector<std::string> paths = requestedPaths();
        // The list of paths has to be this one file: neither the verified files nor the manifest
        // are asked for again.
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()),
                  std::vector<std::string>{files + "2/c"})
            << run;
        for (const TestAsset& asset : assets) {
            EXPECT_EQ(readFile(storage + asset.name), asset.bytes) << run << asset.name;
        }
        EXPECT_TRUE(filesEndingWith(storage, ".t").empty()) << run;
        dropManager(manager);
    }
}

// The archive arrives intact, with the right size and MD5, and fails only when it is opened. By
// then all files have been moved into place, which is why the message names res/bad.zip without
// the temporary ending.
TEST_F(DownloadPassTest, AnArchiveThatCannotBeUnpackedFailsTheUpdate)
{
    std::vector<TestAsset> assets = {
        {"a", "fine"},
        TestAsset("bad", "not a zip at all", "res/bad.zip").compressed(),
    };
    AssetsManagerEx* manager = offer(assets);
    manager->update();
    ASSERT_TRUE(waitFor(Code::UNPACK_FAILED));
    // The failure is reported while the state may still be UNPACKING; wait for that to pass before
    // reading the final state.
    pumpUntil([&] { return manager->getState() != State::UNPACKING; });
    EXPECT_EQ(manager->getState(), State::FAILED);
    EXPECT_EQ(last(Code::UNPACK_FAILED)->message, "Unable to decompress file " + storage + "res/bad.zip");
    EXPECT_EQ(count(Code::UPDATE_DONE), 0u);
    // The plain files are in place; the new manifest is not the installed
    // one, so the update stays due.
    EXPECT_EQ(readFile(storage + "a"), "fine");
    EXPECT_FALSE(exists(storage + "project.manifest"));
    EXPECT_TRUE(exists(storage + "project.manifest.temp"));
}

TEST_F(DownloadPassTest, AnUnpackThatFailedIsRedoneByTheNextRun)
{
    std::vector<TestAsset> assets = {
        {"a", "fine"},
        TestAsset("pack", zipOf({{"res/first.txt", "first"}, {"res/second.txt", "second"}}), "pack.zip").compressed(),
    };
    // A folder where the archive's second file goes: the unpack fails.
    writeFile(storage + "res/second.txt/blocker", "x");
    AssetsManagerEx* manager = offer(assets);
    manager->update();
    ASSERT_TRUE(waitFor(Code::UNPACK_FAILED));
    pumpUntil([&] { return manager->getState() != State::UNPACKING; });
    EXPECT_FALSE(exists(storage + "project.manifest"));
    dropManager(manager);

    // The next run for the same version goes on from the stored manifest:
    // the update is still due, and only the archive is fetched again.
    std::filesystem::remove_all(storage + "res/second.txt");
    // The second manager is given the version, so its files are asked for below a version folder.
    // Both assets are served there, which makes the count of 0 for "a" mean that it was not
    // requested.
    serveAssets("/files/2/", assets);
    heard.clear();
    manager = makeManager(local(manifestText("1", kLocal)));
    manager->setPackageUrl(url("/2/"), "2");
    manager->update();
    ASSERT_TRUE(waitFor(Code::UPDATE_DONE));
    // The archive did not finish unpacking and has to be fetched again, while the plain file
    // counts as done.
    EXPECT_EQ(requestsFor("/files/2/pack.zip"), 1u);
    EXPECT_EQ(requestsFor("/files/2/a"), 0u);
    EXPECT_EQ(readFile(storage + "a"), "fine");
    EXPECT_EQ(readFile(storage + "res/first.txt"), "first");
    EXPECT_EQ(readFile(storage + "res/second.txt"), "second");
    EXPECT_FALSE(exists(storage + "pack.zip"));
    EXPECT_TRUE(exists(storage + "project.manifest"));
    EXPECT_FALSE(exists(storage + "project.manifest.temp"));
    auto* installed = new Manifest(storage + "project.manifest");
    EXPECT_EQ(installed->getVersion(), "2");
    // Created with new, so the test holds the reference and gives it back itself.
    installed->release();
}

// Run in a child process: updates the folder the environment names, and is
// killed the moment the file the environment names is in place.
TEST_F(DownloadPassTest, DISABLED_UpdateKilledWhileUnpacking)
{
    // The prefix in the test's name keeps it out of normal runs; the parent test starts it by name
    // and passes its settings in the environment. Started without them, it stops at the assertion
    // below.
    const char* root = std::getenv("FW_TEST_HOT_UPDATE_FOLDER");
    const char* base = std::getenv("FW_TEST_HOT_UPDATE_URL");
    const char* authority = std::getenv("FW_TEST_HOT_UPDATE_CA");
    const char* killAt = std::getenv("FW_TEST_HOT_UPDATE_KILL_AT");
    ASSERT_TRUE(root && base && authority && killAt);
    // The server is the parent's, signed by the parent's test authority.
    ::setenv("SSL_CERT_FILE", authority, 1);
    // Replaces the folders the fixture set up with those of the parent, which examines them after
    // the kill.
    documents = std::string(root) + "Documents/";
    storage = documents + "update/";
    fileUtils->setWritablePath(documents);
    // As the game's start-up sets them: the storage folder first.
    fileUtils->setSearchPaths({storage, std::string(root) + "bundle/"});
    const std::string watched = storage + killAt;
    // Watches from a second thread, because the test thread is busy with the update. The name is
    // captured by value and the thread is detached: it ends with the process and nobody joins it.
    std::thread([watched] {
        while (!std::filesystem::exists(watched)) {
            std::this_thread::yield();
        }
        ::kill(::getpid(), SIGKILL);
    }).detach();
    // A plain file name, resolved through the search paths set above: the manifest in the storage
    // folder comes before the one in the bundle.
    AssetsManagerEx* manager = makeManager("project.manifest");
    manager->setPackageUrl(std::string(base) + "2/", "2");
    manager->update();
    pumpUntil([&] { return manager->getState() == State::CURRENT || manager->getState() == State::FAILED; });
    // Reached when the unpack ended before the kill could land.
    std::string heardCodes;
    for (Code code : codes()) {
        heardCodes += std::to_string(static_cast<int>(code)) + " ";
    }
    // The outcome is printed and not asserted, since ending before the kill is allowed; the parent
    // judges by the files.
    std::printf("child: state %d, events %s\n", static_cast<int>(manager->getState()), heardCodes.c_str());
}

TEST_F(DownloadPassTest, AnUpdateKilledWhileUnpackingIsFinishedByTheNextRun)
{
    std::vector<std::pair<std::string, std::string>> entries;
    // Three hundred entries make the unpacking long enough for the kill to land in the middle. The
    // number has three digits, so the first file is res/f000.txt, the name the kill waits for.
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "res/f%03d.txt", i);
        entries.emplace_back(name, "file " + std::to_string(i));
    }
    std::vector<TestAsset> assets = {{"a", "fine"}, TestAsset("pack", zipOf(entries), "pack.zip").compressed()};
    // Like a real server's, the new manifest names where the next one is: a
    // kill that lands only after the update finished leaves it installed,
    // and the next run must be able to check it.
    serve("/2/project.manifest", manifestText("2", kRemote + "," + kLocal, assets));
    serveAssets("/files/2/", assets);
    writeFile(folder + "bundle/project.manifest", manifestText("1", kLocal));
    // Killed once the archive's first file is in place, and once the new
    // manifest is installed: the second is where a slow kill lands too.
    for (const char* killAt : {"res/f000.txt", "project.manifest"}) {
        // Both rounds start with nothing in the storage folder, so the second does not profit from
        // the first.
        std::filesystem::remove_all(storage);
        heard.clear();
        fw::test::runInFreshProcess("DownloadPassTest.DISABLED_UpdateKilledWhileUnpacking",
                                    {"FW_TEST_HOT_UPDATE_FOLDER=" + folder, "FW_TEST_HOT_UPDATE_URL=" + url("/"),
                                     std::string("FW_TEST_HOT_UPDATE_CA=") + std::getenv("SSL_CERT_FILE"),
                                     std::string("FW_TEST_HOT_UPDATE_KILL_AT=") + killAt});

        // The old version or the new one: the new manifest is installed only
        // with every file in place.
        if (exists(storage + "project.manifest")) {
            for (const auto& entry : entries) {
                EXPECT_EQ(readFile(storage + entry.first), entry.second) << killAt << ": " << entry.first;
            }
        }
        // The next run finishes the update, or finds it done.
        fileUtils->setSearchPaths({storage, folder + "bundle/"});
        // Finds the manifest of the storage folder if the update was installed before the kill,
        // and the bundle's version 1 otherwise.
        AssetsManagerEx* manager = makeManager("project.manifest");
        manager->setPackageUrl(url("/2/"), "2");
        manager->update();
        // Which of the two events comes depends on where the kill landed, so both are accepted.
        // The files are then checked the same way in either case.
        ASSERT_TRUE(pumpUntil([&] { return count(Code::UPDATE_DONE) + count(Code::ALREADY_CURRENT) > 0; }))
            << killAt << "\n"
            << describe(manager);
        for (const auto& entry : entries) {
            EXPECT_EQ(readFile(storage + entry.first), entry.second) << killAt << ": " << entry.first;
        }
        EXPECT_EQ(readFile(storage + "a"), "fine") << killAt;
        auto* installed = new Manifest(storage + "project.manifest");
        EXPECT_EQ(installed->getVersion(), "2") << killAt;
        installed->release();
        dropManager(manager);
    }
}

TEST_F(DownloadPassTest, ARelativeStorageFolderLiesUnderTheWritableFolder)
{
    // The downloader puts a relative file under the writable folder; the
    // manager checks and moves its files there too, so the update completes.
    storage = "relative-update/";
    AssetsManagerEx* manager = offer({{"a", "fine"}});
    // The manager reports the full path, so code that reads the folder does not have to know that
    // it was given a relative one.
    EXPECT_EQ(manager->getStoragePath(), documents + "relative-update/");
    manager->update();
    ASSERT_TRUE(waitFor(Code::UPDATE_DONE));
    EXPECT_EQ(readFile(documents + "relative-update/a"), "fine");
    EXPECT_TRUE(exists(documents + "relative-update/project.manifest"));
}

// One missing file makes the pass fail, yet the archives that did arrive are unpacked at once,
// under their temporary names: the message says bad.zip.t here, where a complete pass would say
// bad.zip.
TEST_F(DownloadPassTest, AFailedPassStillUnpacksItsVerifiedArchives)
{
    std::vector<TestAsset> assets = {
        TestAsset("good", zipOf({{"in/one.txt", "one"}}), "good.zip").compressed(),
        TestAsset("bad", "not a zip", "bad.zip").compressed(),
        {"missing", "never served"},
    };
    serve("/project.manifest", manifestText("2", kRemote, assets));
    // Leaves out the third asset, so its request is answered with an error.
    serveAssets("/files/", {assets[0], assets[1]});
    AssetsManagerEx* manager = makeManager(local(manifestText("1", kLocal)));
    manager->setPackageUrl(url());
    manager->update();
    ASSERT_TRUE(waitFor(Code::UPDATE_INCOMPLETE));
    const Heard* unpack = last(Code::UNPACK_FAILED);
    ASSERT_NE(unpack, nullptr);
    EXPECT_EQ(unpack->message, "Unable to decompress file " + storage + "bad.zip.t");
    EXPECT_EQ(count(Code::UNPACK_FAILED), 1u);
    // The unpacked file stands at its final place although the update as a whole is not installed.
    EXPECT_EQ(readFile(storage + "in/one.txt"), "one");
    EXPECT_FALSE(exists(storage + "good.zip.t"));
    // An archive that could not be unpacked is deleted as well, so it does not stay behind as a
    // verified file.
    EXPECT_FALSE(exists(storage + "bad.zip.t"));
}

TEST_F(DownloadPassTest, FilesOverPlainHttpAreRefusedBeforeAnyRequest)
{
    LoopbackServer plain;
    std::vector<TestAsset> assets;
    for (int i = 0; i < 30; ++i) {
        assets.push_back({"f" + std::to_string(i), "x"});
    }
    // A manifest stored by an earlier attempt, whose files are to come
    // from a plain server: every one of them is refused at once.
    writeFile(storage + "project.manifest.temp", manifestText("v2", kRemote, assets));
    AssetsManagerEx* manager = makeManager(local(manifestText("1", kLocal)));
    // The version given matches the stored manifest, so the manager goes straight to the files
    // without asking for a manifest.
    manager->setPackageUrl(plain.url("/v2"), "v2");
    manager->update();
    // Counted right after the call, with no waiting: the refusals are reported inside update()
    // itself, all thirty of them.
    EXPECT_EQ(count(Code::FILE_FAILED), 30u);
    EXPECT_EQ(heard.back().code, Code::UPDATE_INCOMPLETE);
    EXPECT_NE(last(Code::FILE_FAILED)->message.find("only https"), std::string::npos);
    EXPECT_EQ(manager->getState(), State::FAILED);
    // One more frame gives a request that was merely put off the chance to show up.
    frame();
    EXPECT_EQ(plain.requestCount(), 0u);
}

TEST_F(DownloadPassTest, AManagerLetGoOfDuringItsReportsFinishesThem)
{
    // Let go of in the middle of a report.
    AssetsManagerEx* failing = offer({{"gone", "never served"}});
    server.route("/files/gone", [](const ServerRequest&) { return ServerResponse::text(404, "gone"); });
    // Lets the manager go from inside its own callback. It has to stay alive until the report
    // returns, or the rest of the call would run on a destroyed object.
    onEvent = [&](const Heard& event) {
        if (event.code == Code::UPDATE_INCOMPLETE) {
            dropManager(failing, false);
        }
    };
    failing->update();
    ASSERT_TRUE(waitFor(Code::UPDATE_INCOMPLETE));
    // Shows that the drop took place in the callback and that the wait did not end for some other
    // reason.
    EXPECT_TRUE(managers.empty());

    // Let go of while it unpacks: its last report still comes.
    onEvent = nullptr;
    storage = documents + "second/";
    size_t heardBefore = heard.size();
    AssetsManagerEx* unpacking = offer({{"a", "fine"}});
    unpacking->update();
    // The state is reached even though this update has no archive to unpack.
    ASSERT_TRUE(pumpUntil([&] { return unpacking->getState() == State::UNPACKING; }));
    dropManager(unpacking, false);
    // The pointer must not be used after the drop, so the end of the update is read from the heard
    // events, starting behind those of the first manager.
    EXPECT_TRUE(waitFor(Code::UPDATE_DONE, heardBefore));
}

} // namespace
} // namespace fw::extension::test
