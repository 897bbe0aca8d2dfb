// Keyboard input and settings in any order, as the platform and scripts hand
// them to a text field with the cursor on: each step is one byte choosing
// the call, then its argument bytes. Typed text is any bytes, UTF-8 or not.
// After every step the field's counts must agree with its text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../fonts/FuzzSetting.h"
#include "2d/text/TextFieldTTF.h"
#include "FuzzSeeds.h"
#include "base/IMEDispatcher.h"

namespace {

size_t characters(const std::string& text)
{
    size_t count = 0;
    for (char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    return {
        // attach, type "ab", left, type two bytes, backspace, home, delete, end
        bytes(std::string("\x05\x00\x02"
                          "ab\x02\x1A\x00\x02\xC3\xA9\x01\x02\x15\x02\x17\x02\x18",
                          19)),
        // password on, type, mask "*", set the text, blink, a line feed
        bytes(std::string("\x05\x03\x00\x03xyz\x06*\x07\x04"
                          "abcd\x08\x30\x00\x01\n",
                          19)),
    };
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048) {
        return 0;
    }
    fw::test::FontFuzzSetting::get();
    fw::TextFieldTTF* field = fw::TextFieldTTF::create("Name", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
    if (!field) {
        return 0;
    }
    field->setCursorEnabled(true);
    auto* ime = fw::IMEDispatcher::sharedDispatcher();
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    auto text = [&]() {
        const size_t wanted = next();
        const size_t length = std::min(wanted, size - i);
        std::string s(reinterpret_cast<const char*>(data) + i, length);
        i += length;
        return s;
    };
    while (i < size) {
        switch (next() % 9) {
        case 0: {
            const std::string typed = text();
            ime->dispatchInsertText(typed.data(), typed.size());
            break;
        }
        case 1:
            ime->dispatchDeleteBackward();
            break;
        case 2:
            field->handleControlKey(static_cast<fw::EventKeyboard::KeyCode>(next() % 96));
            break;
        case 3:
            field->setPasswordEnabled(next() % 2 == 0);
            break;
        case 4:
            field->setString(text());
            break;
        case 5:
            if (field->isAttachedWithIME()) {
                field->detachWithIME();
            } else {
                field->attachWithIME();
            }
            break;
        case 6:
            field->setPasswordStyleText(text());
            break;
        case 7:
            field->setCursorPosition(next());
            field->setCursorChar(static_cast<char>(next()));
            break;
        default:
            field->update(static_cast<float>(next()) / 64.0f);
            field->getContentSize();
            break;
        }
        if (field->getCharCount() != characters(field->getString()) ||
            field->getCursorPosition() > field->getCharCount()) {
            std::abort();
        }
    }
    field->detachWithIME();
    field->getContentSize();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
