// Sound files to 16-bit PCM: formats, frame-exact reads and seeks, and the
// files and calls the decoder refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/AudioDecoder.h"

namespace fw::test {
namespace {

using experimental::AudioDecoder;

// One row of the table at the end of the suite. The name serves as the file name and, with its
// dots replaced, as the test's name, so it must be unique.
struct FormatCase {
    const char* name;
    int format;
    int channels;
    int sampleRate;
    bool exact; // lossless: every sample comes back as written
};

class AudioDecoderFormats : public ::testing::TestWithParam<FormatCase> {
protected:
    ScratchFolder folder;
};

// Writes 10000 known frames, reads them in one call that asks for 100 too many, then seeks back
// and compares single frames with what sampleAt() gives for the same frame and channel.
TEST_P(AudioDecoderFormats, DeliversSixteenBitFramesAtTheFileRateAndSeeksExactly)
{
    const FormatCase& c = GetParam();
    SoundSpec spec;
    spec.format = c.format;
    spec.channels = c.channels;
    spec.sampleRate = c.sampleRate;
    spec.frames = 10000;
    std::string path = folder.path(c.name);
    ASSERT_TRUE(writeSound(path, spec));

    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str()));
    EXPECT_EQ(decoder.getChannelCount(), static_cast<uint32_t>(c.channels));
    EXPECT_EQ(decoder.getBytesPerFrame(), 2u * c.channels);
    EXPECT_EQ(decoder.getSampleRate(), static_cast<uint32_t>(c.sampleRate));
    EXPECT_EQ(decoder.getTotalFrames(), spec.frames);

    // Filled with 0x5555 beforehand, so that a zero in the last sample proves the decoder wrote it
    // and did not merely leave it alone.
    std::vector<short> pcm(static_cast<size_t>(spec.frames + 100) * c.channels, 0x5555);
    // The count returned covers real frames only: 10000 of the 10100 asked for, though the whole
    // buffer is filled.
    uint32_t got = decoder.readFixedFrames(spec.frames + 100, reinterpret_cast<char*>(pcm.data()));
    EXPECT_EQ(got, spec.frames);
    EXPECT_EQ(pcm.back(), 0) << "the frames past the end are zero-filled";
    short tail[20];
    // The read above left the position at the end of the file, so this one has nothing to deliver.
    // Unlike readFixedFrames, its result is checked only for the count.
    EXPECT_EQ(decoder.read(10, reinterpret_cast<char*>(tail)), 0u) << "a read at the end gives 0";

