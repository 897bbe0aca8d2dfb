// The host's accelerometer in place of the device's motion sensor. Readings
// come from tests (feed) or from a replay file and reach the handler on the
// main thread through the main queue; a replay is sampled at the update
// interval against the engine clock, as the sensor would be.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace fw::host {

// One sample in units of gravity; timestamp in seconds.
struct AccelerometerSample {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class AccelerometerSource {
public:
    // The sensor's own rate until a client sets another.
    static constexpr double kDefaultUpdateInterval = 0.01;
    // The fastest a replay is sampled, whatever interval is asked for.
    static constexpr double kMinimumReplayInterval = 0.001;
    // Samples one main-loop pass may hand over; an older backlog is skipped,
    // as a sensor drops readings nobody collected.
    static constexpr int kMaxSamplesPerPass = 64;
    static constexpr size_t kMaxReplayBytes = 16 * 1024 * 1024;

    struct Reading {
        double time = 0.0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    using Handler = std::function<void(const AccelerometerSample&)>;

    // Main thread. Destroy it only once nothing holds it any more (the
    // accelerometer dispatcher keeps it for its whole life).
    static AccelerometerSource* getInstance();
    static void destroyInstance();

    // Values that are not finite and positive are ignored.
    void setUpdateInterval(double seconds);
    double getUpdateInterval() const { return _updateInterval; }

    // Main thread. Samples delivered after stopUpdates (or a restart) are
    // dropped, even those already queued.
    void startUpdates(Handler handler);
    void stopUpdates();
    bool isActive() const { return _active.load(); }

    // One sensor reading, from any thread; the handler gets it on the main
    // thread's next pass when updates are still on then.
    void feed(const AccelerometerSample& sample);

    // Replay text: one reading a line, "time x y z" (seconds from the start,
    // then gravity units), blank lines and lines starting with '#' skipped.
    // Times are finite, not negative and never decrease. On failure answers
    // false with the reason and leaves out unchanged.
    static bool parseReplay(const char* text, size_t length, std::vector<Reading>& out, std::string& error);
    // Reads, parses and plays the file; false with the reason otherwise.
    bool loadReplay(const std::string& path, std::string* error);
    // Main thread: replaces any replay under way, starting its clock now.
    // Only samples that fall while updates are on are delivered.
    void playReplay(std::vector<Reading> readings);
    bool isReplaying() const { return !_replay.empty(); }

    AccelerometerSource(const AccelerometerSource&) = delete;
    AccelerometerSource& operator=(const AccelerometerSource&) = delete;

private:
    AccelerometerSource() = default;
    ~AccelerometerSource() = default;

    static void replayStep(unsigned generation);
    void deliver(const AccelerometerSample& sample);

    double _updateInterval = kDefaultUpdateInterval;
    std::atomic<bool> _active{false};
    // Stamp of the current start/stop; queued samples carry the one they were fed under.
    std::atomic<unsigned> _updatesGeneration{0};
    Handler _handler;

    std::vector<Reading> _replay;
    size_t _replayCursor = 0;
    double _replayStart = 0.0;
    // Sample k of the replay falls at base + k x step seconds from its start;
    // a change of interval starts a new base at the next sample.
    double _replayBase = 0.0;
    double _replayStep = 0.0;
    long long _replayIndex = 0;
    unsigned _replayGeneration = 0;
};

} // namespace fw::host
