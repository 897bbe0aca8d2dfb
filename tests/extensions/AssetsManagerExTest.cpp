// The hot-update manager up to the download pass: the version file, the
// zipped and plain project manifests, their failures, and the URLs built
// from the package prefix and version.
#include "HotUpdateTestSupport.h"
#include "extensions/assets-manager/Manifest.h"

namespace fw::extension::test {
namespace {

// A bare key and value without braces, so that a test can put further pairs in front of it, each
// ending in its own comma. The URL is relative: under the prefix "/a/v2" it becomes
// "/a/v2/project.manifest", as the prefix test below expects.
const std::string kPlainOnly = R"("remoteManifestUrl":"project.manifest")";

TEST_F(HotUpdateTest, AManagerWithoutALocalManifestSaysSoForEveryRequest)
{
    struct Case {
        const char* name;
        bool write;
        const char* text;
    };
    const Case cases[] = {
        {"missing file", false, ""},
        {"not JSON", true, "{\"version\":"},
    };
    for (const Case& c : cases) {
        heard.clear();
        std::string path = folder + "bundle/broken.manifest";
        // The cases share one path, so a file left by an earlier pass has to go first. An absent
        // file is no error for remove, which then just returns false.
        std::filesystem::remove(path);
        if (c.write) {
            writeFile(path, c.text);
        }
        AssetsManagerEx* manager = makeManager(path);
        // Heard during construction, before any caller could listen by name.
        EXPECT_EQ(codes(), std::vector<Code>{Code::LOCAL_MANIFEST_MISSING}) << c.name;
        manager->setPackageUrl(url());
        manager->checkUpdate();
        manager->update();
        manager->preDownloadManifest();
        // The codes add up from construction on: one from there and one each from checkUpdate,
        // update and preDownloadManifest make four. setPackageUrl adds none.
        EXPECT_EQ(codes(), std::vector<Code>(4, Code::LOCAL_MANIFEST_MISSING)) << c.name;
        EXPECT_EQ(manager->getState(), State::IDLE) << c.name;
        dropManager(manager);
    }
    // A request that was started late would get its chance here, before the count must be zero.
    frame();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HotUpdateTest, UpdateSkipsTheVersionFileAndFetchesAPlainManifestTwice)
{
    // The version file names 2, while the remote manifest has the local version 1. Ending at
    // ALREADY_CURRENT therefore shows that the manifest decided, not this file.
    serve("/version.manifest", R"({"version":"2"})");
    serve("/project.manifest", manifestText("1", ""));
    AssetsManagerEx* manager =
        makeManager(local(manifestText("1", R"("remoteVersionUrl":"version.manifest",)" + kPlainOnly)));
    manager->setPackageUrl(url());
    manager->update();
    ASSERT_TRUE(waitFor(Code::ALREADY_CURRENT));

    // First into the archive path, whose unpacking fails; then as itself.
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/project.manifest", "/project.manifest"}));
    // The failed unpacking must not leave the plain manifest lying under the archive's name.
    EXPECT_FALSE(exists(storage + "project.manifest.zip"));
    EXPECT_EQ(manager->getState(), State::CURRENT);

    // Current: update only forgets that it was asked; checkUpdate says so.
    heard.clear();
    manager->update();
    manager->checkUpdate();
    frame();
    EXPECT_EQ(codes(), std::vector<Code>{Code::ALREADY_CURRENT});
    // Still the two requests of the first update, so both later calls were settled from the state
    // alone.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HotUpdateTest, TheZippedManifestIsPreferredAndGivesTheDownloadSize)
{
    // The contents are 100 and 250 bytes long, which gives the 350 that getDownloadSize must
    // report once the remote manifest is known.
    std::vector<TestAsset> assets = {{"a.png", std::string(100, 'a')}, {"b.lua", std::string(250, 'b')}};
    std::string remote = manifestText("2", R"("packageUrl":"files/")", assets);
    serve("/project.zip", zipOf({{"project.manifest.temp", remote}}));
    // The plain manifest is served as well. That the zip is the sole request below is thus a
    // choice of the manager and not forced by a missing file.
    serve("/project.manifest", remote);
    AssetsManagerEx* manager =
        makeManager(local(manifestText("1", R"("zipRemoteManifestUrl":"project.zip",)" + kPlainOnly)));
    manager->setPackageUrl(url());
    EXPECT_EQ(manager->getDownloadSize(), 0u);

    manager->preDownloadManifest();
    ASSERT_TRUE(waitFor(Code::UPDATE_AVAILABLE));
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{"/project.zip"});
    // preDownloadManifest ends here: the newer version is known, but neither asset has been
    // requested.
    EXPECT_EQ(manager->getState(), State::NEEDS_UPDATE);
    ASSERT_NE(manager->getRemoteManifest(), nullptr);
    EXPECT_EQ(manager->getRemoteManifest()->getVersion(), "2");
    EXPECT_EQ(manager->getDownloadSize(), 350u);
    // The manifest's own download reported its progress under its name.
    const Heard* progress = last(Code::PROGRESS);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->assetId, "@manifest.zip");
    EXPECT_EQ(progress->percent, 100.0f);
}

TEST_F(HotUpdateTest, APlainManifestThatFailsTwiceInARowIsReportedOnce)
{
    // The two addresses fail with different statuses, so the message checked below tells which
    // failure was reported: 503 belongs to the plain manifest.
    server.route("/project.zip", [](const ServerRequest&) { return ServerResponse::text(404, "no"); });
    server.route("/project.manifest", [](const ServerRequest&) { return ServerResponse::text(503, "busy"); });
    AssetsManagerEx* manager =
        makeManager(local(manifestText("1", R"("zipRemoteManifestUrl":"project.zip",)" + kPlainOnly)));
    manager->setPackageUrl(url());
    manager->update();
    ASSERT_TRUE(waitFor(Code::MANIFEST_DOWNLOAD_FAILED));
    // waitFor ends with the first report; one more frame lets a second one arrive before the count
    // is taken.
    frame();

    // The archive gets one try. The plain manifest gets two, and its first failure is passed over
    // in silence, since the count below is one.
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/project.zip", "/project.manifest", "/project.manifest"}));
    EXPECT_EQ(count(Code::MANIFEST_DOWNLOAD_FAILED), 1u);
    const Heard* failed = last(Code::MANIFEST_DOWNLOAD_FAILED);
    EXPECT_EQ(failed->assetId, "@manifest");
    EXPECT_NE(failed->message.find("(503)"), std::string::npos) << failed->message;
    // For a failed download this field carries an error of DownloadTask. The HTTP status is found
    // in the message instead.
    EXPECT_EQ(failed->curleCode, network::DownloadTask::ERROR_PLATFORM);
    EXPECT_EQ(failed->curlmCode, 0);
    // MANIFEST_DUE keeps the way open: the same manager can simply be asked to update again, as
    // happens next.
    EXPECT_EQ(manager->getState(), State::MANIFEST_DUE);

    // The next update starts over, zipped manifest first.
    serve("/project.manifest", manifestText("1", ""));
    manager->update();
    ASSERT_TRUE(waitFor(Code::ALREADY_CURRENT));
    std::vector<std::string> paths = requestedPaths();
    // Three requests from the failed pass and two from this one make five. The zip still answers
    // 404, so the plain manifest follows it. The assertion also guards the two index reads below.
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[3], "/project.zip");
    EXPECT_EQ(paths[4], "/project.manifest");
}

