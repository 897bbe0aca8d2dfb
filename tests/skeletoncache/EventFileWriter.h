// Writes the studio's event files for tests: strings are added to the table
// as they are named, keys reference event definitions by position.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sinew::test {

// Collects strings, definitions and animations, and lays them out as one big-endian file when
// bytes is called: the position of the string table, the definitions, the animations with their
// keys, then the table itself. Names are stored as indices into that table, and keys refer to
// definitions by the order in which they were added. Nothing is checked, so tests can write bad
// references too; bytes changes no state and can be called again.
class EventFileWriter {
public:
    // A reference with the top bit set means no string.
    static constexpr uint16_t kNone = 0x8000;

    struct Key {
        int32_t definition;
        float fraction;
        int32_t intValue = 0;
        float floatValue = 0;
        uint16_t string = kNone;
    };

    uint16_t string(const std::string& text)
    {
        // A repeated text gets a new entry, so an index depends only on how many strings were
        // added before it.
        _strings.push_back(text);
        return static_cast<uint16_t>(_strings.size() - 1);
    }
    EventFileWriter& definition(const std::string& name)
    {
        _definitions.push_back(string(name));
        return *this;
    }
    EventFileWriter& animation(const std::string& name, std::vector<Key> keys)
    {
        _entries.push_back({string(name), std::move(keys)});
        return *this;
    }

    std::vector<uint8_t> bytes() const
    {
        // Four bytes held free for the table position, which is known only after all keys are
        // written.
        std::vector<uint8_t> out(4, 0);
        u32(out, static_cast<uint32_t>(_definitions.size()));
        for (uint16_t name : _definitions) {
            u16(out, name);
        }
        u32(out, static_cast<uint32_t>(_entries.size()));
        for (const Entry& entry : _entries) {
            u16(out, entry.name);
            u32(out, static_cast<uint32_t>(entry.keys.size()));
            for (const Key& key : entry.keys) {
                // A negative index keeps its bit pattern: -1 is written as 0xFFFFFFFF.
                u32(out, static_cast<uint32_t>(key.definition));
                f32(out, key.fraction);
                u32(out, static_cast<uint32_t>(key.intValue));
                f32(out, key.floatValue);
                u16(out, key.string);
            }
        }
        uint32_t table = static_cast<uint32_t>(out.size());
        for (int i = 0; i < 4; ++i) {
            // Highest byte first: a table at 38 gives 0, 0, 0, 38.
            out[static_cast<size_t>(i)] = static_cast<uint8_t>(table >> (24 - 8 * i));
        }
        u32(out, static_cast<uint32_t>(_strings.size()));
        for (const std::string& text : _strings) {
            u16(out, static_cast<uint16_t>(text.size()));
            out.insert(out.end(), text.begin(), text.end());
            out.push_back(0xEE); // overwritten by the reader, not read
        }
        return out;
    }

private:
    struct Entry {
        uint16_t name;
        std::vector<Key> keys;
    };
    static void u16(std::vector<uint8_t>& out, uint16_t value)
    {
        out.push_back(static_cast<uint8_t>(value >> 8));
        out.push_back(static_cast<uint8_t>(value));
    }
    static void u32(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    static void f32(std::vector<uint8_t>& out, float value)
    {
        uint32_t bits;
        // Copies the bits unchanged, so 0.5 is written as 0x3F000000.
        std::memcpy(&bits, &value, sizeof bits);
        u32(out, bits);
    }
    std::vector<std::string> _strings;
    std::vector<uint16_t> _definitions;
    std::vector<Entry> _entries;
};

} // namespace sinew::test
