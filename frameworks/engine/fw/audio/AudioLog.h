// The audio engine's diagnostic lines: a level letter, "/", the source, a
// blank, a fixed line number in parentheses, ": " and the text, for example
// "E/AudioCache (319): ...". Every line the engine can print is a constant
// here, so the texts and their numbers stay the same from build to build.
#pragma once

namespace fw {
namespace experimental {

// One printable line, built by position as level, source, number and format. audioLog joins them
// with "%c/%s (%d): %s", so kInitialized comes out as "I/AudioEngine-inl (314): OpenAL was
// initialized successfully!". A copy is cheap and stays valid, because the pointers in these
// constants refer to string literals.
struct AudioLogLine {
    char level;
    const char* source;
    // Plain data, not __LINE__: moving a constant or its caller leaves it unchanged. Where two
    // constants share source and text, it alone tells them apart.
    int line;
    // The compiler cannot match arguments against a format carried in a struct, so each caller
    // must pass the right number and types itself; a mismatch is undefined behaviour. A literal
    // percent sign has to be written as %%.
    const char* format; // printf-style
};

// Writes one line through the engine log (standard output unless redirected).
// The line comes by value: va_start may not name a reference parameter.
void audioLog(AudioLogLine line, ...);

namespace audiolog {

// The playback engine.
constexpr AudioLogLine kSourcesFailed{'E', "AudioEngine-inl", 242, "%s:generating sources failed! error = %x"};
constexpr AudioLogLine kInitialized{'I', "AudioEngine-inl", 314, "OpenAL was initialized successfully!"};
constexpr AudioLogLine kPlayCacheNotReady{'D', "AudioEngine-inl", 423,
                                          "AudioEngineImpl::_play2d, cache was destroyed or not ready!"};
// Takes a C string, the audio id and the error, in that order. The next three constants share this
// format, so only the number and the name passed in separate them. %x prints no 0x prefix:
// AL_INVALID_VALUE, 0xA003, appears as a003.
constexpr AudioLogLine kSetVolumeFailed{'E', "AudioEngine-inl", 442, "%s: audio id = %d, error = %x"};
constexpr AudioLogLine kSetLoopFailed{'E', "AudioEngine-inl", 463, "%s: audio id = %d, error = %x"};
constexpr AudioLogLine kPauseFailed{'E', "AudioEngine-inl", 480, "%s: audio id = %d, error = %x"};
constexpr AudioLogLine kResumeFailed{'E', "AudioEngine-inl", 494, "%s: audio id = %d, error = %x"};
constexpr AudioLogLine kGetTimeFailed{'E', "AudioEngine-inl", 545, "%s, audio id:%d,error code:%x"};
// Takes no error code, unlike its neighbours: just the name and the id.
constexpr AudioLogLine kSetTimePastDecoded{'E', "AudioEngine-inl", 570, "%s: audio id = %d"};
constexpr AudioLogLine kSetTimeFailed{'E', "AudioEngine-inl", 578, "%s: audio id = %d, error = %x"};

// The audio session handler.
constexpr AudioLogLine kBeganInactive{
    'D', "AudioEngine-inl", 112,
    "AVAudioSessionInterruptionTypeBegan, application != UIApplicationStateActive, alcMakeContextCurrent(nullptr)"};
// Announces a delayed detach: the context stays current until the application resigns, when
// kWillResign and then kWillResignDetach follow.
constexpr AudioLogLine kBeganActive{
    'D', "AudioEngine-inl", 117,
    "AVAudioSessionInterruptionTypeBegan, application == UIApplicationStateActive, pauseOnResignActive = true"};
constexpr AudioLogLine kEndedActive{'D', "AudioEngine-inl", 128,
                                    "AVAudioSessionInterruptionTypeEnded, application == UIApplicationStateActive, "
                                    "alcMakeContextCurrent(s_ALContext)"};
// Follows kEndedActive only if an engine loop exists and is paused.
constexpr AudioLogLine kEndedResumeDirector{
    'D', "AudioEngine-inl", 134, "AVAudioSessionInterruptionTypeEnded, director was paused, try to resume it."};
constexpr AudioLogLine kEndedInactive{
    'D', "AudioEngine-inl", 140,
    "AVAudioSessionInterruptionTypeEnded, application != UIApplicationStateActive, resumeOnBecomingActive = true"};
constexpr AudioLogLine kWillResign{'D', "AudioEngine-inl", 147, "UIApplicationWillResignActiveNotification"};
// Printed after kWillResign, and only when an interruption that began in the active state left its
// flag set.
constexpr AudioLogLine kWillResignDetach{'D', "AudioEngine-inl", 151,
                                         "UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)"};
constexpr AudioLogLine kDidBecomeActive{'D', "AudioEngine-inl", 157, "UIApplicationDidBecomeActiveNotification"};
// Written before the session category is set, so it does not prove that the context was attached.
// If kSessionFailed comes next, it was not.
constexpr AudioLogLine kDidBecomeActiveAttach{
    'D', "AudioEngine-inl", 161, "UIApplicationDidBecomeActiveNotification, alcMakeContextCurrent(s_ALContext)"};
constexpr AudioLogLine kSessionFailed{'E', "AudioEngine-inl", 165, "Fail to set audio session."};
constexpr AudioLogLine kStillInterrupted{'D', "AudioEngine-inl", 173,
                                         "Audio session is still interrupted, pause director!"};

// The cache.
constexpr AudioLogLine kCacheBufferNotReady{'W', "AudioCache", 168,
                                            "AudioCache (%p), id=%u, buffer isn't ready, state=%d"};
constexpr AudioLogLine kCacheSeekEnd{'E', "AudioCache", 228,
                                     "(!decoder.seek(totalFrames)) failed, message: AudioDecoder::seek(%u) error"};
constexpr AudioLogLine kCacheSeekStart{'E', "AudioCache", 260,
                                       "(!decoder.seek(0)) failed, message: AudioDecoder::seek(0) failed!"};
constexpr AudioLogLine kCacheBufferFailed{'E', "AudioCache", 273, "%s: attaching audio to buffer fail: %x"};
constexpr AudioLogLine kCacheNoQueueFrames{'E', "AudioCache", 319,
                                           "(_queBufferFrames == 0) failed, message: _queBufferFrames == 0"};
// Same text as kCacheLoadCallbackState: 375 or 409 shows which of the two was printed.
constexpr AudioLogLine kCachePlayCallbackState{'E', "AudioCache", 375, "Invalid state: %d"};
constexpr AudioLogLine kCacheLoadCallbackState{'E', "AudioCache", 409, "Invalid state: %d"};

// The decoder.
constexpr AudioLogLine kDecoderInvalidPath{'E', "AudioDecoder", 56,
                                           "(path == nullptr || strlen(path) == 0) failed, message: Invalid path!"};
// %ld reads a long, so a status of a narrower type must be cast; where long has 64 bits, an int
// would be the wrong size.
constexpr AudioLogLine kDecoderOpenFailed{'E', "AudioDecoder", 64,
                                          "(status != noErr) failed, message: ExtAudioFileOpenURL FAILED, Error = %ld"};
constexpr AudioLogLine kDecoderTooManyChannels{
    'E', "AudioDecoder", 72,
    "(fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported Format, channel count is greater than stereo!"};
// A sample rate no converter produces would only make the stream buffers
// absurdly large (0.1 s of frames each).
constexpr AudioLogLine kDecoderBadSampleRate{
    'E', "AudioDecoder", 76,
    "(sampleRate < 1 || sampleRate > 768000) failed, message: Unsupported Format, sample rate is %d!"};
// The path must be a C string, since a std::string cannot go through %s. audioLog keeps at most
// 1023 characters of the finished text, so a very long path loses its end.
constexpr AudioLogLine kDecoderNoFrames{
    'E', "AudioDecoder", 98, "(totalFrames <= 0) failed, message: Total frames is 0, it's an invalid audio file: %s"};
constexpr AudioLogLine kDecoderReadNotOpened{'E', "AudioDecoder", 135,
                                             "(!isOpened()) failed, message: decoder isn't openned"};
constexpr AudioLogLine kDecoderReadInvalidCount{
    'E', "AudioDecoder", 136,
    "(framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is INVALID_FRAME_INDEX"};
constexpr AudioLogLine kDecoderReadZero{'E', "AudioDecoder", 137,
                                        "(framesToRead == 0) failed, message: frameToRead is 0"};
constexpr AudioLogLine kDecoderReadNoBuffer{'E', "AudioDecoder", 138,
                                            "(pcmBuf == nullptr) failed, message: pcmBuf is nullptr"};
// Differs from kDecoderReadNotOpened only in its number, 178 against 135.
constexpr AudioLogLine kDecoderSeekNotOpened{'E', "AudioDecoder", 178,
                                             "(!isOpened()) failed, message: decoder isn't openned"};
constexpr AudioLogLine kDecoderSeekInvalid{
    'E', "AudioDecoder", 179,
    "(frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is INVALID_FRAME_INDEX"};

// The player.
constexpr AudioLogLine kPlayerNotReady{'E', "AudioPlayer", 157, "alBuffer isn't ready for play!"};
// play2d clears the AL error just before alGenBuffers, so the code shown belongs to that call.
constexpr AudioLogLine kPlayerGenBuffersFailed{'E', "AudioPlayer", 188, "%s:alGenBuffers error code:%x"};
// OpenAL keeps the first error until it is read, so the code may come from a call before
// alSourcePlay, such as queueing or attaching the buffer.
constexpr AudioLogLine kPlayerPlayFailed{'E', "AudioPlayer", 217, "%s:alSourcePlay error code:%x"};

} // namespace audiolog
} // namespace experimental
} // namespace fw
