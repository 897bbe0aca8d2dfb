// Decoding one armature file of 50 bones and 20 movements (each moving every
// bone through 4 frames) in each of its three forms, on the worker's path:
// the records stay with the decode's context and are freed with it. Time per
// decode; the JSON and binary forms hold the same tree.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/armature/AtbJson.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/DataReaderHelperBinary.h"

namespace {

using fw::test::AtbValue;

// Builds a "hero" armature in memory and times its decoding through one shared loop. The value
// tree is the source for both the JSON and the binary input, while the XML is written separately
// as text from the same three size constants. Each input is finished before the loop starts, so a
// timed iteration holds only the context's setup, the decode and the context's destruction.
constexpr int kBones = 50;
constexpr int kMovements = 20;
constexpr int kFrames = 4;

// Numbers travel as text with the six decimals of std::to_string: num(1.2) holds "1.200000". The
// tree is only built outside the timed loops, so this formatting costs the results nothing.
AtbValue num(double value)
{
    return AtbValue::scalar(6, std::to_string(value));
}

AtbValue heroTree()
{
    std::vector<AtbValue> bones;
    for (int i = 0; i < kBones; ++i) {
        AtbValue skin = AtbValue::array({AtbValue::object({{"x", num(1)}, {"y", num(2)}})});
        // The bones form one chain rather than a fan: b1 names b0 as its parent, b2 names b1, and
        // so on down to b49.
        bones.push_back(AtbValue::object(
            {{"name", AtbValue::str("b" + std::to_string(i))},
             {"parent", AtbValue::str(i ? "b" + std::to_string(i - 1) : "")},
             {"x", num(i)},
             {"y", num(-i)},
             {"display_data",
              AtbValue::array({AtbValue::object(
                  {{"name", AtbValue::str("b.png")}, {"displayType", num(0)}, {"skin_data", skin}})})}}));
    }
    std::vector<AtbValue> movements;
    for (int m = 0; m < kMovements; ++m) {
        std::vector<AtbValue> movementBones;
        // Every movement lists every bone again, so the frames make up most of the file: 20
        // movements * 50 bones * 4 frames = 4,000 frame objects.
        for (int i = 0; i < kBones; ++i) {
            std::vector<AtbValue> frames;
            for (int f = 0; f < kFrames; ++f) {
                // With f from 0 to 3, "fi" runs 0, 10, 20, 30 and "kX" runs 0 to 0.3.
                frames.push_back(AtbValue::object(
                    {{"x", num(f)}, {"y", num(i)}, {"kX", num(0.1 * f)}, {"cX", num(1)}, {"fi", num(f * 10)}}));
            }
            movementBones.push_back(AtbValue::object(
                {{"name", AtbValue::str("b" + std::to_string(i))}, {"frame_data", AtbValue::array(frames)}}));
        }
        movements.push_back(AtbValue::object({{"name", AtbValue::str("m" + std::to_string(m))},
                                              {"dr", num(30)},
                                              {"mov_bone_data", AtbValue::array(movementBones)}}));
    }
    return AtbValue::object(
        {{"armature_data", AtbValue::array({AtbValue::object({{"__type", AtbValue::str("ArmatureData")},
                                                              {"version", num(1.2)},
                                                              {"name", AtbValue::str("hero")},
                                                              {"bone_data", AtbValue::array(bones)}})})},
         {"animation_data", AtbValue::array({AtbValue::object(
                                {{"name", AtbValue::str("hero")}, {"mov_data", AtbValue::array(movements)}})})}});
}

std::string heroXml()
{
    std::string x = "<skeleton version=\"2.0\"><armatures><armature name=\"hero\">";
    for (int i = 0; i < kBones; ++i) {
        // The brackets around the conditional are needed because + binds tighter than ?:. The root
        // bone b0 gets no parent attribute at all.
        x += "<b name=\"b" + std::to_string(i) + "\"" + (i ? " parent=\"b" + std::to_string(i - 1) + "\"" : "") +
             " fw_x=\"" + std::to_string(i) + "\" fw_y=\"" + std::to_string(i) + "\"><d name=\"b.png\"/></b>";
    }
    x += "</armature></armatures><animations><animation name=\"hero\">";
    for (int m = 0; m < kMovements; ++m) {
        x += "<mov name=\"m" + std::to_string(m) + "\" dr=\"30\">";
        for (int i = 0; i < kBones; ++i) {
            x += "<b name=\"b" + std::to_string(i) + "\">";
            for (int f = 0; f < kFrames; ++f) {
                // Each XML frame carries the same dr of 10, where the tree's frames carry the
                // rising "fi" values instead.
                x += "<f dr=\"10\" fw_x=\"" + std::to_string(f) + "\" fw_y=\"" + std::to_string(i) +
                     "\" kX=\"5\" cX=\"1\"/>";
            }
            x += "</b>";
        }
        x += "</mov>";
    }
    return x + "</animation></animations></skeleton>";
}

// Takes any callable that accepts the file's bytes and a context, which lets the three decoders
// share one loop.
template <class Decode>
void decodeEach(benchmark::State& state, const std::string& file, Decode decode)
{
    for (auto _ : state) {
        // Built anew in each iteration, so records from one decode never pile up into the next,
        // and freeing them is part of the measured time.
        atelier::ArmatureLoadContext context;
        context.onWorker = true;
        context.fileName = "hero";
        decode(file, context);
    }
    // The input size, so that the times of the three forms can be set against their lengths.
    state.counters["bytes"] = static_cast<double>(file.size());
}

void BM_ArmatureDecodeXml(benchmark::State& state)
{
    decodeEach(state, heroXml(), &atelier::DataReaderHelper::readXmlData);
}
BENCHMARK(BM_ArmatureDecodeXml)->Unit(benchmark::kMillisecond);

void BM_ArmatureDecodeJson(benchmark::State& state)
{
    // The JSON text is made once, as the argument, and stays alive until decodeEach returns.
    decodeEach(state, armaturetest::toJson(heroTree()), &atelier::DataReaderHelper::readJsonData);
}
BENCHMARK(BM_ArmatureDecodeJson)->Unit(benchmark::kMillisecond);

void BM_ArmatureDecodeBinary(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = fw::test::AtbWriter::write(heroTree());
    // The range constructor copies by length, so zero bytes inside the binary data are kept.
    decodeEach(state, std::string(bytes.begin(), bytes.end()), &atelier::readBinaryData);
}
BENCHMARK(BM_ArmatureDecodeBinary)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
