// Shared by the hot-update manager's tests: a loopback HTTPS server that the
// process trusts, manifests and zip archives written by the test, a storage
// folder of its own, and a recorder of every event a manager sends (from
// its construction on).
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "LogCapture.h"
#include "LoopbackServer.h"
#include "MainThreadPump.h"
#include "SystemTrustedAuthority.h"
#include "base/fwLog.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "network/Downloader.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "platform/FileUtils.h"

namespace fw::extension::test {

using fw::network::test::frame;
using fw::network::test::pumpUntil;
using fw::test::Gate;
using fw::test::LoopbackServer;
using fw::test::ServerRequest;
using fw::test::ServerResponse;
using fw::test::SystemTrustedAuthority;
using Code = EventAssetsManagerEx::EventCode;
using State = AssetsManagerEx::State;

inline std::string md5Of(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string text;
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        text += hex;
    }
    return text;
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// A zip archive holding the entries in order (names taken as they are,
// folders as names ending with "/"), written with minizip.
inline std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate = true)
{
    std::string path = (std::filesystem::temp_directory_path() / "fw-test-zip-XXXXXX").string();
    int fd = mkstemp(path.data());
    if (fd < 0) {
        return "";
    }
    ::close(fd);
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::string bytes = readFile(path);
    std::remove(path.c_str());
    return bytes;
}

// One file of a test manifest and what the server serves for it.
struct TestAsset {
    TestAsset(std::string assetName, std::string content, std::string assetPath = "")
        : name(std::move(assetName)), bytes(std::move(content)), path(std::move(assetPath))
    {
    }
    // Marked as an archive to unpack.
    TestAsset& compressed()
    {
        extra = "\"compressed\":true";
        return *this;
    }

    std::string name;
    std::string bytes;
    std::string path;    // the "path" key when not empty
    bool withMd5 = true; // "md5" of the bytes unless md5 is given
    std::string md5;
    bool withSize = true; // "size" of the bytes unless size >= 0
    long long size = -1;
    std::string extra; // further members, e.g. "\"version\":\"7\""

    std::string servedPath() const { return path.empty() ? name : path; }
};

// A project manifest of the version with the given top-level members
// (without braces) and assets.
inline std::string manifestText(const std::string& version, const std::string& members,
                                const std::vector<TestAsset>& assets = {})
{
    std::string text = "{\"version\":\"" + version + "\"";
    if (!members.empty()) {
        text += "," + members;
    }
    if (!assets.empty()) {
        text += ",\"assets\":{";
        for (size_t i = 0; i < assets.size(); ++i) {
            const TestAsset& asset = assets[i];
            std::vector<std::string> fields;
            if (asset.withMd5) {
                fields.push_back("\"md5\":\"" + (asset.md5.empty() ? md5Of(asset.bytes) : asset.md5) + "\"");
            }
            if (asset.withSize) {
                long long size = asset.size >= 0 ? asset.size : static_cast<long long>(asset.bytes.size());
                fields.push_back("\"size\":" + std::to_string(size));
            }
            if (!asset.path.empty()) {
                fields.push_back("\"path\":\"" + asset.path + "\"");
            }
            if (!asset.extra.empty()) {
                fields.push_back(asset.extra);
            }
            text += std::string(i ? "," : "") + "\"" + asset.name + "\":{";
            for (size_t f = 0; f < fields.size(); ++f) {
                text += (f ? "," : "") + fields[f];
            }
            text += "}";
        }
        text += "}";
    }
    return text + "}";
}

// What a listener heard, with the manager's state when it heard it.
struct Heard {
    Code code;
    std::string assetId;
    std::string message;
    int32_t curleCode;
    int32_t curlmCode;
    float percent;
    float percentByFile;
    double totalSize;
    State state;
};

class HotUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-hot-update-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        documents = folder + "Documents/";
        storage = documents + "update/";
        std::filesystem::create_directories(documents);
        fileUtils->setWritablePath(documents);
        // The recorded versions go to this test's own defaults store, so no
        // earlier test (or another program's) can answer for them.
        savedDocuments = plat::DeviceDirectories::getDocumentsDirectory();
        plat::DeviceDirectories::setDocumentsDirectory(documents);
        savedSearchPaths = fileUtils->getSearchPaths();
        wasEnabled = dispatcher->isEnabled();
        dispatcher->setEnabled(true);
    }

    void TearDown() override
    {
        while (!managers.empty()) {
            // An unpacking job holds the manager until its report is made.
            AssetsManagerEx* manager = managers.back();
            pumpUntil([&] { return manager->getState() != State::UNPACKING; });
            dropManager(manager);
        }
        frame();
        for (EventListener* listener : orphanListeners) {
            dispatcher->removeEventListener(listener);
        }
        dispatcher->setEnabled(wasEnabled);
        fileUtils->setSearchPaths(savedSearchPaths);
        fileUtils->setWritablePath("");
        // Written now, while the folder is there, not when the store moves on.
        plat::DefaultsStore::standard().synchronize();
        if (!savedDocuments.empty()) {
            plat::DeviceDirectories::setDocumentsDirectory(savedDocuments);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The installed manifest, in a folder of its own; returns its path.
    std::string local(const std::string& text)
    {
        std::string path = folder + "bundle/project.manifest";
        writeFile(path, text);
        return path;
    }

    // A manager held by the test, whose events are heard from its
    // construction on: its listener is registered for the address it is
    // then built at.
    AssetsManagerEx* makeManager(const std::string& manifestPath, uint32_t concurrency = 8)
    {
        void* memory = ::operator new(sizeof(AssetsManagerEx));
        auto* address = static_cast<AssetsManagerEx*>(memory);
        auto* listener = EventListenerAssetsManagerEx::create(address, [this](EventAssetsManagerEx* event) {
            AssetsManagerEx* manager = event->getAssetsManagerEx();
            heard.push_back({event->getEventCode(), event->getAssetId(), event->getMessage(), event->getCURLECode(),
                             event->getCURLMCode(), event->getPercent(), event->getPercentByFile(),
                             event->getTotalSize(), manager->getState()});
            if (onEvent) {
                onEvent(heard.back());
            }
        });
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        listeners.push_back(listener);
        auto* manager = new (memory) AssetsManagerEx(manifestPath, storage, concurrency);
        managers.push_back(manager);
        return manager;
    }
    // Lets go of a manager before the test ends; it is heard no more unless
    // asked otherwise (then until the test ends).
    void dropManager(AssetsManagerEx* manager, bool stopListening = true)
    {
        auto index = std::find(managers.begin(), managers.end(), manager) - managers.begin();
        if (stopListening) {
            dispatcher->removeEventListener(listeners[static_cast<size_t>(index)]);
        } else {
            orphanListeners.push_back(listeners[static_cast<size_t>(index)]);
        }
        listeners.erase(listeners.begin() + index);
        managers.erase(managers.begin() + index);
        manager->release();
    }

    void serve(const std::string& path, const std::string& bytes)
    {
        server.route(path, [bytes](const ServerRequest& request) { return ServerResponse::ranged(request, bytes); });
    }
    void serveAssets(const std::string& prefix, const std::vector<TestAsset>& assets)
    {
        for (const TestAsset& asset : assets) {
            serve(prefix + asset.servedPath(), asset.bytes);
        }
    }
    std::string url(const std::string& path = "/") const { return server.url(path); }
    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;
        for (const ServerRequest& request : server.requests()) {
            paths.push_back(request.path);
        }
        return paths;
    }
    size_t requestsFor(const std::string& path) const
    {
        std::vector<std::string> paths = requestedPaths();
        return static_cast<size_t>(std::count(paths.begin(), paths.end(), path));
    }

    std::vector<Code> codes() const
    {
        std::vector<Code> found;
        for (const Heard& event : heard) {
            found.push_back(event.code);
        }
        return found;
    }
    const Heard* last(Code code) const
    {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it) {
            if (it->code == code) {
                return &*it;
            }
        }
        return nullptr;
    }
    size_t count(Code code) const
    {
        size_t n = 0;
        for (const Heard& event : heard) {
            n += event.code == code ? 1 : 0;
        }
        return n;
    }
    // What a failed wait prints: the events heard, the requests the server
    // answered and the files in the storage folder.
    std::string describe(AssetsManagerEx* manager = nullptr) const
    {
        std::string text = "events:";
        for (const Heard& event : heard) {
            text += " " + std::to_string(static_cast<int>(event.code));
            if (!event.assetId.empty()) {
                text += "(" + event.assetId + ")";
            }
        }
        if (manager) {
            text += "\nstate: " + std::to_string(static_cast<int>(manager->getState()));
        }
        text += "\nrequests:";
        for (const std::string& path : requestedPaths()) {
            text += " " + path;
        }
        text += "\nstorage:";
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(storage, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file()) {
                text += " " + it->path().lexically_relative(storage).string() + "=" + std::to_string(it->file_size());
            }
        }
        return text;
    }
    // Runs frames until the code was heard (again, past `after` events).
    bool waitFor(Code code, size_t after = 0)
    {
        return pumpUntil([&] {
            for (size_t i = after; i < heard.size(); ++i) {
                if (heard[i].code == code) {
                    return true;
                }
            }
            return false;
        });
    }
    // Runs frames until the manager's state is one of the given.
    bool waitForState(AssetsManagerEx* manager, std::initializer_list<State> states)
    {
        return pumpUntil([&] { return std::find(states.begin(), states.end(), manager->getState()) != states.end(); });
    }

    FileUtils* fileUtils = FileUtils::getInstance();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    LoopbackServer server{SystemTrustedAuthority::authority().issueForLoopback()};
    std::string folder;
    std::string documents;
    std::string storage;
    std::vector<Heard> heard;
    std::function<void(const Heard&)> onEvent;
    std::vector<AssetsManagerEx*> managers;

private:
    std::vector<std::string> savedSearchPaths;
    std::string savedDocuments;
    bool wasEnabled = false;
    std::vector<EventListener*> listeners; // one per manager held
    std::vector<EventListener*> orphanListeners;
};

using fw::test::LogCapture;

} // namespace fw::extension::test
