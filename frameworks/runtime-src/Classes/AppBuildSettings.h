// Values given to the build rather than kept in the source tree (see
// cmake/BuildSettings.cmake). Never log or show the keys.
#pragma once

class AppBuildSettings {
public:
    // The 36-character login key (a GUID) handed to the scripts as the
    // configuration item LoginKey.
    static const char* loginKey();
    // The 18-character text the script key is derived from.
    static const char* scriptKeyLiteral();
    // The voice service's application id (10 decimal digits) and key (32
    // lower-case hexadecimal digits), used when a script gives only its open
    // id.
    static const char* voiceAppId();
    static const char* voiceAppKey();
    // The application's id at the crash-report service.
    static const char* crashReportAppId();
    // The studio's login host (a host name, no scheme or path), for the
    // server-list and release addresses handed to the scripts.
    static const char* loginHost();
    // The base address of the studio's HTTP API (https, no trailing slash).
    static const char* studioApiBase();
};
