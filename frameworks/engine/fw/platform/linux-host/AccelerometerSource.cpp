/*
 * Turns motion readings into handler calls on the main thread, from live samples and from a timed
 * recording. A live sample is stamped with the number of the current run and posted to the main
 * queue, where it is delivered only if that number still stands. A recording is parsed as a whole,
 * then played by a step that posts itself again until the last reading's time has passed. Both
 * paths draw their numbers from one counter and look the instance up afresh when queued work runs,
 * so work left from an earlier run, replay or instance does nothing.
 */
#include "platform/linux-host/AccelerometerSource.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "base/fwClock.h"
#include "plat/MainQueue.h"

namespace fw::host {

namespace {
AccelerometerSource* s_instance = nullptr;
// Never reused, so work queued for an earlier instance or run cannot match a later one.
std::atomic<unsigned> s_generation{0};

double nowSeconds()
{
    return std::chrono::duration<double>(getEngineClock()->now().time_since_epoch()).count();
}

// Parses one number token from s; false when it is not a whole finite number.
bool parseNumber(const char*& s, double& out)
{
    // strtod would skip a line feed or other white space too; only blanks and tabs separate fields
    // here.
    while (*s == ' ' || *s == '\t') {
        ++s;
    }
    if (*s == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(s, &end);
    // The token must end at a blank or at the end of the line, so "1.5g" fails instead of reading
    // as 1.5. ERANGE refuses "1e999", and isfinite refuses "nan" and "inf", which strtod accepts.
    if (end == s || errno == ERANGE || !std::isfinite(value) || (*end != '\0' && *end != ' ' && *end != '\t')) {
        return false;
    }
    s = end;
    out = value;
    return true;
}
} // namespace

AccelerometerSource* AccelerometerSource::getInstance()
{
    // Null when the allocation fails, and the next call then tries again.
    if (!s_instance) {
        s_instance = new (std::nothrow) AccelerometerSource();
    }
    return s_instance;
}

void AccelerometerSource::destroyInstance()
{
    AccelerometerSource* source = s_instance;
    // Cleared before the delete, so nothing that runs during destruction can find the dying
    // object.
    s_instance = nullptr;
    delete source;
}

void AccelerometerSource::setUpdateInterval(double seconds)
{
    if (std::isfinite(seconds) && seconds > 0.0) {
        // A replay under way takes the new interval up at its next step.
        _updateInterval = seconds;
    }
}

void AccelerometerSource::startUpdates(Handler handler)
{
    _handler = std::move(handler);
    _updatesGeneration = ++s_generation;
    // Set last: a feed on another thread that sees this start's flag then also reads its new
    // number.
    _active = true;
}

void AccelerometerSource::stopUpdates()
{
    _active = false;
    // A feed that passed the flag check just before may still pick up this new number; deliver's
    // own check of the flag drops that sample.
    _updatesGeneration = ++s_generation;
    _handler = nullptr;
}

void AccelerometerSource::feed(const AccelerometerSample& sample)
{
    if (!_active.load()) {
        return;
    }
    const unsigned generation = _updatesGeneration.load();
    // The closure carries the sample and the number but no pointer, since the source may be gone
    // when it runs.
    plat::MainQueue::post([sample, generation]() {
        AccelerometerSource* source = s_instance;
        if (source && source->_updatesGeneration.load() == generation) {
            source->deliver(sample);
        }
    });
}

void AccelerometerSource::deliver(const AccelerometerSample& sample)
{
    if (!_active.load() || !_handler) {
        return;
    }
    // A copy: the handler may stop the updates or destroy the source.
    Handler handler = _handler;
    handler(sample);
}

bool AccelerometerSource::parseReplay(const char* text, size_t length, std::vector<Reading>& out, std::string& error)
{
    if (!text && length > 0) {
        error = "accelerometer replay: no text";
        return false;
    }
    std::vector<Reading> readings;
    size_t pos = 0;
    int lineNumber = 0;
    std::string line;
    while (pos < length) {
        const size_t end = std::find(text + pos, text + length, '\n') - text;
        line.assign(text + pos, end - pos);
        // Without a final line feed, end equals length and pos becomes length + 1, which still
        // ends the loop.
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The fields are read through c_str(), so a NUL would hide the rest of the line from the
        // checks below.
        if (line.find('\0') != std::string::npos) {
            error = "accelerometer replay line " + std::to_string(lineNumber) + ": NUL byte";
            return false;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        Reading r;
        const char* s = line.c_str();
        double* fields[] = {&r.time, &r.x, &r.y, &r.z};
        for (double* field : fields) {
            if (!parseNumber(s, *field)) {
                error = "accelerometer replay line " + std::to_string(lineNumber) +
                        ": expected four finite numbers \"time x y z\"";
                return false;
            }
        }
        while (*s == ' ' || *s == '\t') {
            ++s;
        }
        if (*s != '\0') {
            error = "accelerometer replay line " + std::to_string(lineNumber) + ": unexpected text after z";
            return false;
        }
        // Equal times are allowed; of such readings the replay uses the last.
        if (r.time < 0.0 || (!readings.empty() && r.time < readings.back().time)) {
            error = "accelerometer replay line " + std::to_string(lineNumber) +
                    ": times must start at 0 or later and never decrease";
            return false;
        }
        readings.push_back(r);
    }
    if (readings.empty()) {
        error = "accelerometer replay: no readings";
        return false;
    }
    // Assigned only after the whole text has passed, so a failure leaves the caller's list as it
    // was.
    out = std::move(readings);
    return true;
}

bool AccelerometerSource::loadReplay(const std::string& path, std::string* error)
{
    std::string ignored;
    std::string& why = error ? *error : ignored;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = "accelerometer replay: cannot open " + path;
        return false;
    }
    std::string text;
    char buffer[8192];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        // Tested before appending, so the text in memory never exceeds the limit.
        if (text.size() + n > kMaxReplayBytes) {
            tooLarge = true;
            break;
        }
        text.append(buffer, n);
    }
    // Must be asked before fclose, after which the stream may not be used.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge) {
        why = "accelerometer replay: " + path + " is larger than " + std::to_string(kMaxReplayBytes) + " bytes";
        return false;
    }
    if (readFailed) {
        why = "accelerometer replay: cannot read " + path;
        return false;
    }
    std::vector<Reading> readings;
    if (!parseReplay(text.data(), text.size(), readings, why)) {
        return false;
    }
    playReplay(std::move(readings));
    return true;
}

