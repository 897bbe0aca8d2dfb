// The voice kit's engine interface as the game calls it: one engine for the
// process, operations that return a result code, and a notify object whose
// operations the engine calls from inside Poll, on Poll's thread.
#pragma once

namespace gcloud_voice {

// Result codes the game tells apart; every other value is a failure the kit
// names.
enum GCloudVoiceErrno : int {
    GCLOUD_VOICE_SUCC = 0,
    GCLOUD_VOICE_PARAM_NULL = 4097,
    GCLOUD_VOICE_NEED_INIT = 4105,
};

class IGCloudVoiceNotify {
public:
    virtual ~IGCloudVoiceNotify() = default;
    virtual void OnJoinRoom(int code, const char* roomName, int memberID) = 0;
    virtual void OnStatusUpdate(int status, const char* roomName, int memberID) = 0;
    virtual void OnQuitRoom(int code, const char* roomName) = 0;
    // count pairs of (member id, state).
    virtual void OnMemberVoice(const unsigned int* members, int count) = 0;
    virtual void OnUploadFile(int code, const char* filePath, const char* fileID) = 0;
    virtual void OnDownloadFile(int code, const char* filePath, const char* fileID) = 0;
    virtual void OnPlayRecordedFile(int code, const char* filePath) = 0;
    virtual void OnApplyMessageKey(int code) = 0;
    virtual void OnSpeechToText(int code, const char* fileID, const char* result) = 0;
    virtual void OnRecording(const char* data, unsigned int dataLength) = 0;
};

class IGCloudVoiceEngineExtension {
public:
    virtual ~IGCloudVoiceEngineExtension() = default;
    virtual int TestMic() = 0;
    virtual int CaptureMicrophoneData(bool enable) = 0;
    virtual int ForbidMemberVoice(int member, bool forbid) = 0;
    virtual int SetSpeakerVolume(int volume) = 0;
    virtual int GetMicLevel(bool fadeOut = true) = 0;
    virtual int GetSpeakerLevel() = 0;
    virtual void EnableLog(bool enable) = 0;
    virtual int invoke(unsigned int command, unsigned int param1, unsigned int param2, unsigned int* output) = 0;
    // Fills the recorded file's size in bytes and length in seconds.
    virtual int GetFileParam(const char* filePath, unsigned int* bytes, float* seconds) = 0;
};

class IGCloudVoiceEngine : public IGCloudVoiceEngineExtension {
public:
    virtual int SetAppInfo(const char* appID, const char* appKey, const char* openID) = 0;
    virtual int SetServerInfo(const char* url) = 0;
    virtual int Init() = 0;
    // The engine keeps the object and calls it from Poll; it does not own it.
    virtual int SetNotify(IGCloudVoiceNotify* notify) = 0;
    virtual int SetMode(int mode) = 0;
    virtual int Poll() = 0;
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    virtual int JoinTeamRoom(const char* room, int msTimeout = 10000) = 0;
    virtual int JoinTeamRoomEx(const char* room, const char* text, int number, int msTimeout = 10000) = 0;
    virtual int JoinNationalRoom(const char* room, int role, int msTimeout = 10000) = 0;
    virtual int JoinNationalRoomEx(const char* room, int role, const char* text, int number, int msTimeout = 10000) = 0;
    virtual int JoinFMRoom(const char* room, int msTimeout = 10000) = 0;
    virtual int QuitRoom(const char* room, int msTimeout = 10000) = 0;
    virtual int OpenMic() = 0;
    virtual int CloseMic() = 0;
    virtual int OpenSpeaker() = 0;
    virtual int CloseSpeaker() = 0;
    virtual int EnableSpeakerOn(bool on) = 0;
    virtual int StartBlueTooth() = 0;
    virtual int StopBlueTooth() = 0;
    virtual int ApplyMessageKey(int msTimeout = 10000) = 0;
    virtual int ApplyMessageKeyEx(const char* text, int number, int msTimeout = 10000) = 0;
    virtual int SetMaxMessageLength(int length) = 0;
    virtual int StartRecording(const char* filePath) = 0;
    virtual int StopRecording() = 0;
    virtual int UploadRecordedFile(const char* filePath, int msTimeout = 60000) = 0;
    virtual int DownloadRecordedFile(const char* fileID, const char* filePath, int msTimeout = 60000) = 0;
    virtual int PlayRecordedFile(const char* filePath) = 0;
    virtual int StopPlayFile() = 0;
    virtual int SpeechToText(const char* fileID, int msTimeout = 60000, int language = 0) = 0;
    virtual int SpeechToTextEx(const char* filePath, const char* text, int number, int msTimeout = 60000,
                               int language = 0) = 0;
};

// The kit's single engine.
IGCloudVoiceEngine* GetVoiceEngine();

} // namespace gcloud_voice
