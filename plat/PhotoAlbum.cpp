/*
 * Keeps saved pictures as numbered PNG files in one folder and runs at most one picker, whose
 * number and handlers are file-level state. A save checks the kept access answer, then encodes and
 * writes before saveImage returns; only the outcome is posted to the main loop. A choice is
 * likewise checked and decoded at once, and delivered later if the same picker is still open. File
 * names carry the album's order, so nothing else records which picture came last.
 */
#include "plat/PhotoAlbum.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>

#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"

namespace plat {

const char* const PhotoAlbum::kErrorDomain = "ALAssetsLibraryErrorDomain";

namespace {

uint64_t s_picker = 0; // the open picker's number; 0: none
// Grows with each picker and is never reset, so the number of a picker that is gone cannot match a
// later one. The first picker gets 1, which leaves 0 free for none.
uint64_t s_lastPicker = 0;
PhotoAlbum::PickHandlers s_pickHandlers;
// No album holds more pictures than this; a full one refuses a save.
constexpr int kMaxPictures = 9999;

Error albumError(int64_t code, const std::string& description)
{
    Error error;
    error.domain = PhotoAlbum::kErrorDomain;
    error.code = code;
    error.userInfo = Value::dict({{"NSLocalizedDescription", description}});
    return error;
}

constexpr char kRefused[] = "denied\n";

std::string accessFile()
{
    return DeviceDirectories::getLibraryDirectory() + "/PhotoAlbumAccess";
}

// Takes exactly "IMG_", four digits and ".png", 12 characters in all. The fixed width lets a plain
// text sort put the names in number order and lets write cut the digits out by position.
bool isPictureName(const std::string& name)
{
    return name.size() == 12 && name.compare(0, 4, "IMG_") == 0 && name.compare(8, 4, ".png") == 0 &&
           std::all_of(name.begin() + 4, name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

// Writes the picture under the next free number; the error says why not.
std::optional<Error> write(const ui::Image& image)
{
    const std::string png = image.encodePNG();
    if (png.empty()) {
        return albumError(-3304, "The picture could not be encoded");
    }
    const std::string folder = PhotoAlbum::folder();
    // After the first save the folder is already there, so EEXIST is the usual answer and no
    // error.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return albumError(-3310, "The album could not be opened");
    }
    const std::vector<std::string> saved = PhotoAlbum::savedPaths();
    int next = 1;
    if (!saved.empty()) {
        const std::string& last = saved.back();
        // The digits begin 8 characters before the end: "IMG_0041.png" gives "0041", so next is
        // 42. Counting goes on from the highest number and gaps are not filled: with 1 and 3
        // saved, the next is 4.
        next = std::stoi(last.substr(last.size() - 8, 4)) + 1;
    }
    if (next > kMaxPictures) {
        return albumError(-3305, "The album is full");
    }
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.png", next);
    if (!writeFileAtomically(folder + "/" + name, png.data(), png.size())) {
        return albumError(-3310, "The picture could not be written");
    }
    return std::nullopt;
}

} // namespace

std::string PhotoAlbum::folder()
{
    return DeviceDirectories::getLibraryDirectory() + "/PhotoAlbum";
}

void PhotoAlbum::saveImage(const ui::Image& image, Completion completion)
{
    std::optional<Error> error;
    if (!PhotoAlbum::accessAllowed()) {
        error = albumError(kAccessDeniedCode, "The user denied access to the photos");
    } else {
        error = write(image);
    }
    // The closure holds its own copy of the image, as the caller's may be gone when it runs. The
    // error pointer aims into the closure too, so it is valid only during the completion call.
    MainLoop::post([image, error = std::move(error), completion = std::move(completion)]() {
        if (completion) {
            completion(image, error ? &*error : nullptr);
        }
    });
}

std::vector<std::string> PhotoAlbum::savedPaths()
{
    std::vector<std::string> names;
    const std::string dir = folder();
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(d)) {
            if (isPictureName(entry->d_name)) {
                names.push_back(entry->d_name);
            }
        }
        ::closedir(d);
    }
    // readdir promises no order, and write takes the last entry as the highest number. A missing
    // folder simply gives an empty list.
    std::sort(names.begin(), names.end());
    for (std::string& name : names) {
        name = dir + "/" + name;
    }
    return names;
}

void PhotoAlbum::setAccessAllowed(bool allowed)
{
    const std::string path = accessFile();
    if (allowed) {
        std::remove(path.c_str());
    } else if (std::string why; !writeFileAtomically(path, kRefused, sizeof kRefused - 1, -1, &why)) {
        log("PhotoAlbum: the refusal could not be kept: %s", why.c_str());
    }
}

bool PhotoAlbum::accessAllowed()
{
    // Only a kept refusal refuses: a missing or unreadable answer is the
    // first one, which allowed the album.
    std::FILE* file = std::fopen(accessFile().c_str(), "rb");
    if (file == nullptr) {
        return true;
    }
    // Room for the 7 characters of the refusal and a closing zero. An empty or shorter file cannot
    // match, so it allows the album.
    char answer[sizeof kRefused] = {};
    const size_t read = std::fread(answer, 1, sizeof answer - 1, file);
    std::fclose(file);
    return std::string(answer, read) != kRefused;
}

uint64_t PhotoAlbum::beginPicking(PickHandlers handlers)
{
    // A picker already open is replaced without its handlers being called; its number stops
    // matching here.
    s_picker = ++s_lastPicker;
    s_pickHandlers = std::move(handlers);
    return s_picker;
}

void PhotoAlbum::endPicking(uint64_t picker)
{
    // An owner whose picker was replaced may still end it by its old number without closing the
    // newer one.
    if (picker != 0 && picker == s_picker) {
        s_picker = 0;
        s_pickHandlers = PickHandlers();
    }
}

bool PhotoAlbum::isPicking()
{
    return s_picker != 0;
}

bool PhotoAlbum::choose(const std::string& path, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (s_picker == 0) {
        return fail("no picker is open");
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return fail("no picture at " + path);
    }
    // Checked before the file is read, so an oversized one is never loaded.
    if (info.st_size > kMaxPickBytes) {
        return fail("the picture is larger than the album takes");
    }
    std::optional<ui::Image> image = ui::Image::read(path, error);
    if (!image || image->empty()) {
        return fail(error != nullptr && !error->empty() ? *error : "not a picture");
    }
    // Kept with the posted call, so a choice is dropped if its picker is ended, cancelled or
    // replaced before the loop gets to it.
    const uint64_t picker = s_picker;
    MainLoop::post([picker, picture = std::move(*image)]() {
        if (picker == s_picker && s_pickHandlers.picked) {
            // Called through a copy: the handler may end the picker or begin another, which
            // overwrites s_pickHandlers while it is running.
            auto picked = s_pickHandlers.picked;
            picked(picture);
        }
    });
    return true;
}

bool PhotoAlbum::cancelPicking()
{
    if (s_picker == 0) {
        return false;
    }
    // Taken out before the state is cleared. The picker counts as closed from here on, so a choice
    // still waiting on the loop is dropped and the cancelled handler finds no picker of its own
    // open.
    auto cancelled = std::move(s_pickHandlers.cancelled);
    s_picker = 0;
    s_pickHandlers = PickHandlers();
    MainLoop::post([cancelled]() {
        if (cancelled) {
            cancelled();
        }
    });
    return true;
}

} // namespace plat
