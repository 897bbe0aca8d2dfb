// The HTTP client's cookie jar: which cookies a URL gets, what a Set-Cookie
// field stores, the cookie file written and read back, and the client that
// carries cookies between a server's answers and the next requests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "network/HttpCookieJar.h"

namespace fw::network::test {
namespace {

// The clock handed to the jar calls, so expiries can be written relative to it and no result
// depends on the day the tests run.
constexpr int64_t kNow = 1700000000;

// The defaults give a cookie that subdomains also get, that plain http may carry and that has no
// expiry: "0" is not read as a time in the past, since such cookies are still sent at kNow.
CookieRecord cookie(const std::string& domain, const std::string& path, const std::string& name,
                    const std::string& value, bool tailMatch = true, bool secure = false,
                    const std::string& expires = "0")
{
    CookieRecord record;
    record.domain = domain;
    record.tailMatch = tailMatch;
    record.path = path;
    record.secure = secure;
    record.name = name;
    record.value = value;
    record.expires = expires;
    return record;
}

// Binary mode keeps every byte, so a comparison also catches changed line ends. A file that can't
// be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a directory of its own, so tests running at the same time never share a cookie
// file.
class CookieFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, and dir is taken
        // from it only after the call has succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-cookies-XXXXXX").string();
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        dir = pattern;
        file = dir + "/cookies.txt";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string dir;
    // Only the path is set here; no file exists until a test or a jar writes it.
    std::string file;
};

TEST(CookieJarTest, AUrlGetsTheCookiesOfItsHostPathAndScheme)
{
    HttpCookieJar jar("");
    jar.storeCookie(cookie("game.test", "/", "site", "1"), kNow);
    // Stored with tailMatch off, so api.game.test gets it but deep.api.game.test below does not.
    jar.storeCookie(cookie("api.game.test", "/", "hostonly", "2", false), kNow);
    jar.storeCookie(cookie("game.test", "/shop", "shop", "3"), kNow);
    jar.storeCookie(cookie("game.test", "/", "secret", "4", true, true), kNow);
    // With a clock of 0 the expiry 1699999999 is still ahead when the record is stored, so it is
    // the lookup at kNow that has to leave it out.
    jar.storeCookie(cookie("game.test", "/", "old", "5", true, false, std::to_string(kNow - 1)), 0);
    jar.storeCookie(cookie("game.test", "/", "later", "6", true, false, std::to_string(kNow + 60)), kNow);

    struct Case {
        const char* url;
        const char* header;
    };
    // Cookies with the longer path come first and equal paths keep the order they were stored in,
    // hence "shop=3; site=1; later=6" although shop was stored third. A path matches only up to a
    // segment border: /shop covers /shop and /shop/item, not /shopping.
    const Case cases[] = {
        {"http://game.test/", "site=1; later=6"},
        {"https://game.test/", "site=1; secret=4; later=6"},
        {"http://api.game.test/x", "site=1; hostonly=2; later=6"},
        {"http://deep.api.game.test/x", "site=1; later=6"},
        {"http://game.test/shop/item?id=1", "shop=3; site=1; later=6"},
        {"http://game.test/shop", "shop=3; site=1; later=6"},
        {"http://game.test/shopping", "site=1; later=6"},
        // The domain only somewhere in the text is another site.
        {"http://evilgame.test/", ""},
        {"http://game.test.evil.example/", ""},
        {"http://evil.example/game.test?game.test", ""},
        {"ftp://game.test/", ""},
        {"not a url", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jar.cookieHeader(c.url, kNow), c.header) << c.url;
    }
}

TEST(CookieJarTest, SetCookieFieldsAreStoredOrRefusedByTheRules)
{
    struct Case {
        const char* url;
        std::string field;
        bool stored;
        CookieRecord expected;
    };
    // Without a usable Path the directory of the URL counts, so /a/b gives /a, also for
    // "Path=relative". A Domain loses its leading dot and its capitals and turns tailMatch on,
    // except for an IP address. It must be the host or a parent of it: game.test may not set a
    // cookie for api.game.test. Max-Age wins over Expires, so that cookie ends at 1700000060 and
    // not in 2100. Secure is taken from an https URL only.
    const Case cases[] = {
        {"http://Api.Game.test/a/b", "id=7", true, cookie("api.game.test", "/a", "id", "7", false)},
        {"http://api.game.test/", "id = 7 ; Domain=.GAME.test; Path=/x", true, cookie("game.test", "/x", "id", "7")},
        {"http://api.game.test/a/b", "id=7; Path=relative", true, cookie("api.game.test", "/a", "id", "7", false)},
        {"https://game.test/", "id=7; Secure", true, cookie("game.test", "/", "id", "7", false, true)},
        {"http://game.test/", "id=7; Max-Age=60; Expires=Wed, 09 Jun 2100 10:18:14 GMT", true,
         cookie("game.test", "/", "id", "7", false, false, std::to_string(kNow + 60))},
        {"http://game.test/", "id=7; Expires=Thu, 01 Jan 2032 00:00:00 GMT", true,
         cookie("game.test", "/", "id", "7", false, false, "1956528000")},
        {"http://127.0.0.1:8080/", "id=7; Domain=127.0.0.1", true, cookie("127.0.0.1", "/", "id", "7", false)},
        {"http://game.test/", "=7", false, {}},
        {"http://game.test/", "novalue", false, {}},
        {"http://game.test/", "id=a\tb", false, {}},
        {"http://game.test/", "id=7; Domain=other.test", false, {}},
        {"http://game.test/", "id=7; Domain=api.game.test", false, {}},
        {"http://game.test/", "id=7; Secure", false, {}},
        {"http://game.test/", "id=" + std::string(5000, 'x'), false, {}},
    };
    for (const Case& c : cases) {
        // A fresh jar for each case, so the record count speaks for this field alone.
        HttpCookieJar jar("");
        EXPECT_EQ(jar.storeSetCookie(c.url, c.field, kNow), c.stored) << c.field;
        std::vector<CookieRecord> records = jar.records();
        // Must stop the test on a mismatch, because records[0] is read next.
        ASSERT_EQ(records.size(), c.stored ? 1u : 0u) << c.field;
        if (c.stored) {
            const CookieRecord& r = records[0];
            EXPECT_EQ(r.domain, c.expected.domain) << c.field;
            EXPECT_EQ(r.tailMatch, c.expected.tailMatch) << c.field;
            EXPECT_EQ(r.path, c.expected.path) << c.field;
            EXPECT_EQ(r.secure, c.expected.secure) << c.field;
            EXPECT_EQ(r.name, c.expected.name) << c.field;
            EXPECT_EQ(r.value, c.expected.value) << c.field;
            EXPECT_EQ(r.expires, c.expected.expires) << c.field;
        }
    }
}

TEST(CookieJarTest, ACookieReplacesOnlyTheOneOfItsDomainPathAndName)
{
    HttpCookieJar jar("");
    const std::string url = "http://game.test/";
    jar.storeSetCookie(url, "id=1", kNow);
    jar.storeSetCookie(url, "id=2", kNow);
    ASSERT_EQ(jar.records().size(), 1u);
    // The second id=2 took the place of id=1, as domain, path and name are all the same.
    EXPECT_EQ(jar.records()[0].value, "2");

    // Another name, path or domain on the same site is another cookie.
    jar.storeSetCookie(url, "lang=en", kNow);
    jar.storeSetCookie(url, "id=3; Path=/shop", kNow);
    jar.storeSetCookie("http://www.game.test/", "id=4", kNow);
    EXPECT_EQ(jar.records().size(), 4u);

    // An expiry in the past deletes the cookie.
    jar.storeSetCookie(url, "lang=x; Max-Age=0", kNow);
    // The path has to be repeated, since it is part of what identifies a cookie; without it the
    // deletion would hit id=2 under "/".
    jar.storeSetCookie(url, "id=x; Path=/shop; Expires=Thu, 01 Jan 1970 00:00:01 GMT", kNow);
    std::vector<CookieRecord> left = jar.records();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].value, "2");
    EXPECT_EQ(left[1].value, "4");
}

