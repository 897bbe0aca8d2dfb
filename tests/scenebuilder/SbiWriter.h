// Writes SceneBuilder documents for the tests and the fuzz seeds: the bit
// coding of integers, the tagged floats, the string table and the records.
// A few documents in the tests are also assembled byte by byte, so this
// writer and the reader cannot share a misreading unnoticed.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fw::test {

// The values of one document body; strings go to the document's table.
class SbiBody {
public:
    // Fills each byte from its lowest bit upwards. A new byte is added only when its first bit
    // arrives, so eight bits in a row leave no empty byte behind them.
    void bit(int b)
    {
        if (_bit == 0) {
            bytes.push_back(0);
        }
        if (b != 0) {
            bytes.back() = static_cast<uint8_t>(bytes.back() | (1u << _bit));
        }
        _bit = (_bit + 1) % 8;
    }
    // Elias gamma: as many zeros as bits after the leading one, then the
    // number from its leading bit down; then padding to the byte end.
    void gamma(uint32_t n)
    {
        // Ends as the position of the highest set bit: 5 is binary 101, which gives 2. The bound
        // of 31 keeps the shift below 32, where it would be undefined.
        int width = 0;
        while (width < 31 && (n >> (width + 1)) != 0) {
            ++width;
        }
        for (int i = 0; i < width; ++i) {
            bit(0);
        }
        // The number goes out highest bit first although bytes fill from the low end. For 5 the
        // bits are 0, 0, 1, 0, 1, which set positions 2 and 4 and make the byte 0x14.
        for (int i = width; i >= 0; --i) {
            bit(static_cast<int>((n >> i) & 1u));
        }
        // The unused bits are zero already, since bytes are added as zero. Resetting the position
        // makes the next value start a new byte, which byte() relies on.
        _bit = 0;
    }
    // The code needs a leading one bit and so cannot express zero; adding one makes room for it.
    // u(0) is gamma(1), the single byte 0x01.
    void u(uint32_t v) { gamma(v + 1); }
    // Folds the sign into the lowest bit: zero and up become odd numbers, negatives become even
    // ones. 0, -1, 1, -2 turn into 1, 2, 3, 4, so none needs the missing code for zero.
    void s(int32_t v) { gamma(v >= 0 ? 2u * static_cast<uint32_t>(v) + 1u : 2u * static_cast<uint32_t>(-v)); }
    // Appends directly, so no partly filled byte may be open. Calls to bit() outside gamma() would
    // break that.
    void byte(uint8_t v) { bytes.push_back(v); }
    void b(bool v) { byte(v ? 1 : 0); }
    // Writes a tag byte, with a payload only for tags 4 and 5. 3.0 becomes tag 4 and s(3), which
    // is gamma(7): bytes 04 1C. Negative zero equals zero and loses its sign under tag 0.
    void f(float v)
    {
        if (v == 0.0f) {
            byte(0);
        } else if (v == 1.0f) {
            byte(1);
        } else if (v == -1.0f) {
            byte(2);
        } else if (v == 0.5f) {
            // The range is tested before the cast, because converting a float that does not fit an
            // int32_t is undefined. NaN fails each comparison and ends up in the raw form.
            byte(3);
        } else if (v > -1e6f && v < 1e6f && v == static_cast<float>(static_cast<int32_t>(v))) {
            byte(4);
            s(static_cast<int32_t>(v));
        } else {
            byte(5);
            uint32_t word;
            std::memcpy(&word, &v, 4);
            // Shifting the word gives low byte first on a machine of either byte order: 0.25 is
            // 0x3E800000 and is written as 05 00 00 80 3E.
            for (int i = 0; i < 4; ++i) {
                byte(static_cast<uint8_t>(word >> (8 * i)));
            }
        }
    }
    // The body holds only table numbers. The first use of a text appends it and takes the next
    // number, and later uses repeat that number.
    void str(const std::string& text)
    {
        auto it = index.find(text);
        if (it == index.end()) {
            it = index.emplace(text, static_cast<uint32_t>(table.size())).first;
            table.push_back(text);
        }
        u(it->second);
    }

    std::vector<uint8_t> bytes;
    std::vector<std::string> table;
    // Maps each text to its position in table, so both must grow together, as they do in str().
    std::map<std::string, uint32_t> index;

private:
    int _bit = 0;
};

using SbiValue = std::function<void(SbiBody&)>;

// An empty value is allowed; the record then ends after the platform byte.
struct SbiProperty {
    int kind;
    std::string name;
    SbiValue value;
    uint8_t platform = 0;
};

// The option is written only for easing kinds 2 to 7 and is otherwise ignored.
struct SbiKeyframe {
    float time;
    int easing;
    float option;
    SbiValue value;
};

struct SbiTimeline {
    std::string name;
    int kind;
    std::vector<SbiKeyframe> keyframes;
};

struct SbiAnimatedSequence {
    int sequenceId;
    std::vector<SbiTimeline> timelines;
};

struct SbiNode {
    std::string className = "Node";
    std::string controller;
    // With 0 the assign name is left out of the record altogether, even if it is set.
    int assignKind = 0;
    std::string assignName;
    std::vector<SbiAnimatedSequence> animated;
    std::vector<SbiProperty> properties;
    std::vector<SbiProperty> extras;
    std::vector<SbiNode> children;
};

struct SbiCallbackKey {
    float time;
    std::string name;
    int kind;
};

struct SbiSoundKey {
    float time;
    std::string file;
    float pitch, pan, gain;
};