TEST_F(HotUpdateTest, CheckUpdateComparesTheVersionFileAndFallsBackToTheManifest)
{
    // It has the local version 1, so each case that falls back to the manifest must end at
    // ALREADY_CURRENT.
    serve("/project.manifest", manifestText("1", ""));
    struct Case {
        const char* name;
        int status;
        std::string versionFile;
        Code heard;
        State state;
        // The paths this case alone must cause, in order. On a fallback the plain manifest shows
        // up twice, first as an archive and then as itself.
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"another version",
         200,
         R"({"version":"2"})",
         Code::UPDATE_AVAILABLE,
         State::NEEDS_UPDATE,
         {"/version.manifest"}},
        {"the same version", 200, R"({"version":"1"})", Code::ALREADY_CURRENT, State::CURRENT, {"/version.manifest"}},
        {"no version file",
         404,
         "gone",
         Code::ALREADY_CURRENT,
         State::CURRENT,
         {"/version.manifest", "/project.manifest", "/project.manifest"}},
        {"unreadable version file",
         200,
         "<html>",
         Code::ALREADY_CURRENT,
         State::CURRENT,
         {"/version.manifest", "/project.manifest", "/project.manifest"}},
        {"empty version file",
         200,
         "",
         Code::ALREADY_CURRENT,
         State::CURRENT,
         {"/version.manifest", "/project.manifest", "/project.manifest"}},
    };
    std::string manifest = local(manifestText("1", R"("remoteVersionUrl":"/version.manifest",)" + kPlainOnly));
    int run = 0;
    for (const Case& c : cases) {
        // The route stays with the server after this pass, so the handler holds its own copy of
        // the case.
        server.route("/version.manifest",
                     [c](const ServerRequest&) { return ServerResponse::text(c.status, c.versionFile); });
        // Each case gets a folder of its own, check-0, check-1 and so on, set before the manager
        // is made, so files kept by one run cannot influence the next.
        storage = documents + "check-" + std::to_string(run++) + "/";
        // The server counts over the whole test, so the comparison below starts at this index.
        // With one request in each of the first two cases and three in the next, the third case
        // starts at 2 and the fourth at 5.
        size_t before = server.requestCount();
        heard.clear();
        AssetsManagerEx* manager = makeManager(manifest);
        manager->setPackageUrl(url());
        manager->checkUpdate();
        ASSERT_TRUE(waitFor(c.heard)) << c.name;
        frame();
        std::vector<std::string> paths = requestedPaths();
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()), c.requests)
            << c.name;
        EXPECT_EQ(manager->getState(), c.state) << c.name;
        // Asked again, the answer comes without a download.
        heard.clear();
        manager->checkUpdate();
        // Neither a wait nor a frame comes before this check: the answer has to be given within
        // the call.
        EXPECT_EQ(codes(), std::vector<Code>{c.heard}) << c.name;
        dropManager(manager);
    }
}

