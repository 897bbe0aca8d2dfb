// Sound files into PCM for the sound engine's buffers, and the lookup of a
// relative sound file name in the application's resource folder.
#pragma once

#include <string>
#include <vector>

namespace Resonance {

// PCM ready for an OpenAL buffer: the bytes, the OpenAL format
// (AL_FORMAT_MONO8 0x1100 ... AL_FORMAT_STEREO16 0x1103) and the rate.
struct CDAudioData {
    std::vector<unsigned char> bytes;
    int format = 0;
    int frequency = 0;
};

// A "wav" file (any letter case) or one without an extension is read as
// stored by CDReadPcmFile; any other is decoded by CDReadConvertedFile. False,
// with the data emptied, when the file cannot be read.
bool CDReadAudioFileData(const std::string& path, CDAudioData* data);
// Little-endian linear PCM of 8 (unsigned) or 16 bits, mono or stereo, as
// stored in the file; anything else is refused.
bool CDReadPcmFile(const std::string& path, CDAudioData* data);
// Anything the decoder reads, mono or stereo, as 16-bit native-endian PCM.
bool CDReadConvertedFile(const std::string& path, CDAudioData* data);

class CDUtilities {
public:
    // An absolute path as it is; else the file of that relative name in the
    // resource folder when it is there; else the input unchanged.
    static std::string fullPathFromRelativePath(const std::string& path);
};

} // namespace Resonance