// storeCookie takes finished records and so bypasses the parsing of a Set-Cookie field; it has to
// do its own check. A CR LF would start a new header line, a tab would shift the columns of the
// cookie file, and "=" in a name or ";" in a value would make the Cookie header read as different
// pairs.
TEST(CookieJarTest, RecordsThatWouldBreakALineOrAFieldAreNotStored)
{
    const CookieRecord refused[] = {
        cookie("game.test", "/", "", "v"),
        cookie("", "/", "n", "v"),
        cookie("game.test", "/", "n", "a\r\nX-Evil: 1"),
        cookie("game.test", "/\t", "n", "v"),
        cookie("game.test", "/", "n=1", "v"),
        cookie("game.test", "/", "n", "a; b=c"),
    };
    HttpCookieJar jar("");
    for (const CookieRecord& record : refused) {
        jar.storeCookie(record, kNow);
    }
    EXPECT_TRUE(jar.records().empty());
    // A file's records go through the same check.
    jar.storeCookie(HttpCookieJar::parseCookieFile("game.test\tFALSE\t/\tFALSE\t0\tn\ta\x01"
                                                   "b\n")[0],
                    kNow);
    EXPECT_TRUE(jar.records().empty());
}

TEST_F(CookieFileTest, AnEmptyJarWritesTheFiveHeaderLinesOnly)
{
    HttpCookieJar jar(file);
    ASSERT_TRUE(jar.writeCookieFile());
    const std::string text = readFile(file);
    // rfind with position 0 can only match at the very start, which makes it a prefix test.
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File\n# ", 0), 0u);
    // Four comment lines and the blank line that ends the header.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    EXPECT_NE(text.find("\n# This file was generated by the fw engine! Edit at your own risk.\n"
                        "# Test engine cookie write.\n\n"),
              std::string::npos);
}