struct SbiSequence {
    float duration;
    std::string name;
    int id;
    // Written with the signed coding, so -1 is legal and becomes gamma(2).
    int next = -1;
    std::vector<SbiCallbackKey> callbacks;
    std::vector<SbiSoundKey> sounds;
};

struct SbiDocument {
    int version = 5;
    bool scriptControlled = false;
    std::vector<SbiSequence> sequences;
    int autoPlay = -1;
    SbiNode root;
};

// Values of the common property kinds.
inline SbiValue sbiFloats(std::vector<float> values, std::vector<uint32_t> modes = {})
{
    // Both lists are captured by copy because the function runs later, inside writeSbi(). All
    // floats precede all modes: {1, 0.5} with mode 2 gives 01 03 06.
    return [values, modes](SbiBody& body) {
        for (float v : values) {
            body.f(v);
        }
        for (uint32_t m : modes) {
            body.u(m);
        }
    };
}
inline SbiValue sbiSint(int32_t v)
{
    return [v](SbiBody& body) { body.s(v); };
}
inline SbiValue sbiBool(bool v)
{
    return [v](SbiBody& body) { body.b(v); };
}
inline SbiValue sbiByte(uint8_t v)
{
    return [v](SbiBody& body) { body.byte(v); };
}
inline SbiValue sbiStrings(std::vector<std::string> texts)
{
    return [texts](SbiBody& body) {
        for (const auto& t : texts) {
            body.str(t);
        }
    };
}
inline SbiValue sbiStringUint(std::string text, uint32_t v)
{
    return [text, v](SbiBody& body) {
        body.str(text);
        body.u(v);
    };
}

// Writes a node, then its children depth first. There are no end markers: each list is preceded by
// its count, so the order of calls here is the format itself. The flag is passed down because it
// decides for each node whether a controller name is present.
inline void writeSbiNode(SbiBody& body, const SbiNode& node, bool scriptControlled)
{
    body.str(node.className);
    if (scriptControlled) {
        body.str(node.controller);
    }
    body.u(static_cast<uint32_t>(node.assignKind));
    if (node.assignKind != 0) {
        body.str(node.assignName);
    }
    body.u(static_cast<uint32_t>(node.animated.size()));
    for (const auto& seq : node.animated) {
        body.u(static_cast<uint32_t>(seq.sequenceId));
        body.u(static_cast<uint32_t>(seq.timelines.size()));
        for (const auto& t : seq.timelines) {
            body.str(t.name);
            body.u(static_cast<uint32_t>(t.kind));
            body.u(static_cast<uint32_t>(t.keyframes.size()));
            for (const auto& k : t.keyframes) {
                body.f(k.time);
                body.u(static_cast<uint32_t>(k.easing));
                if (k.easing >= 2 && k.easing <= 7) {
                    body.f(k.option);
                }
                if (k.value) {
                    k.value(body);
                }
            }
        }
    }
    // Both counts come before either list, and the two lists then follow as one run of records;
    // only the first count tells where the extras begin.
    body.u(static_cast<uint32_t>(node.properties.size()));
    body.u(static_cast<uint32_t>(node.extras.size()));
    for (const auto* list : {&node.properties, &node.extras}) {
        for (const auto& p : *list) {
            body.u(static_cast<uint32_t>(p.kind));
            body.str(p.name);
            body.byte(p.platform);
            if (p.value) {
                p.value(body);
            }
        }
    }
    body.u(static_cast<uint32_t>(node.children.size()));
    for (const auto& child : node.children) {
        writeSbiNode(body, child, scriptControlled);
    }
}

inline std::vector<uint8_t> writeSbi(const SbiDocument& doc)
{
    // The body is built first because the string table, which precedes it in the output, is
    // complete only once the whole tree has been written.
    SbiBody body;
    body.u(static_cast<uint32_t>(doc.sequences.size()));
    for (const auto& seq : doc.sequences) {
        body.f(seq.duration);
        body.str(seq.name);
        body.u(static_cast<uint32_t>(seq.id));
        body.s(seq.next);
        body.u(static_cast<uint32_t>(seq.callbacks.size()));
        for (const auto& c : seq.callbacks) {
            body.f(c.time);
            body.str(c.name);
            body.u(static_cast<uint32_t>(c.kind));
        }
        body.u(static_cast<uint32_t>(seq.sounds.size()));
        for (const auto& s : seq.sounds) {
            body.f(s.time);
            body.str(s.file);
            body.f(s.pitch);
            body.f(s.pan);
            body.f(s.gain);
        }
    }
    body.s(doc.autoPlay);
    writeSbiNode(body, doc.root, doc.scriptControlled);

    SbiBody head;
    // The magic: "SBI" and a zero byte.
    for (char c : std::string("SBI", 4)) {
        head.byte(static_cast<uint8_t>(c));
    }
    head.u(static_cast<uint32_t>(doc.version));
    head.b(doc.scriptControlled);
    head.u(static_cast<uint32_t>(body.table.size()));
    for (const auto& text : body.table) {
        // The length takes two bytes, high byte first, unlike the raw floats: 300 is 01 2C. A text
        // can therefore have at most 65535 bytes.
        head.byte(static_cast<uint8_t>(text.size() >> 8));
        head.byte(static_cast<uint8_t>(text.size()));
        head.bytes.insert(head.bytes.end(), text.begin(), text.end());
    }
    // Plain joining works because both parts end on a byte boundary.
    head.bytes.insert(head.bytes.end(), body.bytes.begin(), body.bytes.end());
    return head.bytes;
}

} // namespace fw::test
