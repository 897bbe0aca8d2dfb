// The debug runtime's file server: owns the folder files sent to the device
// are written to ("debugruntime/" under the writable folder) and the queues
// of received files and of answers. The transfer itself (listening,
// receiving, answering) is not part of this program: only the write folder
// is used, by the configuration reader.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FileSendMessages.pb.h"

class DebugFileStore {
public:
    // Created on first use.
    static DebugFileStore* getInstance();
    // Forgets the instance, so the next getInstance takes the writable
    // folder again (tests).
    static void destroyInstance();

    // The writable folder followed by "debugruntime/", with "/" for every
    // "\" and a "/" at the end.
    const std::string& getWriteFolder() const { return _writeFolder; }

private:
    DebugFileStore();

    std::string _writeFolder;
    // What a transfer would fill: each received file with its header, and
    // the answers waiting to go back.
    [[maybe_unused]] std::mutex _receivedMutex;
    [[maybe_unused]] std::vector<std::pair<std::string, runtime::FileSendProtos>> _received;
    [[maybe_unused]] std::mutex _answersMutex;
    [[maybe_unused]] std::vector<runtime::FileSendComplete> _answers;
    [[maybe_unused]] int _listenSocket = -1;
};

// Replaces each occurrence of `from` in `text` by `to`, left to right,
// going on after the inserted text; an empty `from` changes nothing.
void replaceEvery(std::string& text, const std::string& from, const std::string& to);
