// Stands in for the voice kit, which is not part of this system: every
// operation records its name and arguments (the latest kMaxCalls) and returns
// the scripted code; notifications queued by tests are delivered by Poll, on
// the caller's thread, to the notify object last set. Nothing leaves the
// machine. The app key it is given stays in memory, never logged.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GCloudVoice.h"

class VoiceKitStandIn : public gcloud_voice::IGCloudVoiceEngine {
public:
    static constexpr size_t kMaxCalls = 200;

    struct Call {
        std::string name;
        std::vector<std::string> arguments; // as text: numbers in decimal, booleans as 1 or 0
    };

    static VoiceKitStandIn& instance();

    // The code every operation returns (0 at first), or one operation's own.
    void setResult(int code) { _result = code; }
    void setResult(const std::string& operation, int code) { _results[operation] = code; }
    void setFileParam(unsigned int bytes, float seconds)
    {
        _fileBytes = bytes;
        _fileSeconds = seconds;
    }
    // Delivered to the current notify object by the next Poll.
    void queueNotification(std::function<void(gcloud_voice::IGCloudVoiceNotify&)> notification);

    std::vector<Call> calls() const { return {_calls.begin(), _calls.end()}; }
    gcloud_voice::IGCloudVoiceNotify* notify() const { return _notify; }
    // Back to a fresh kit (tests): no calls, codes, notifications or notify.
    void reset();

    int TestMic() override;
    int CaptureMicrophoneData(bool enable) override;
    int ForbidMemberVoice(int member, bool forbid) override;
    int SetSpeakerVolume(int volume) override;
    int GetMicLevel(bool fadeOut) override;
    int GetSpeakerLevel() override;
    void EnableLog(bool enable) override;
    int invoke(unsigned int command, unsigned int param1, unsigned int param2, unsigned int* output) override;
    int GetFileParam(const char* filePath, unsigned int* bytes, float* seconds) override;

    int SetAppInfo(const char* appID, const char* appKey, const char* openID) override;
    int SetServerInfo(const char* url) override;
    int Init() override;
    int SetNotify(gcloud_voice::IGCloudVoiceNotify* notify) override;
    int SetMode(int mode) override;
    int Poll() override;
    int Pause() override;
    int Resume() override;
    int JoinTeamRoom(const char* room, int msTimeout) override;
    int JoinTeamRoomEx(const char* room, const char* text, int number, int msTimeout) override;
    int JoinNationalRoom(const char* room, int role, int msTimeout) override;
    int JoinNationalRoomEx(const char* room, int role, const char* text, int number, int msTimeout) override;
    int JoinFMRoom(const char* room, int msTimeout) override;
    int QuitRoom(const char* room, int msTimeout) override;
    int OpenMic() override;
    int CloseMic() override;
    int OpenSpeaker() override;
    int CloseSpeaker() override;
    int EnableSpeakerOn(bool on) override;
    int StartBlueTooth() override;
    int StopBlueTooth() override;
    int ApplyMessageKey(int msTimeout) override;
    int ApplyMessageKeyEx(const char* text, int number, int msTimeout) override;
    int SetMaxMessageLength(int length) override;
    int StartRecording(const char* filePath) override;
    int StopRecording() override;
    int UploadRecordedFile(const char* filePath, int msTimeout) override;
    int DownloadRecordedFile(const char* fileID, const char* filePath, int msTimeout) override;
    int PlayRecordedFile(const char* filePath) override;
    int StopPlayFile() override;
    int SpeechToText(const char* fileID, int msTimeout, int language) override;
    int SpeechToTextEx(const char* filePath, const char* text, int number, int msTimeout, int language) override;

private:
    VoiceKitStandIn() = default;
    int record(const char* name, std::vector<std::string> arguments);

    std::deque<Call> _calls;
    int _result = 0;
    std::map<std::string, int> _results;
    unsigned int _fileBytes = 0;
    float _fileSeconds = 0.0f;
    std::vector<std::function<void(gcloud_voice::IGCloudVoiceNotify&)>> _queued;
    gcloud_voice::IGCloudVoiceNotify* _notify = nullptr;
};
