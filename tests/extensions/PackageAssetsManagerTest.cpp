// The package hot-update manager: a version text, one zip package per
// package URL, unpacked into the storage folder on a worker and put in front
// of the search paths, against the loopback HTTPS server.
#include "extensions/assets-manager/AssetsManager.h"

#include "HotUpdateTestSupport.h"
#include "base/AutoreleasePool.h"
#include "plat/DefaultsStore.h"
#include "platform/UserDefault.h"

namespace fw::extension::test {
namespace {

using ErrorCode = AssetsManager::ErrorCode;

// Records every outcome, with the search paths as they were when it came.
class RecordingDelegate : public AssetsManagerDelegateProtocol {
public:
    void onError(ErrorCode code) override
    {
        // Kept as plain numbers, so the tables can list them and a failed comparison prints them.
        errors.push_back(static_cast<int>(code));
        // A copy made during the call; by the time a test looks, the list in FileUtils may have
        // changed again.
        pathsAtOutcome = FileUtils::getInstance()->getSearchPaths();
    }
    void onProgress(int percent) override { progress.push_back(percent); }
    void onSuccess() override
    {
        ++successes;
        pathsAtOutcome = FileUtils::getInstance()->getSearchPaths();
    }
    // Progress reports do not count, since a run may send many of them before it ends.
    size_t outcomes() const { return errors.size() + static_cast<size_t>(successes); }

    std::vector<int> errors;
    std::vector<int> progress;
    int successes = 0;
    std::vector<std::string> pathsAtOutcome;
};

class PackageAssetsManagerTest : public HotUpdateTest {
protected:
    void TearDown() override
    {
        // Released before the base class takes its part down, and while the delegate they point
        // to, a member of this fixture, still exists.
        for (AssetsManager* manager : packageManagers) {
            manager->release();
        }
        HotUpdateTest::TearDown();
    }

    // The fixture keeps the reference and releases it in TearDown, so a test must not release the
    // manager itself.
    AssetsManager* makePackageManager(const std::string& packagePath, const std::string& versionPath = "/version")
    {
        auto* manager = new AssetsManager(url(packagePath).c_str(), url(versionPath).c_str(), storage.c_str());
        manager->setDelegate(&delegate);
        packageManagers.push_back(manager);
        return manager;
    }
    // The key depends on the package URL, so managers for different packages keep their versions
    // apart in the shared UserDefault.
    std::string key(const char* prefix, AssetsManager* manager) const
    {
        return AssetsManager::makeVersionKey(prefix, manager->getPackageUrl());
    }
    std::string stored(const char* prefix, AssetsManager* manager) const
    {
        // The default tells a key that was never stored from one that holds an empty text, which
        // is what a cleared version looks like.
        return UserDefault::getInstance()->getStringForKey(key(prefix, manager).c_str(), "<none>");
    }
    // Runs one update to its outcome; false when none came.
    bool run(AssetsManager* manager)
    {
        // Counted before the start, because an outcome can come while checkUpdate is still
        // running, as it does for a plain http version URL. It also lets one delegate serve
        // several runs.
        size_t before = delegate.outcomes();
        return manager->checkUpdate() && pumpUntil([&] { return delegate.outcomes() > before; });
    }
    // Counts how often the storage folder stands at the head of the list: storage, storage, engine
    // gives 2. Installations add to this and earlier ones remain, so tests compare it with the
    // count taken before.
    size_t storageInFront() const
    {
        const std::vector<std::string>& paths = fileUtils->getSearchPaths();
        size_t n = 0;
        while (n < paths.size() && paths[n] == storage) {
            ++n;
        }
        return n;
    }

