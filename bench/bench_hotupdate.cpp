// The hot-update manager against the loopback HTTPS server: the longest
// main-thread frame during a pass of 2,000 small files, and while a 50 MB
// archive is unpacked in the background (its download and MD5 check, which
// run on the main thread, are shown apart); and the MD5 throughput.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "LoopbackServer.h"
#include "TestCertificates.h"
#include "base/Scheduler.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/FileDigest.h"
#include "platform/FileUtils.h"

namespace {

using fw::extension::AssetsManagerEx;
using fw::test::LoopbackServer;
using fw::test::ServerRequest;
using fw::test::ServerResponse;
using Clock = std::chrono::steady_clock;

std::string scratchFolder()
{
    // mkdtemp replaces the X's in the string itself, so it needs a writable buffer. The slash
    // added on return lets callers append a file name directly.
    std::string pattern = (std::filesystem::temp_directory_path() / "fw-bench-hotupdate-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern + "/" : "";
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Parent folders are made first because an ofstream creates a file but not the folders above
    // it. The stream is a temporary, closed at the end of the statement, so the bytes can be read
    // back as soon as this returns.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives the digest as lower-case hex, the form manifestOf writes: MD5's 16 bytes become 32
// characters.
std::string md5Of(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string text;
    // Room for two digits and the terminator. The 02 in the format keeps a leading zero, so a byte
    // of 10 gives "0a" and the text keeps its full length.
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        text += hex;
    }
    return text;
}

// A linear congruential generator on 32-bit wrapping arithmetic: the same size and seed give the
// same bytes in every run. The top byte of the state is taken because the low bits of such a
// generator repeat after short cycles.
std::string noise(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The process trusts the test authority as its system store; the server
// holds a certificate it signed.
struct SecureServer {
    // identity() runs before the server is built, so SSL_CERT_FILE is already set when the server
    // starts.
    SecureServer() : server(identity()) {}
    static fw::test::TlsIdentity identity()
    {
        // The authority's file is kept until the program ends.
        struct TrustedAuthority {
            // Both members are built before this body, which needs the authority's certificate and
            // the folder to write it to.
            TrustedAuthority() : folder(scratchFolder())
            {
                std::ofstream(folder + "ca.pem") << certificates.authorityPem();
                setenv("SSL_CERT_FILE", (folder + "ca.pem").c_str(), 1);
            }
            ~TrustedAuthority()
            {
                // The error code overload reports a failed removal without throwing, which matters
                // in a destructor that runs at program exit.
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
            fw::test::TestCertificates certificates;
            std::string folder;
        };
        // Built on the first call only. Later servers get certificates from this same authority,
        // so the file named in the environment stays valid for them.
        static TrustedAuthority authority;
        return authority.certificates.issueForLoopback();
    }
    LoopbackServer server;
};

// One file offered by the server. Its bytes are both what is served and what the manifest's size
// and MD5 are computed from, so the two agree.
struct Asset {
    std::string name;
    std::string bytes;
    bool compressed = false;
};

// Builds the manifest as plain text. One 1,024-byte asset f0.lua gives
// "assets":{"f0.lua":{"md5":"...","size":1024}}. Names go in unescaped, so they must not hold
// quotes or backslashes.
std::string manifestOf(const std::string& version, const std::vector<Asset>& assets)
{
    std::string text = "{\"version\":\"" + version + "\",\"packageUrl\":\"files/\",\"assets\":{";
    for (size_t i = 0; i < assets.size(); ++i) {
        text += (i ? ",\"" : "\"") + assets[i].name + "\":{\"md5\":\"" + md5Of(assets[i].bytes) +
                "\",\"size\":" + std::to_string(assets[i].bytes.size()) +
                (assets[i].compressed ? ",\"compressed\":true" : "") + "}";
    }
    return text + "}}";
}

// Frames timed while the manager is in one of two spans: before unpacking
// (the manifest and the downloads), and while it unpacks.
struct FrameTimes {
    double worstDownloadMs = 0;
    double worstUnpackMs = 0;
    double seconds = 0;
    bool done = false;
};

// Runs one whole update in a fresh scratch folder and plays the main loop's part by calling the
// scheduler itself. The assets must stay alive and unchanged until it returns, because the routes
// point at their bytes.
FrameTimes runUpdate(LoopbackServer& server, const std::vector<Asset>& assets)
{
    FrameTimes times;
    std::string folder = scratchFolder();
    fw::FileUtils* fileUtils = fw::FileUtils::getInstance();
    std::vector<std::string> searchPaths = fileUtils->getSearchPaths();
    // The bundled manifest has version 1 and the served one version 2, so there is an update to
    // find. Its remote address is relative, as is the served packageUrl "files/", which matches
    // the /files/ routes below.
    writeFile(folder + "bundle/project.manifest", R"({"version":"1","remoteManifestUrl":"project.manifest"})");
    std::string remote = manifestOf("2", assets);
    server.route("/project.manifest", [remote](const ServerRequest&) { return ServerResponse::text(200, remote); });
    for (const Asset& asset : assets) {
        // The closure holds a pointer, so registering a route does not copy the asset, which for
        // the archive is about 50 MB.
        server.route("/files/" + asset.name,
                     [bytes = &asset.bytes](const ServerRequest&) { return ServerResponse::text(200, *bytes); });
    }
    fw::Scheduler* scheduler = fw::Director::getInstance()->getScheduler();
    fw::Director::getInstance()->getEventDispatcher()->setEnabled(true);
    auto* manager = new AssetsManagerEx(folder + "bundle/project.manifest", folder + "update/");
    manager->setPackageUrl(server.url("/"));
    auto start = Clock::now();
    manager->update();
    // Bounds the loop: an update that hangs ends after five minutes with done still false, and
    // report() then marks the run as an error.
    auto deadline = start + std::chrono::minutes(5);
    for (;;) {
        // The state is read before the frame runs, so a frame belongs to the span it began in. One
        // that starts while downloading and ends in UNPACKING counts as a download frame.
        AssetsManagerEx::State state = manager->getState();
        if (state == AssetsManagerEx::State::CURRENT || state == AssetsManagerEx::State::FAILED ||
            state == AssetsManagerEx::State::IDLE || Clock::now() > deadline) {
            times.done = state == AssetsManagerEx::State::CURRENT;
            break;
        }
        auto frameStart = Clock::now();
        scheduler->update(1.0f / 60);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
        double& worst = state == AssetsManagerEx::State::UNPACKING ? times.worstUnpackMs : times.worstDownloadMs;
        worst = std::max(worst, ms);
        // The pause lies outside the timed part of the frame, so it adds to seconds but not to the
        // worst frame times. It also leaves the processor to the background threads.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    times.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    manager->release();
    // The caller's search paths are put back before the folder goes, so no path set during the
    // update outlives it.
    fileUtils->setSearchPaths(searchPaths);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return times;
}

void report(benchmark::State& state, const FrameTimes& times)
{
    if (!times.done) {
        state.SkipWithError("the update did not finish");
    }
    state.counters["worst_download_frame_ms"] = times.worstDownloadMs;
    state.counters["worst_unpack_frame_ms"] = times.worstUnpackMs;
    state.counters["update_s"] = times.seconds;
}

// Sizes run from 1,024 to 1,535 bytes and then start again: file 511 has 1,535 and file 512 has
// 1,024. The index is also the seed, so the files differ in content.
void BM_PassOf2000SmallFiles(benchmark::State& state)
{
    SecureServer secure;
    std::vector<Asset> assets;
    for (int i = 0; i < 2000; ++i) {
        assets.push_back({"f" + std::to_string(i) + ".lua", noise(1024 + i % 512, i)});
    }
    FrameTimes times;
    for (auto _ : state) {
        times = runUpdate(secure.server, assets);
    }
    report(state, times);
}
// One iteration is one full update. Real time is used because much of the work happens on other
// threads or in waiting, which the main thread's CPU time would leave out.
BENCHMARK(BM_PassOf2000SmallFiles)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UnpackOf50MBArchive(benchmark::State& state)
{
    SecureServer secure;
    // Fifty entries of 1 MB of noise: the archive is about 50 MB.
    std::string zipPath = scratchFolder() + "pack.zip";
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    for (int i = 0; i < 50; ++i) {
        // Noise hardly shrinks under deflate, so 50 entries of 1,048,576 bytes keep the archive
        // near its unpacked size. Each entry has its own seed, 100 to 149.
        std::string bytes = noise(1 << 20, 100 + i);
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, ("packed/" + std::to_string(i) + ".bin").c_str(), &info, nullptr, 0, nullptr, 0,
                              nullptr, Z_DEFLATED, Z_BEST_SPEED, 1);
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the zip's central directory, so it has to come before the file is read back.
    zipClose(zip, nullptr);
    std::ifstream in(zipPath, std::ios::binary);
    // The archive is held in memory from here on, so its file can be deleted before the timed run.
    // The true flag puts "compressed" in the manifest.
    std::vector<Asset> assets = {{"pack.zip", std::string(std::istreambuf_iterator<char>(in), {}), true}};
    std::filesystem::remove_all(std::filesystem::path(zipPath).parent_path());
    FrameTimes times;
    for (auto _ : state) {
        times = runUpdate(secure.server, assets);
    }
    report(state, times);
    state.counters["archive_MB"] = assets[0].bytes.size() / 1048576.0;
}
BENCHMARK(BM_UnpackOf50MBArchive)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FileMd5(benchmark::State& state)
{
    std::string folder = scratchFolder();
    const size_t size = 64u << 20;
    writeFile(folder + "data.bin", noise(size, 7));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fw::extension::fileMd5(folder + "data.bin"));
    }
    // The total over all iterations, from which the library derives the rate: 10 iterations of
    // 67,108,864 bytes make 671,088,640.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FileMd5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
