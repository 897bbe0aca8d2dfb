/*
 * Turns a sound file into PCM bytes, an OpenAL format and a sample rate, by one of two routes
 * picked from the file extension. The raw route copies samples through libsndfile as stored, so it
 * accepts just the layouts OpenAL can take unchanged; the other decodes in chunks to 16-bit
 * samples. Both empty the byte buffer first, keep it within the size limit below and leave it
 * empty on failure, so the format and rate count only after a true result. The lookup of relative
 * names is separate: the readers open the path they are given.
 */
#include "audio/CDAudioFileReaders.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>

#include "audio/AudioDecoder.h"
#include "platform/FileUtils.h"

namespace Resonance {

namespace {

// OpenAL takes a buffer's size as a signed 32-bit count.
constexpr size_t kMaxPcmBytes = static_cast<size_t>(INT_MAX) & ~static_cast<size_t>(3);

// A dot before the last slash belongs to a folder, so "music.d/theme" gives an empty string while
// "music.d/Theme.WAV" gives "wav".
std::string lowerExtension(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string extension = path.substr(dot + 1);
    // std::tolower is undefined for negative values other than EOF, and bytes above 127 can be
    // negative as plain char, hence the unsigned char parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// An explicit byte order in the format wins; without one the container type decides. The raw route
// depends on this because sf_read_raw does not swap bytes.
bool isLittleEndianContainer(int format)
{
    const int endian = format & SF_FORMAT_ENDMASK;
    if (endian == SF_ENDIAN_BIG) {
        return false;
    }
    if (endian == SF_ENDIAN_LITTLE) {
        return true;
    }
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
        return true;
    default:
        // The other containers store their samples big-endian (or as the
        // file says, which the reader cannot pass on unchanged).
        return false;
    }
}

// Relies on the four OpenAL constants being consecutive: 16-bit stereo is 0x1100 + 2 + 1 = 0x1103.
// The channel count must already be 1 or 2, since any other value would come out as mono.
int alFormatFor(int channels, bool sixteenBit)
{
    return AL_FORMAT_MONO8 + (channels == 2 ? 2 : 0) + (sixteenBit ? 1 : 0);
}

} // namespace

bool CDReadAudioFileData(const std::string& path, CDAudioData* data)
{
    std::string extension = lowerExtension(path);
    if (!extension.empty() && extension != "wav") {
        return CDReadConvertedFile(path, data);
    }
    return CDReadPcmFile(path, data);
}

bool CDReadPcmFile(const std::string& path, CDAudioData* data)
{
    data->bytes.clear();
    SF_INFO info;
    // sf_open also reads this structure: the format field has to be zero when opening a file that
    // describes itself.
    std::memset(&info, 0, sizeof(info));
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return false;
    }
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const bool sixteenBit = subtype == SF_FORMAT_PCM_16;
    bool accepted = (subtype == SF_FORMAT_PCM_U8 || sixteenBit) && isLittleEndianContainer(info.format) &&
                    info.channels >= 1 && info.channels <= 2 && info.samplerate >= 1 && info.frames > 0;
    if (accepted) {
        const size_t bytesPerFrame = static_cast<size_t>(info.channels) * (sixteenBit ? 2 : 1);
        // The header's frame count is bounded by what the file can hold.
        std::error_code error;
        const uintmax_t fileSize = std::filesystem::file_size(path, error);
        size_t want =
            static_cast<size_t>(std::min<uintmax_t>(static_cast<uintmax_t>(info.frames), kMaxPcmBytes)) * bytesPerFrame;
        if (!error) {
            // The file's size is an upper bound for its samples. If a header claims 1,000,000 mono
            // 16-bit frames in a file of 5,001 bytes, this asks for 5,001, and the rounding below
            // makes it 5,000. When the size is unknown, the header's count stands, under the same
            // cap.
            want = std::min<size_t>(want, static_cast<size_t>(std::min<uintmax_t>(fileSize, kMaxPcmBytes)));
        }
        want = std::min(want, kMaxPcmBytes) / bytesPerFrame * bytesPerFrame;
        data->bytes.assign(want, 0);
        sf_count_t got = want > 0 ? sf_read_raw(file, data->bytes.data(), static_cast<sf_count_t>(want)) : 0;
        // A short read can end inside a frame: 7 bytes of 4-byte frames keep 4. A read that yields
        // no whole frame counts as failure.
        size_t whole = got > 0 ? static_cast<size_t>(got) / bytesPerFrame * bytesPerFrame : 0;
        data->bytes.resize(whole);
        accepted = whole > 0;
        data->format = alFormatFor(info.channels, sixteenBit);
        data->frequency = info.samplerate;
    }
    sf_close(file);
    if (!accepted) {
        data->bytes.clear();
        data->bytes.shrink_to_fit();
    }
    return accepted;
}

bool CDReadConvertedFile(const std::string& path, CDAudioData* data)
{
    data->bytes.clear();
    fw::experimental::AudioDecoder decoder;
    if (!decoder.open(path.c_str())) {
        return false;
    }
    // Decoded in steps, so the memory follows what the file really holds and
    // not what its header claims.
    const size_t bytesPerFrame = decoder.getBytesPerFrame();
    const uint32_t chunkFrames = 16384;
    std::vector<char> chunk(static_cast<size_t>(chunkFrames) * bytesPerFrame);
    while (true) {
        uint32_t got = decoder.read(chunkFrames, chunk.data());
        if (got == 0) {
            break;
        }
        size_t bytes = static_cast<size_t>(got) * bytesPerFrame;
        // Tested before appending, so the buffer never passes the limit. A file that is too long
        // is refused here, whereas CDReadPcmFile cuts it to the limit.
        if (data->bytes.size() + bytes > kMaxPcmBytes) {
            data->bytes.clear();
            data->bytes.shrink_to_fit();
            return false;
        }
        data->bytes.insert(data->bytes.end(), chunk.data(), chunk.data() + bytes);
    }
    if (data->bytes.empty()) {
        return false;
    }
    data->format = decoder.getChannelCount() > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    data->frequency = static_cast<int>(decoder.getSampleRate());
    return true;
}

std::string CDUtilities::fullPathFromRelativePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    const std::string& root = fw::FileUtils::getInstance()->getDefaultResourceRootPath();
    if (root.empty() || path.empty()) {
        return path;
    }
    std::string candidate = root;
    if (candidate.back() != '/') {
        candidate += '/';
    }
    candidate += path;
    // With an error code the check does not throw; a missing file, a folder or a failed lookup all
    // lead to the unchanged input.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) {
        return candidate;
    }
    return path;
}

} // namespace Resonance