    RecordingDelegate delegate;
    std::vector<AssetsManager*> packageManagers;
    const std::string temporary = AssetsManager::kTemporaryPackage;
    // Covers the shapes an archive can have: a folder entry of its own, a file whose folders are
    // not listed, an entry without a name and a longer file.
    const std::string package = zipOf({{"res/", ""},
                                       {"res/a.txt", "alpha"},
                                       {"scripts/deep/main.lua", "return 2"},
                                       {"", "nameless"},
                                       {"top.lua", std::string(20000, 't')}});
};

// The empty URL hashes to 17241709254077376921, which as a signed 64-bit number is that less 2^64,
// or -1205034819632174695. The minus is a sign and no separator, as the second key shows. Recorded
// versions are found by these keys, so another hash would make installed packages look new.
TEST_F(PackageAssetsManagerTest, VersionKeysCarryTheUrlsHashAsASignedNumber)
{
    // XXH64 with seed 0; a hash with its top bit set prints with a minus.
    EXPECT_EQ(AssetsManager::makeVersionKey("current-version-code", ""), "current-version-code-1205034819632174695");
    EXPECT_EQ(AssetsManager::makeVersionKey("downloaded-version-code", "https://updates.example.com/game/package.zip"),
              "downloaded-version-code458502931316014126");
}

TEST_F(PackageAssetsManagerTest, CheckUpdateNeedsAVersionUrlAndNoRunUnderWay)
{
    serve("/version", "v1");
    // Lives on the stack and so stays out of packageManagers, whose members TearDown releases.
    AssetsManager idle(url("/p.zip").c_str(), "", storage.c_str());
    EXPECT_FALSE(idle.checkUpdate());

    AssetsManager* manager = makePackageManager("/p.zip");
    // Records the served version as installed, so the run ends after the version file and needs no
    // package.
    UserDefault::getInstance()->setStringForKey(key(AssetsManager::kVersionKeyPrefix, manager).c_str(), "v1");
    EXPECT_TRUE(manager->checkUpdate());
    // Nothing has been pumped since the first call, so that run is still under way and the second
    // call is refused.
    EXPECT_FALSE(manager->checkUpdate());
    ASSERT_TRUE(pumpUntil([&] { return delegate.outcomes() == 1; }));
    // One request shows that the refused call did not ask the server either.
    EXPECT_EQ(requestsFor("/version"), 1u);
    // The run is over, so another may start.
    EXPECT_TRUE(run(manager));
}

TEST_F(PackageAssetsManagerTest, AVersionTextEqualToTheInstalledOneDownloadsNothing)
{
    struct Case {
        const char* name;
        const char* installed; // nullptr: none recorded yet
        std::string served;
        bool downloads;
    };
    // With nothing recorded the installed version counts as empty, so an empty version file equals
    // it and nothing is downloaded. The texts are compared untrimmed: "v1" and "v1" with a line
    // end differ.
    const Case cases[] = {
        {"same text", "v1", "v1", false},
        {"first run, empty version file", nullptr, "", false},
        {"a trailing line end is a new version", "v1", "v1\n", true},
        {"first run", nullptr, "v1", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A URL of its own for each row gives it its own version key and its own request count.
        std::string packagePath = "/p" + std::to_string(n++) + ".zip";
        serve(packagePath, package);
        serve("/version", c.served);
        // Resets the record in place; managers made earlier keep pointing to the same object.
        delegate = RecordingDelegate();
        AssetsManager* manager = makePackageManager(packagePath);
        if (c.installed) {
            UserDefault::getInstance()->setStringForKey(key(AssetsManager::kVersionKeyPrefix, manager).c_str(),
                                                        c.installed);
        }
        size_t before = storageInFront();
        ASSERT_TRUE(run(manager)) << c.name;
        EXPECT_EQ(requestsFor(packagePath), c.downloads ? 1u : 0u) << c.name;
        // Equal versions are reported through onError too, as code 2, and not as a success.
        EXPECT_EQ(delegate.errors, c.downloads ? std::vector<int>{} : std::vector<int>{2}) << c.name;
        EXPECT_EQ(delegate.successes, c.downloads ? 1 : 0) << c.name;
        // Either way the installed package is put in front.
        EXPECT_EQ(storageInFront(), before + 1) << c.name;
        // One check fits both kinds of row: a downloaded version has just been recorded, and
        // without a download the recorded one equals the served one.
        EXPECT_EQ(manager->getVersion(), c.served) << c.name;
    }
}

TEST_F(PackageAssetsManagerTest, APackageUrlIsTakenByItsLowerCasedExtension)
{
    serve("/version", "v2");
    serve("/P.ZIP", package);
    AssetsManager* capitals = makePackageManager("/P.ZIP");
    ASSERT_TRUE(run(capitals));
    EXPECT_EQ(delegate.successes, 1);
    EXPECT_EQ(readFile(storage + "res/a.txt"), "alpha");

    // ".zip?x=1" is the whole extension: the run ends silently after the
    // version file.
    serve("/q.zip", package);
    AssetsManager* query = makePackageManager("/q.zip?x=1");
    delegate = RecordingDelegate();
    ASSERT_TRUE(query->checkUpdate());
    // A silent run gives no outcome to wait for. checkUpdate is refused while a run lasts, so the
    // first true means that the run before has ended, and it starts another one. The second wait
    // sees that one end too, so two whole runs have passed without an outcome.
    ASSERT_TRUE(pumpUntil([&] { return query->checkUpdate(); }));
    ASSERT_TRUE(pumpUntil([&] { return query->checkUpdate(); }));
    EXPECT_EQ(delegate.outcomes(), 0u);
    EXPECT_EQ(requestsFor("/q.zip"), 0u);
}

TEST_F(PackageAssetsManagerTest, DownloadErrorsAreFileOrNetworkErrors)
{
    serve("/version", "v3");
    serve("/p.zip", package);
    struct Case {
        const char* name;
        // A function, so that a row's blocker or route is set up just before its own run and not
        // while the table is built.
        std::function<AssetsManager*()> make;
        int error;
    };
    // The numbers in brackets are the downloader's; the manager reports 0 for a file error and 1
    // for a network error.
    const Case cases[] = {
        {"the downloaded file cannot be put in place (-2)",
         [&] {
             // A folder with something in it stands where the package goes.
             writeFile(storage + temporary + "/blocker", "x");
             return makePackageManager("/p.zip");
         },
         0},
        {"no such package (-3)", [&] { return makePackageManager("/missing.zip"); }, 1},
        {"the version file's transfer fails",
         [&] {
             server.route("/hang-up", [](const ServerRequest&) {
                 ServerResponse response;
                 response.hangUp = true;
                 return response;
             });
             return makePackageManager("/p.zip", "/hang-up");
         },
         1},
    };
    for (const Case& c : cases) {
        delegate = RecordingDelegate();
        AssetsManager* manager = c.make();
        ASSERT_TRUE(run(manager)) << c.name;
        EXPECT_EQ(delegate.errors, std::vector<int>{c.error}) << c.name;
        EXPECT_EQ(manager->getVersion(), "") << c.name;
        // Takes the blocking folder away, so the next row does not fail because of it.
        std::filesystem::remove_all(storage);
    }
}

TEST_F(PackageAssetsManagerTest, OnlyHttpsUrlsAreFetched)
{
    serve("/version", "v4");
    std::string plainHost = "http://127.0.0.1:1/";
    AssetsManager plainVersion(url("/p.zip").c_str(), (plainHost + "version").c_str(), storage.c_str());
    plainVersion.setDelegate(&delegate);
    // The call returns true although the URL is refused; the refusal comes through the delegate.
    ASSERT_TRUE(plainVersion.checkUpdate());
    // Checked without pumping, so the error has to come before checkUpdate returns.
    EXPECT_EQ(delegate.errors, std::vector<int>{1});

    AssetsManager plainPackage((plainHost + "p.zip").c_str(), url("/version").c_str(), storage.c_str());
    plainPackage.setDelegate(&delegate);
    ASSERT_TRUE(run(&plainPackage));
    // The delegate is the same as above, so the first 1 is the version URL's and the second the
    // package URL's.
    EXPECT_EQ(delegate.errors, (std::vector<int>{1, 1}));
    // The refused package must not leave even an empty temporary file behind.
    EXPECT_FALSE(exists(storage + temporary));
}

TEST_F(PackageAssetsManagerTest, ADamagedPackageKeepsTheTemporaryFileAndForgetsItsVersion)
{
    serve("/version", "v5");
    // A zip archive keeps its directory at the end, so the first half alone cannot be opened as
    // one, although it downloads without an error.
    std::string damaged = package.substr(0, package.size() / 2);
    serve("/p.zip", damaged);
    AssetsManager* manager = makePackageManager("/p.zip");
    // An old value, put there to show that the failed run clears it.
    UserDefault::getInstance()->setStringForKey(key(AssetsManager::kDownloadedVersionKeyPrefix, manager).c_str(),
                                                "stale");
    ASSERT_TRUE(run(manager));
    EXPECT_EQ(delegate.errors, std::vector<int>{3});
    EXPECT_EQ(readFile(storage + temporary), damaged);
    EXPECT_EQ(stored(AssetsManager::kDownloadedVersionKeyPrefix, manager), "");
    EXPECT_EQ(manager->getVersion(), "");
    EXPECT_FALSE(exists(storage + "res/a.txt"));
}

TEST_F(PackageAssetsManagerTest, ASuccessfulRunInstallsThePackageAndRecordsItsVersion)
{
    serve("/version", "v6");
    serve("/p.zip", package);
    AssetsManager* manager = makePackageManager("/p.zip");
    size_t before = storageInFront();
    ASSERT_TRUE(run(manager));
    // Stops here on failure, since everything below looks at what the installation left.
    ASSERT_EQ(delegate.successes, 1);
    EXPECT_TRUE(delegate.errors.empty());
    // Entries in folders land even where the archive lists no folder; the
    // nameless entry is passed over.
    EXPECT_EQ(readFile(storage + "res/a.txt"), "alpha");
    EXPECT_EQ(readFile(storage + "scripts/deep/main.lua"), "return 2");
    EXPECT_EQ(readFile(storage + "top.lua"), std::string(20000, 't'));
    EXPECT_FALSE(exists(storage + temporary));
    EXPECT_EQ(stored(AssetsManager::kVersionKeyPrefix, manager), "v6");
    EXPECT_EQ(stored(AssetsManager::kDownloadedVersionKeyPrefix, manager), "");
    // Flushed: the store on disk holds the version too.
    plat::DefaultsStore onDisk(plat::DefaultsStore::standard().getPath());
    // The second store reads the file itself; asking UserDefault would also succeed with a value
    // that is only in memory.
    std::string saved;
    EXPECT_TRUE(onDisk.getString(key(AssetsManager::kVersionKeyPrefix, manager), &saved));
    EXPECT_EQ(saved, "v6");
    // The delegate heard of it with the search paths already changed.
    ASSERT_FALSE(delegate.pathsAtOutcome.empty());
    // The front of the copy made inside onSuccess, so the folder was added before the delegate was
    // told.
    EXPECT_EQ(delegate.pathsAtOutcome.front(), storage);
    EXPECT_EQ(storageInFront(), before + 1);
    EXPECT_FALSE(delegate.progress.empty());
    EXPECT_EQ(delegate.progress.back(), 100);
    for (int percent : delegate.progress) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
    }

    // A second installation puts the folder in front once more.
    serve("/version", "v7");
    ASSERT_TRUE(run(manager));
    EXPECT_EQ(delegate.successes, 2);
    EXPECT_EQ(manager->getVersion(), "v7");
    // The folder is not looked for in the list first, so a second installation adds it a second
    // time.
    EXPECT_EQ(storageInFront(), before + 2);
    EXPECT_EQ(requestsFor("/p.zip"), 2u);

    // Forgotten, the same version downloads again.
    manager->deleteVersion();
    // The server still offers v7, the version recorded by the last run. Had it not been deleted,
    // this run would end with code 2 and the count would stay at 2.
    ASSERT_TRUE(run(manager));
    EXPECT_EQ(requestsFor("/p.zip"), 3u);
}

TEST_F(PackageAssetsManagerTest, APackageOfUnknownSizeReportsNoPercentage)
{
    serve("/version", "v8");
    server.route("/p.zip", [this](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, package);
        // A chunked response carries no Content-Length, so the total is unknown while the package
        // arrives.
        response.chunked = true;
        return response;
    });
    AssetsManager* manager = makePackageManager("/p.zip");
    ASSERT_TRUE(run(manager));
    EXPECT_EQ(delegate.successes, 1);
    for (int percent : delegate.progress) {
        // With no total to divide by, a report can only say 0, even when the last bytes are in.
        EXPECT_EQ(percent, 0);
    }
}

TEST_F(PackageAssetsManagerTest, CreateOwnsItsDelegateAndSkipsUnsetCallbacks)
{
    serve("/version", "v9");
    AutoreleasePool pool; // ends what create handed to it
    std::vector<int> errors;
    AssetsManager* manager = AssetsManager::create(
        url("/p.zip").c_str(), url("/version").c_str(), storage.c_str(), [&](int code) { errors.push_back(code); },
        nullptr, nullptr);
    ASSERT_NE(manager, nullptr);
    // The pool gives up its reference when it is cleared, so the test takes one of its own.
    manager->retain();
    // Makes the first run end with code 2, the one outcome that this manager has a callback for.
    UserDefault::getInstance()->setStringForKey(key(AssetsManager::kVersionKeyPrefix, manager).c_str(), "v9");
    ASSERT_TRUE(manager->checkUpdate());
    ASSERT_TRUE(pumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<int>{2});

    // Another delegate set over the owned one: each is ended once, the
    // owned one with the manager, the other by its owner.
    serve("/p.zip", package);
    serve("/version", "v10");
    manager->setDelegate(&delegate);
    // run counts the outcomes of the fixture's delegate, so it works here only because that one
    // has just been set.
    ASSERT_TRUE(run(manager));
    EXPECT_EQ(delegate.successes, 1);
    manager->release();
    // Gives up the reference that create left in the pool, after the test's own has gone, so the
    // manager ends here while the errors its callback refers to still exist.
    pool.clear();

    // Without any callback every outcome is silent.
    AssetsManager* silent = AssetsManager::create(url("/p.zip").c_str(), url("/version").c_str(), storage.c_str(),
                                                  nullptr, nullptr, nullptr);
    silent->retain();
    ASSERT_TRUE(silent->checkUpdate());
    // With no callback to wait for, a second checkUpdate that returns true is the sign that the
    // first run has ended.
    ASSERT_TRUE(pumpUntil([&] { return silent->checkUpdate(); }));
    silent->release();
}

TEST_F(PackageAssetsManagerTest, TheUnpackHoldsTheManagerUntilItsOutcome)
{
    serve("/version", "v11");
    serve("/p.zip", package);
    // Not made with makePackageManager, since TearDown would release it again after the test has
    // let go of it.
    auto* manager = new AssetsManager(url("/p.zip").c_str(), url("/version").c_str(), storage.c_str());
    manager->setDelegate(&delegate);
    ASSERT_TRUE(manager->checkUpdate());
    // Let go once the unpack holds it; it still ends and reports.
    ASSERT_TRUE(pumpUntil([&] { return manager->getReferenceCount() > 1; }));
    manager->release();
    // Asks the delegate and not the manager, which may be gone as soon as the unpack gives up its
    // reference.
    ASSERT_TRUE(pumpUntil([&] { return delegate.successes == 1; }));
    EXPECT_EQ(readFile(storage + "res/a.txt"), "alpha");
}

} // namespace
} // namespace fw::extension::test