TEST_F(CookieFileTest, RecordsAreWrittenInTheFileFieldOrderForItsOwnerOnly)
{
    HttpCookieJar jar(file);
    jar.storeCookie(cookie("game.test", "/a", "name", "value", true, false, "1956528000"), kNow);
    jar.storeCookie(cookie("api.game.test", "/", "n", "v", false, true), kNow);
    ASSERT_TRUE(jar.writeCookieFile());
    const std::string text = readFile(file);
    // The first empty line ends the header, so the records start two characters after it. The
    // leading dot is added on writing when tailMatch is set; the record itself holds the domain
    // without it.
    EXPECT_EQ(text.substr(text.find("\n\n") + 2), ".game.test\tTRUE\t/a\tFALSE\t1956528000\tname\tvalue\n"
                                                  "api.game.test\tFALSE\t/\tTRUE\t0\tn\tv\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CookieFileTest, AJarReadsBackTheFileItWrote)
{
    {
        // The scope ends this jar before the file is extended, so the second jar can know only
        // what the file holds.
        HttpCookieJar jar(file);
        jar.storeCookie(cookie("game.test", "/a", "name", "va lue", true, false, "1956528000"), kNow);
        jar.storeCookie(cookie("api.game.test", "/", "n", "", false, true), kNow);
        ASSERT_TRUE(jar.writeCookieFile());
    }
    // Lines of other writers: the HttpOnly mark, CR LF, and lines that are
    // not records.
    std::ofstream(file, std::ios::app) << "#HttpOnly_shop.test\tFALSE\t/\tFALSE\t0\tsid\tx\r\n"
                                       << "broken\tline\n"
                                       << "bad.test\tMAYBE\t/\tFALSE\t0\tn\tv\n"
                                       << "bad.test\tTRUE\t/\tFALSE\tsoon\tn\tv\n";
    HttpCookieJar again(file);
    // Bad lines are skipped without failing the read. Of the six record lines three remain: the
    // two written above and the HttpOnly one, which loses its prefix and its CR.
    ASSERT_TRUE(again.readCookieFile());
    std::vector<CookieRecord> records = again.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].domain, "game.test");
    EXPECT_TRUE(records[0].tailMatch);
    EXPECT_EQ(records[0].value, "va lue");
    EXPECT_EQ(records[0].expires, "1956528000");
    EXPECT_TRUE(records[1].secure);
    // An empty value leaves the line ending in a tab, and the reader must still count it as the
    // seventh field.
    EXPECT_EQ(records[1].value, "");
    EXPECT_EQ(records[2].domain, "shop.test");
    EXPECT_EQ(records[2].value, "x");
}

// A jar that failed to read its file also refuses to write it; otherwise the one cookie stored
// here would replace everything the file held.
TEST_F(CookieFileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    struct Case {
        const char* what;
        std::string content;
        mode_t mode;
    };
    // The first file is one byte over the limit. The second has mode 0200, which lets its owner
    // write but not read, so file permissions alone would not prevent an overwrite.
    const Case cases[] = {
        {"too large", std::string(HttpCookieJar::kMaxFileSize + 1, '#'), 0600},
        {"unreadable", "game.test\tTRUE\t/\tFALSE\t0\tn\tv\n", 0200},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.mode == 0200 && ::access(file.c_str(), R_OK) == 0) {
            continue; // run as root: every file is readable
        }
        HttpCookieJar jar(file);
        EXPECT_FALSE(jar.readCookieFile()) << c.what;
        jar.storeCookie(cookie("game.test", "/", "n", "v"), kNow);
        EXPECT_FALSE(jar.writeCookieFile()) << c.what;
        ::chmod(file.c_str(), 0600);
        // Readable again at this point, as the mode was just put back to 0600; the content must be
        // the same byte for byte.
        EXPECT_EQ(readFile(file), c.content) << c.what;
    }
    // A file that is not there is an empty jar.
    HttpCookieJar fresh(dir + "/none.txt");
    EXPECT_TRUE(fresh.readCookieFile());
    EXPECT_TRUE(fresh.records().empty());
}

