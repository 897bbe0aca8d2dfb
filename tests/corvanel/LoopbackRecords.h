// The publisher's standing answers: plausible records for every endpoint
// the SDK calls, for the publisher a person runs (loopback-publisher) and
// for the sample runs that go through the SDK. A server code holding
// "closed" is closed; every device signs in to an account of its own. The
// studio's API ("/API/..." on the same server: sign-in check, order ids,
// player information) answers too, for a game whose studio address points
// here (ykConf.plist's "StudioAPIBase", or farrowind --studio-api).
#pragma once

#include <string>

#include "FakePublisher.h"

namespace cvtest {

// Answers every endpoint while nothing is scripted for it.
void serveLoopbackRecords(FakePublisher& publisher);
// Puts the game's language table ("CorvanelResources.bundle/
// LanguageKit.strings" of the game folder) beside the host override file,
// where the SDK then reads its texts. False (after a line on standard
// error) when it cannot.
bool copyLanguageTable(const std::string& gameFolder);

} // namespace cvtest