TEST_F(HotUpdateTest, APackageUrlEndingWithTheVersionGivesItsParentAsPrefix)
{
    struct Case {
        const char* name;
        std::string base;
        std::string version;
        std::string assetVersion;
        std::string manifestPath;
        std::string filePath;
    };
    // With base "/a/v2" and version "v2" the manifest is read below "/a/v2/". Its packageUrl
    // "/files" hangs on the parent "/a", followed by the version folder and the asset path, which
    // gives "/a/files/v2/x.txt". Just the last folder is cut off: "/cdn-v2/v2/" must give
    // "/cdn-v2", though "v2" also occurs earlier. An asset version of 7 takes the place of v2 in
    // the file's path, but the parent is still found with v2.
    const Case cases[] = {
        {"version as last folder", "/a/v2", "v2", "", "/a/v2/project.manifest", "/a/files/v2/x.txt"},
        {"version also inside a folder name", "/cdn-v2/v2/", "v2", "", "/cdn-v2/v2/project.manifest",
         "/cdn-v2/files/v2/x.txt"},
        {"no version", "/a", "", "", "/a/project.manifest", "/a/files/x.txt"},
        {"the asset's own folder wins", "/a/v2", "v2", "7", "/a/v2/project.manifest", "/a/files/7/x.txt"},
    };
    std::string manifest = local(manifestText("1", kPlainOnly));
    int run = 0;
    for (const Case& c : cases) {
        TestAsset asset{"x", "payload"};
        asset.path = "x.txt";
        if (!c.assetVersion.empty()) {
            asset.extra = "\"version\":\"" + c.assetVersion + "\"";
        }
        // Version 2 against the local 1 makes update go on from the manifest to the file without a
        // further call.
        serve(c.manifestPath, manifestText("2", R"("packageUrl":"/files")", {asset}));
        serve(c.filePath, asset.bytes);
        storage = documents + "url-" + std::to_string(run++) + "/";
        size_t before = server.requestCount();
        heard.clear();
        AssetsManagerEx* manager = makeManager(manifest);
        manager->setPackageUrl(url(c.base), c.version);
        manager->update();
        ASSERT_TRUE(waitFor(Code::UPDATE_DONE)) << c.name;
        std::vector<std::string> paths = requestedPaths();
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()),
                  (std::vector<std::string>{c.manifestPath, c.manifestPath, c.filePath}))
            << c.name;
        // The version folder is part of the URL alone; in storage the file lies directly under its
        // asset path.
        EXPECT_EQ(readFile(storage + "x.txt"), "payload") << c.name;
        dropManager(manager);
    }
}