    // Vorbis is lossy and changes the sample values, so for that row only the counts, the rate and
    // the zero fill are checked.
    if (c.exact) {
        EXPECT_EQ(pcm[0], sampleAt(0, 0));
        // The last channel of the last real frame: index 9999 * 2 + 1 = 19999 in stereo, 9999 in
        // mono. An error of one frame or swapped channels would show here.
        EXPECT_EQ(pcm[static_cast<size_t>(9999) * c.channels + (c.channels - 1)], sampleAt(9999, c.channels - 1));
        // The decoder stands at the end, so this seek goes backwards into the middle of the file.
        // Reading a single frame then shows whether it landed on 4321 itself and not on a nearby
        // block boundary.
        ASSERT_TRUE(decoder.seek(4321));
        short frame[2] = {0, 0};
        ASSERT_EQ(decoder.read(1, reinterpret_cast<char*>(frame)), 1u);
        EXPECT_EQ(frame[0], sampleAt(4321, 0));
        if (c.channels == 2) {
            EXPECT_EQ(frame[1], sampleAt(4321, 1));
        }
    }
    decoder.close();
    EXPECT_FALSE(decoder.isOpened());
    // Closing must also clear the length, so that a closed decoder does not report the previous
    // file's frames.
    EXPECT_EQ(decoder.getTotalFrames(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDecoderFormats,
                         ::testing::Values(FormatCase{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, true},
                                           FormatCase{"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, true},
                                           FormatCase{"stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 48000, true},
                                           FormatCase{"mono.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1, 32000, true},
                                           FormatCase{"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, true},
                                           FormatCase{"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, false}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "mono.wav" becomes "mono_wav".
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == '.') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// The expected values fit a scale of 32767 on both sides: 0.5 gives 16383.5 and rounds to 16384,
// and -1.0 gives -32767, not -32768. The inputs 1.5 and -3.0 are held at full scale and must not
// wrap round to the other sign.
TEST(AudioDecoder, ScalesFloatSamplesIntoSixteenBitsAndClipsOvershoots)
{
    ScratchFolder folder;
    std::string path = folder.path("float.wav");
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const float written[] = {0.5f, -1.0f, 1.5f, -3.0f, 0.0f};
    sf_writef_float(file, written, 5);
    // Closing completes the file's header and data before the decoder opens it.
    sf_close(file);

    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str()));
    short pcm[5];
    ASSERT_EQ(decoder.read(5, reinterpret_cast<char*>(pcm)), 5u);
    EXPECT_EQ(pcm[0], 16384); // 0.5 of full scale, rounded
    EXPECT_EQ(pcm[1], -32767);
    EXPECT_EQ(pcm[2], 32767);
    EXPECT_EQ(pcm[3], -32767);
    EXPECT_EQ(pcm[4], 0);
}

// Each refused file must leave the decoder closed and log exactly one line. The whole text is
// compared, including the number in parentheses, so an edit to the decoder that changes that
// number must be matched here.
TEST(AudioDecoder, RefusesFilesItCannotPlayWithItsLogLine)
{
    ScratchFolder folder;
    // Each spec departs from the defaults in one field only, so that just one of the decoder's
    // checks can be the cause of the refusal.
    SoundSpec threeChannels;
    threeChannels.channels = 3;
    ASSERT_TRUE(writeSound(folder.path("three.wav"), threeChannels));
    SoundSpec empty;
    empty.frames = 0;
    ASSERT_TRUE(writeSound(folder.path("empty.wav"), empty));
    SoundSpec tooFast;
    tooFast.sampleRate = 1000000;
    ASSERT_TRUE(writeSound(folder.path("fast.wav"), tooFast));
    std::ofstream(folder.path("text.wav")) << "not a sound file at all";

    // The missing file and the text file fail at the same check and differ only in the error
    // number, 2 against 1.
    struct Case {
        std::string path;
        std::string line;
    } cases[] = {
        {"", "E/AudioDecoder (56): (path == nullptr || strlen(path) == 0) failed, message: Invalid path!"},
        {folder.path("missing.wav"), "E/AudioDecoder (64): (status != noErr) failed, message: "
                                     "ExtAudioFileOpenURL FAILED, Error = 2"},
        {folder.path("text.wav"), "E/AudioDecoder (64): (status != noErr) failed, message: "
                                  "ExtAudioFileOpenURL FAILED, Error = 1"},
        {folder.path("three.wav"), "E/AudioDecoder (72): (fileFormat.mChannelsPerFrame > 2) failed, message: "
                                   "Unsupported Format, channel count is greater than stereo!"},
        {folder.path("empty.wav"), "E/AudioDecoder (98): (totalFrames <= 0) failed, message: Total frames is 0, "
                                   "it's an invalid audio file: " +
                                       folder.path("empty.wav")},
        {folder.path("fast.wav"), "E/AudioDecoder (76): (sampleRate < 1 || sampleRate > 768000) failed, message: "
                                  "Unsupported Format, sample rate is 1000000!"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case: comparing the whole list also proves that no second line
        // was logged.
        AudioLogCapture log;
        AudioDecoder decoder;
        EXPECT_FALSE(decoder.open(c.path.c_str())) << c.path;
        EXPECT_FALSE(decoder.isOpened());
        EXPECT_EQ(log.all(), std::vector<std::string>{c.line}) << c.path;
    }
    // The null path stands outside the table because c_str() never returns null. It must give the
    // same line as the empty path.
    AudioLogCapture log;
    AudioDecoder decoder;
    EXPECT_FALSE(decoder.open(nullptr));
    EXPECT_TRUE(log.has("E/AudioDecoder (56): (path == nullptr || strlen(path) == 0) failed, message: Invalid path!"));
}

// One decoder is never opened and the other stays open through all the cases, so each refusal
// comes from the argument or the closed state, not from a bad file.
TEST(AudioDecoder, RefusesReadsAndSeeksItCannotServe)
{
    ScratchFolder folder;
    ASSERT_TRUE(writeSound(folder.path("a.wav"), SoundSpec()));
    AudioDecoder closed;
    AudioDecoder open;
    ASSERT_TRUE(open.open(folder.path("a.wav").c_str()));
    char buffer[64];

    // Reads refuse by returning 0 and seeks by returning false; the lambdas turn both into true
    // for "refused", so one loop can check them all.
    struct Case {
        const char* what;
        std::function<bool()> call; // true when the call was refused
        std::string line;
    } cases[] = {
        {"read while closed", [&] { return closed.read(4, buffer) == 0; },
         "E/AudioDecoder (135): (!isOpened()) failed, message: decoder isn't openned"},
        {"read of no frames", [&] { return open.read(0, buffer) == 0; },
         "E/AudioDecoder (137): (framesToRead == 0) failed, message: frameToRead is 0"},
        {"read of the invalid count", [&] { return open.read(AudioDecoder::INVALID_FRAME_INDEX, buffer) == 0; },
         "E/AudioDecoder (136): (framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is "
         "INVALID_FRAME_INDEX"},
        {"read into nothing", [&] { return open.read(4, nullptr) == 0; },
         "E/AudioDecoder (138): (pcmBuf == nullptr) failed, message: pcmBuf is nullptr"},
        {"seek while closed", [&] { return !closed.seek(0); },
         "E/AudioDecoder (178): (!isOpened()) failed, message: decoder isn't openned"},
        {"seek to the invalid frame", [&] { return !open.seek(AudioDecoder::INVALID_FRAME_INDEX); },
         "E/AudioDecoder (179): (frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is "
         "INVALID_FRAME_INDEX"},
    };
    for (const Case& c : cases) {
        AudioLogCapture log;
        EXPECT_TRUE(c.call()) << c.what;
        // A read at the end of a file also gives 0, so the log line is what tells a refusal from
        // an ordinary end.
        EXPECT_EQ(log.all(), std::vector<std::string>{c.line}) << c.what;
    }
}

} // namespace
} // namespace fw::test