// Four threads store, look up and write through one jar with no lock of their own, so the jar has
// to do the locking.
TEST_F(CookieFileTest, TheJarIsSharedByTransfersThatRunAtOnce)
{
    HttpCookieJar jar(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&jar, t] {
            for (int i = 0; i < 50; ++i) {
                // Names run from c0_0 to c3_49, so no cookie replaces another and a lost store
                // shows up as a count below 200.
                jar.storeSetCookie("http://game.test/", "c" + std::to_string(t) + "_" + std::to_string(i) + "=1", kNow);
                jar.cookieHeader("http://game.test/", kNow);
                // Five writes per thread, at i = 0, 10, 20, 30 and 40, so that writing the file
                // overlaps with stores from the other threads.
                if (i % 10 == 0) {
                    jar.writeCookieFile();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(jar.records().size(), 200u);
}

// The same temporary directory on top of the HTTP client fixture, for tests in which the client
// owns the jar.
class CookieClientTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-cookies-XXXXXX").string();
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        dir = pattern;
        file = dir + "/cookies.txt";
    }
    void TearDown() override
    {
        // The client lets go of the cookie file before the directory is removed, and before the
        // base fixture that provides the client is torn down.
        client->setCookieFilename("");
        HttpClientTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    std::string dir;
    std::string file;
};

TEST_F(CookieClientTest, WithoutACookieFileNothingIsKeptOrSent)
{
    LoopbackServer server;
    server.route("/", [](const ServerRequest&) {
        ServerResponse answer = ServerResponse::text(200, "ok");
        answer.headers.emplace_back("Set-Cookie", "id=1");
        return answer;
    });
    fetch(server.url("/"));
    // The second request is the one that would carry id=1 if the client had kept it.
    fetch(server.url("/"));
    EXPECT_EQ(client->getCookieJar(), nullptr);
    for (const ServerRequest& request : server.requests()) {
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }
}

TEST_F(CookieClientTest, AnswersSetCookiesThatLaterRequestsOfTheirSiteSend)
{
    client->setCookieFilename(file);
    LoopbackServer server;
    server.route("/login", [](const ServerRequest&) {
        ServerResponse answer = ServerResponse::text(200, "in");
        answer.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
        answer.headers.emplace_back("Set-Cookie", "lang=en; Expires=Wed, 09 Jun 2100 10:18:14 GMT");
        answer.headers.emplace_back("Set-Cookie", "session=abc2; Path=/");
        return answer;
    });
    server.route("/play", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
    fetch(server.url("/login"));
    fetch(server.url("/play"));
    // The same server under another host name is another site.
    const std::string otherHost = "http://localhost:" + server.url("/").substr(server.url("/").rfind(':') + 1);
    fetch(otherHost + "play");
    // A Cookie header set by the caller goes out in place of the jar's cookies, not merged with
    // them.
    fetch(server.url("/play"), HttpRequest::Type::GET, "", {"Cookie: mine=1"});

    std::vector<ServerRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
    // abc2 replaced abc within the same answer and kept its place ahead of lang. Neither cookie is
    // limited to /login: session names "/" itself, and "/" is also the default path for that URL.
    EXPECT_EQ(requests[1].header("Cookie"), "session=abc2; lang=en");
    EXPECT_FALSE(requests[2].hasHeader("Cookie"));
    EXPECT_EQ(requests[3].header("Cookie"), "mine=1");

    // The file already holds them, and a client switched to it again starts
    // with them.
    EXPECT_NE(readFile(file).find("127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc2\n"), std::string::npos);
    // Clearing the name first drops the current jar, so the two records counted below must have
    // come from the file.
    client->setCookieFilename("");
    client->setCookieFilename(file);
    ASSERT_NE(client->getCookieJar(), nullptr);
    EXPECT_EQ(client->getCookieJar()->records().size(), 2u);
}

} // namespace
} // namespace fw::network::test
