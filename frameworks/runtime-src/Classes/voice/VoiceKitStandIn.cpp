/*
 * Plays the part of the voice engine by logging calls instead of handling sound. Each engine
 * operation goes through record, which stores its name and arguments as text and picks the result
 * to return. No operation raises a notification by itself: they are put in through
 * queueNotification, and Poll delivers them to the object given to SetNotify. GetVoiceEngine and
 * instance return the same object, so the log, results and queue are shared by the whole process
 * until reset clears them.
 */
#include "VoiceKitStandIn.h"

#include <utility>

namespace {

std::string text(const char* value)
{
    // A std::string cannot be made from a null pointer, so null and empty arguments look alike in
    // the log.
    return value ? value : "";
}

std::string number(long long value)
{
    // A bool widens to 1 or 0, so EnableLog(true) is recorded with "1".
    return std::to_string(value);
}

} // namespace

gcloud_voice::IGCloudVoiceEngine* gcloud_voice::GetVoiceEngine()
{
    return &VoiceKitStandIn::instance();
}

VoiceKitStandIn& VoiceKitStandIn::instance()
{
    // Never destroyed: the kit's engine lives as long as the process.
    static auto* kit = new VoiceKitStandIn();
    return *kit;
}

void VoiceKitStandIn::queueNotification(std::function<void(gcloud_voice::IGCloudVoiceNotify&)> notification)
{
    // Nothing is called here; the notification waits for the next Poll, which keeps to the
    // interface's rule that notify operations run inside Poll.
    _queued.push_back(std::move(notification));
}

void VoiceKitStandIn::reset()
{
    _calls.clear();
    _result = 0;
    _results.clear();
    _fileBytes = 0;
    _fileSeconds = 0.0f;
    _queued.clear();
    // The notify object is forgotten too, so it must be given again through SetNotify before Poll
    // can deliver anything.
    _notify = nullptr;
}

int VoiceKitStandIn::record(const char* name, std::vector<std::string> arguments)
{
    // Makes room before adding, so the log holds at most kMaxCalls entries and loses the oldest
    // first.
    if (_calls.size() == kMaxCalls) {
        _calls.pop_front();
    }
    _calls.push_back({name, std::move(arguments)});
    const auto own = _results.find(name);
    // A result stored for this name wins over the common one: with 5 stored for "Init" and a
    // common 0, Init returns 5 and OpenMic 0.
    return own != _results.end() ? own->second : _result;
}

int VoiceKitStandIn::TestMic()
{
    return record("TestMic", {});
}
int VoiceKitStandIn::CaptureMicrophoneData(bool enable)
{
    return record("CaptureMicrophoneData", {number(enable)});
}
int VoiceKitStandIn::ForbidMemberVoice(int member, bool forbid)
{
    return record("ForbidMemberVoice", {number(member), number(forbid)});
}
int VoiceKitStandIn::SetSpeakerVolume(int volume)
{
    return record("SetSpeakerVolume", {number(volume)});
}
int VoiceKitStandIn::GetMicLevel(bool fadeOut)
{
    // The level returned is the result set for this name, or else the common one, not a
    // measurement.
    return record("GetMicLevel", {number(fadeOut)});
}
int VoiceKitStandIn::GetSpeakerLevel()
{
    return record("GetSpeakerLevel", {});
}
void VoiceKitStandIn::EnableLog(bool enable)
{
    record("EnableLog", {number(enable)});
}

int VoiceKitStandIn::invoke(unsigned int command, unsigned int param1, unsigned int param2, unsigned int* output)
{
    // Set to zero whatever the result, so the caller does not read an unset value; the pointer
    // itself is not recorded.
    if (output != nullptr) {
        *output = 0;
    }
    return record("invoke", {number(command), number(param1), number(param2)});
}

int VoiceKitStandIn::GetFileParam(const char* filePath, unsigned int* bytes, float* seconds)
{
    // Either output may be null and is then skipped. They are filled even when the result returned
    // is a failure code.
    if (bytes != nullptr) {
        *bytes = _fileBytes;
    }
    if (seconds != nullptr) {
        *seconds = _fileSeconds;
    }
    return record("GetFileParam", {text(filePath)});
}

int VoiceKitStandIn::SetAppInfo(const char* appID, const char* appKey, const char* openID)
{
    return record("SetAppInfo", {text(appID), text(appKey), text(openID)});
}
int VoiceKitStandIn::SetServerInfo(const char* url)
{
    return record("SetServerInfo", {text(url)});
}
int VoiceKitStandIn::Init()
{
    return record("Init", {});
}

int VoiceKitStandIn::SetNotify(gcloud_voice::IGCloudVoiceNotify* notify)
{
    // Takes effect whatever result is returned. The object is not owned, so it must stay alive
    // until another one or null is set, or reset runs.
    _notify = notify;
    return record("SetNotify", {});
}