TEST_F(HotUpdateTest, OnlyHttpsIsFetched)
{
    LoopbackServer plain;
    plain.route("/project.manifest", [](const ServerRequest&) { return ServerResponse::text(200, "{}"); });
    server.route("/moved/project.manifest",
                 [&](const ServerRequest&) { return ServerResponse::redirect(302, plain.url("/project.manifest")); });
    struct Case {
        const char* name;
        std::string prefix;
        int code;
        const char* message;
    };
    // The plain prefix is refused as an invalid argument. The redirect begins at an accepted
    // address and fails during the transfer, hence the other error code.
    const Case cases[] = {
        {"plain http prefix", plain.url("/"), network::DownloadTask::ERROR_INVALID_ARGUMENTS, "only https"},
        {"redirect to plain http", url("/moved/"), network::DownloadTask::ERROR_PLATFORM, ""},
    };
    std::string manifest = local(manifestText("1", kPlainOnly));
    for (const Case& c : cases) {
        heard.clear();
        AssetsManagerEx* manager = makeManager(manifest);
        manager->setPackageUrl(c.prefix);
        manager->update();
        ASSERT_TRUE(waitFor(Code::MANIFEST_DOWNLOAD_FAILED)) << c.name;
        const Heard* failed = last(Code::MANIFEST_DOWNLOAD_FAILED);
        EXPECT_EQ(failed->curleCode, c.code) << c.name;
        EXPECT_NE(failed->message.find(c.message), std::string::npos) << c.name << ": " << failed->message;
        EXPECT_EQ(manager->getState(), State::MANIFEST_DUE) << c.name;
        dropManager(manager);
    }
    // The plain server has a route that would answer 200, so a count of zero shows that neither
    // the prefix nor the redirect was followed to it.
    EXPECT_EQ(plain.requestCount(), 0u);
}

TEST_F(HotUpdateTest, AnUnreadableManifestFailsTheParseAndLeavesTheManagerIdle)
{
    serve("/version.manifest", R"({"version":"2"})");
    struct Case {
        const char* name;
        std::string body;
    };
    // The version file was read first: an empty answer must not pass for it.
    const Case cases[] = {{"not JSON", "{\"assets\":"}, {"not an object", "[1,2]"}, {"empty answer", ""}};
    std::string manifest = local(manifestText("1", R"("remoteVersionUrl":"version.manifest",)" + kPlainOnly));
    int run = 0;
    for (const Case& c : cases) {
        serve("/project.manifest", c.body);
        storage = documents + "parse-" + std::to_string(run++) + "/";
        heard.clear();
        AssetsManagerEx* manager = makeManager(manifest);
        manager->setPackageUrl(url());
        manager->checkUpdate();
        // The version file alone leads to this answer. The broken manifest is first met by the
        // update that follows.
        ASSERT_TRUE(waitFor(Code::UPDATE_AVAILABLE)) << c.name;
        manager->update();
        ASSERT_TRUE(waitFor(Code::MANIFEST_PARSE_FAILED)) << c.name;
        // A failed parse ends at IDLE, unlike a failed download, which ends at MANIFEST_DUE.
        EXPECT_EQ(manager->getState(), State::IDLE) << c.name;
        EXPECT_EQ(count(Code::UPDATE_DONE), 0u) << c.name;
        dropManager(manager);
    }
}

} // namespace
} // namespace fw::extension::test
