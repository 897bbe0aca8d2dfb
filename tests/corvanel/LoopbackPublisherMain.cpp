// loopback-publisher: the publisher's servers on this machine, for a person
// who wants to run a game against the publisher's SDK without the
// publisher. It serves every endpoint the SDK calls on 127.0.0.1 over HTTPS,
// under a test authority it makes at start, and answers with plausible
// records: the configuration, guest, member and automatic sign-ins, the
// server assignment, list and check (a server code holding "closed" is
// closed), the store's item list, orders (from a signed-in player only) and
// receipts (accepted: the simulated store of the game's process signs them
// with a key of its own),
// the member centre's and customer service's lists,
// and the log uploads; and the studio's API under "/API/" (sign-in check,
// order ids, player information), for farrowind --studio-api.
//
// It prepares the game's writable folder the way the SDK finds its servers:
// the host override file points every base here, and the language table the
// SDK reads beside it is the game's own. The authority's certificate goes
// into the same folder; the game is started with it as its trusted
// authority (farrowind --publisher-authority), never with checks switched
// off. It runs until SIGINT or SIGTERM. With --port it serves on that port,
// so a publisher started again keeps the address the game was given (the
// game reads the authority's file anew for each connection).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "FakePublisher.h"
#include "Foundation/BQParameters.h"
#include "LoopbackRecords.h"
#include "plat/DeviceDirectories.h"

namespace {

using cvtest::FakePublisher;

std::atomic<bool> s_quit{false};

void onQuit(int)
{
    s_quit = true;
}

void usage(std::FILE* out)
{
    std::fprintf(out, "usage: loopback-publisher --game DIR --writable DIR [--port N]\n"
                      "  --game DIR      the game folder (its CorvanelResources.bundle gives the texts)\n"
                      "  --writable DIR  the folder the game writes to: farrowind --writable DIR\n"
                      "  --port N        serves on 127.0.0.1:N (1 to 65535; default: a free port)\n");
}

// A whole number from 1 to 65535 with nothing after it.
bool parsePort(const char* text, unsigned long* port)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 65535) {
        return false;
    }
    *port = static_cast<unsigned long>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string game;
    std::string writable;
    unsigned long port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--game" && i + 1 < argc) {
            game = argv[++i];
        } else if (arg == "--writable" && i + 1 < argc) {
            writable = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            if (!parsePort(argv[++i], &port)) {
                std::fprintf(stderr, "loopback-publisher: --port takes a port from 1 to 65535, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (game.empty() || writable.empty()) {
        usage(stderr);
        return 2;
    }
    std::error_code error;
    fs::create_directories(writable, error);
    const fs::path folder = fs::absolute(writable, error);
    if (error || !fs::is_directory(folder, error)) {
        std::fprintf(stderr, "loopback-publisher: cannot use %s as the writable folder\n", writable.c_str());
        return 2;
    }
    plat::DeviceDirectories::setDocumentsDirectory(folder.string());
    plat::DeviceDirectories::setTemporaryDirectory(folder.string());

    try {
        FakePublisher publisher(static_cast<uint16_t>(port));
        publisher.setRecordCalls(false);
        cvtest::serveLoopbackRecords(publisher);
        if (!cvtest::copyLanguageTable(game)) {
            return 1;
        }
        ::signal(SIGINT, onQuit);
        ::signal(SIGTERM, onQuit);
        std::printf("loopback-publisher: serving on %s\n"
                    "  host override file: %s\n"
                    "  authority: %s/publisher-authority.pem\n",
                    publisher.base().c_str(), cv::BQParameters::httpDomainPath().c_str(), folder.c_str());
        std::fflush(stdout);
        while (!s_quit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "loopback-publisher: %s\n", failure.what());
        return 1;
    }
    std::printf("loopback-publisher: stopped\n");
    return 0;
}