int VoiceKitStandIn::SetMode(int mode)
{
    return record("SetMode", {number(mode)});
}

int VoiceKitStandIn::Poll()
{
    // A notification may queue another; that one waits for the next Poll.
    auto queued = std::move(_queued);
    _queued.clear();
    for (auto& notification : queued) {
        // Tested for each notification, since one may itself change or remove the notify object.
        // With none set, the queued notifications are dropped rather than kept for later.
        if (_notify != nullptr) {
            notification(*_notify);
        }
    }
    // Recorded last, so calls made by the notifications come before this Poll in the log.
    return record("Poll", {});
}

int VoiceKitStandIn::Pause()
{
    return record("Pause", {});
}
int VoiceKitStandIn::Resume()
{
    return record("Resume", {});
}
int VoiceKitStandIn::JoinTeamRoom(const char* room, int msTimeout)
{
    // A success here does not bring OnJoinRoom; that has to be queued separately. The timeout is
    // only recorded, and nothing waits on it.
    return record("JoinTeamRoom", {text(room), number(msTimeout)});
}
int VoiceKitStandIn::JoinTeamRoomEx(const char* room, const char* extra, int value, int msTimeout)
{
    return record("JoinTeamRoomEx", {text(room), text(extra), number(value), number(msTimeout)});
}
int VoiceKitStandIn::JoinNationalRoom(const char* room, int role, int msTimeout)
{
    return record("JoinNationalRoom", {text(room), number(role), number(msTimeout)});
}
int VoiceKitStandIn::JoinNationalRoomEx(const char* room, int role, const char* extra, int value, int msTimeout)
{
    // The logged arguments keep the order of the parameters, so a check by position finds the role
    // second and the timeout last.
    return record("JoinNationalRoomEx", {text(room), number(role), text(extra), number(value), number(msTimeout)});
}
int VoiceKitStandIn::JoinFMRoom(const char* room, int msTimeout)
{
    return record("JoinFMRoom", {text(room), number(msTimeout)});
}
int VoiceKitStandIn::QuitRoom(const char* room, int msTimeout)
{
    return record("QuitRoom", {text(room), number(msTimeout)});
}
int VoiceKitStandIn::OpenMic()
{
    return record("OpenMic", {});
}
int VoiceKitStandIn::CloseMic()
{
    return record("CloseMic", {});
}
int VoiceKitStandIn::OpenSpeaker()
{
    return record("OpenSpeaker", {});
}
int VoiceKitStandIn::CloseSpeaker()
{
    return record("CloseSpeaker", {});
}
int VoiceKitStandIn::EnableSpeakerOn(bool on)
{
    return record("EnableSpeakerOn", {number(on)});
}
int VoiceKitStandIn::StartBlueTooth()
{
    return record("StartBlueTooth", {});
}
int VoiceKitStandIn::StopBlueTooth()
{
    return record("StopBlueTooth", {});
}
int VoiceKitStandIn::ApplyMessageKey(int msTimeout)
{
    return record("ApplyMessageKey", {number(msTimeout)});
}
int VoiceKitStandIn::ApplyMessageKeyEx(const char* extra, int value, int msTimeout)
{
    return record("ApplyMessageKeyEx", {text(extra), number(value), number(msTimeout)});
}
int VoiceKitStandIn::SetMaxMessageLength(int length)
{
    return record("SetMaxMessageLength", {number(length)});
}
int VoiceKitStandIn::StartRecording(const char* filePath)
{
    // No file is written; the size and length that GetFileParam reports come from _fileBytes and
    // _fileSeconds.
    return record("StartRecording", {text(filePath)});
}
int VoiceKitStandIn::StopRecording()
{
    return record("StopRecording", {});
}
int VoiceKitStandIn::UploadRecordedFile(const char* filePath, int msTimeout)
{
    return record("UploadRecordedFile", {text(filePath), number(msTimeout)});
}
int VoiceKitStandIn::DownloadRecordedFile(const char* fileID, const char* filePath, int msTimeout)
{
    // The file id comes before the path here, the reverse of OnDownloadFile.
    return record("DownloadRecordedFile", {text(fileID), text(filePath), number(msTimeout)});
}
int VoiceKitStandIn::PlayRecordedFile(const char* filePath)
{
    return record("PlayRecordedFile", {text(filePath)});
}
int VoiceKitStandIn::StopPlayFile()
{
    return record("StopPlayFile", {});
}
int VoiceKitStandIn::SpeechToText(const char* fileID, int msTimeout, int language)
{
    return record("SpeechToText", {text(fileID), number(msTimeout), number(language)});
}
int VoiceKitStandIn::SpeechToTextEx(const char* filePath, const char* extra, int value, int msTimeout, int language)
{
    // Takes a path where SpeechToText takes a file id. The two are logged under their own names,
    // so a result stored for one does not apply to the other.
    return record("SpeechToTextEx", {text(filePath), text(extra), number(value), number(msTimeout), number(language)});
}