void AccelerometerSource::playReplay(std::vector<Reading> readings)
{
    _replay = std::move(readings);
    _replayCursor = 0;
    _replayStart = nowSeconds();
    _replayBase = 0.0;
    _replayStep = std::max(_updateInterval, kMinimumReplayInterval);
    _replayIndex = 0;
    // Makes a step still queued for the previous replay return at once. An empty list therefore
    // simply ends the replay, as no new step is posted.
    _replayGeneration = ++s_generation;
    if (!_replay.empty()) {
        const unsigned generation = _replayGeneration;
        plat::MainQueue::post([generation]() { replayStep(generation); });
    }
}

void AccelerometerSource::replayStep(unsigned generation)
{
    AccelerometerSource* source = s_instance;
    if (!source || source->_replayGeneration != generation || source->_replay.empty()) {
        return;
    }
    // Sample times are computed, not accumulated, so they land exactly on
    // the readings' times; the slack absorbs the last bit of rounding.
    constexpr double kSlack = 1e-9;
    const double step = std::max(source->_updateInterval, kMinimumReplayInterval);
    if (step != source->_replayStep) {
        // Moves the base to the time the next sample already had. With step 0.01 and index 50, a
        // change to 0.02 gives base 0.5 and index 0, so the samples go on at 0.5, 0.52 and so on.
        source->_replayBase += static_cast<double>(source->_replayIndex) * source->_replayStep;
        source->_replayIndex = 0;
        source->_replayStep = step;
    }
    const double elapsed = nowSeconds() - source->_replayStart;
    const double lastTime = source->_replay.back().time;
    // The number of the newest sample due: 0.035 seconds at step 0.01 gives 3, so samples 0 to 3
    // are due. 0.3 / 0.1 comes out just below 3, and the slack lifts it over. The cap keeps the
    // cast to long long in range.
    const double dueSamples = std::min(std::floor((elapsed - source->_replayBase) / step + kSlack), 1e15);
    const long long lastDue = dueSamples < 0.0 ? -1 : static_cast<long long>(dueSamples);
    // A long stall (or a clock jump) leaves only the newest samples to hand over.
    if (lastDue - source->_replayIndex + 1 > kMaxSamplesPerPass) {
        // With index 10 and lastDue 99, 90 samples wait; the index jumps to 36, leaving 36 to 99,
        // which is 64.
        source->_replayIndex = lastDue - kMaxSamplesPerPass + 1;
    }
    auto timeOf = [source](long long k) { return source->_replayBase + static_cast<double>(k) * source->_replayStep; };
    while (source->_replayIndex <= lastDue && timeOf(source->_replayIndex) <= lastTime + kSlack) {
        const double t = timeOf(source->_replayIndex++);
        const std::vector<Reading>& replay = source->_replay;
        // Moves to the newest reading not later than t: with readings at 0, 0.004, 0.008 and 0.02,
        // the sample at 0.01 takes the one at 0.008. The cursor need not go back, because t only
        // grows within a replay.
        while (source->_replayCursor + 1 < replay.size() && replay[source->_replayCursor + 1].time <= t + kSlack) {
            ++source->_replayCursor;
        }
        const Reading& r = replay[source->_replayCursor];
        if (r.time > t + kSlack) {
            continue; // before the first reading
        }
        // The timestamp is the sample's time in the replay, not the reading's own. While updates
        // are off the sample is dropped, but the replay's time still moves on.
        source->deliver(AccelerometerSample{r.x, r.y, r.z, t});
        // The handler may have replaced the replay or destroyed the source.
        if (s_instance != source || source->_replayGeneration != generation) {
            return;
        }
    }
    if (timeOf(source->_replayIndex) > lastTime + kSlack) {
        // An empty list is what isReplaying reads as finished.
        source->_replay.clear();
        return;
    }
    plat::MainQueue::post([generation]() { replayStep(generation); });
}

} // namespace fw::host
