// Turns the voice kit's notifications into calls of the Lua handlers that the
// scripts registered for its engine (handler types 68 to 77), on the main Lua
// stack. A notification with no handler calls nothing.
#pragma once

#include "GCloudVoice.h"

class LUA_GcloudVoiceNotify : public gcloud_voice::IGCloudVoiceNotify {
public:
    explicit LUA_GcloudVoiceNotify(gcloud_voice::IGCloudVoiceEngine* engine) : _engine(engine) {}

    void OnJoinRoom(int code, const char* roomName, int memberID) override;
    void OnStatusUpdate(int status, const char* roomName, int memberID) override;
    void OnQuitRoom(int code, const char* roomName) override;
    void OnMemberVoice(const unsigned int* members, int count) override;
    void OnUploadFile(int code, const char* filePath, const char* fileID) override;
    void OnDownloadFile(int code, const char* filePath, const char* fileID) override;
    void OnPlayRecordedFile(int code, const char* filePath) override;
    void OnApplyMessageKey(int code) override;
    void OnSpeechToText(int code, const char* fileID, const char* result) override;
    void OnRecording(const char* data, unsigned int dataLength) override;

private:
    gcloud_voice::IGCloudVoiceEngine* _engine;
};
