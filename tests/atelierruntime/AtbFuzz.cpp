// Editor binary JSON containers from outside: any bytes through a load, a
// walk of every node reached from the root, and the readers that take their
// entries from a container (a scene trigger, a UI file's action list). Seeds
// are documents of the test writer, plain and compressed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AtbDump.h"
#include "AtbWriter.h"
#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/triggers/TriggerObj.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"

namespace fw::test {

// The seeds differ in what they reach: a general document for the tree walk, a trigger for the
// scene reader, and an animation for the action reader.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    using V = AtbValue;
    // This object is used twice below, as an array element and as the member "boss", so both node
    // forms of an object occur in the seeds. Its string "null" is a text the loader blanks on
    // reading.
    V unit = V::object({{"hp", V::num(3)}, {"alive", V::scalar(1, "0")}, {"tag", V::str("null")}}, "unit");
    V doc = V::object({{"units", V::array({unit, V::str("x"), V::array({})})}, {"boss", unit}}, "doc");
    V part = V::object({{"classname", V::str("NoSuchClass")}, {"dataitems", V::object({}, "params")}}, "part");
    V trigger = V::object({{"id", V::num(4)},
                           {"conditions", V::array({part})},
                           {"actions", V::array({part})},
                           {"events", V::array({V::object({{"id", V::num(2)}}, "event")})}},
                          "trigger");
    V frame = V::object({{"frameid", V::num(2)},
                         {"tweenParameter", V::array({V::scalar(6, "0.5")})},
                         {"positionx", V::num(1)},
                         {"positiony", V::num(2)},
                         {"scalex", V::num(1)},
                         {"scaley", V::num(1)},
                         {"rotation", V::num(9)},
                         {"opacity", V::num(100)},
                         {"colorg", V::num(3)},
                         {"colorr", V::num(4)}},
                        "frame");
    V action =
        V::object({{"name", V::str("a")},
                   {"loop", V::num(1)},
                   {"unittime", V::scalar(6, "0.1")},
                   {"actionnodelist",
                    V::array({V::object({{"ActionTag", V::num(1)}, {"actionframelist", V::array({frame})}}, "node")})}},
                  "action");
    V animation = V::object({{"actionlist", V::array({action})}}, "animation");
    // The first two seeds hold the same tree, so mutation can start from either body form. The
    // empty array gives a document whose root has no children.
    return {AtbWriter::write(doc), AtbWriter::write(doc, true), AtbWriter::write(V::array({})),
            AtbWriter::write(trigger), AtbWriter::write(animation, true)};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input gets a fresh loader, since one that has loaded a file ignores later ones. It
    // lives to the end of the call because nodes read their texts through it.
    atelier::AtelierLoader loader;
    if (!loader.readAtelierBinBuff(data, size)) {
        return 0;
    }
    (void)fw::test::dumpAtb(loader, loader.getRootNode());
    {
        // The new expression leaves this function holding a reference, which release() gives up
        // below. releaseAll() has to come before that, as the trigger may be gone afterwards.
        auto* trigger = new atelier::TriggerObj();
        trigger->serialize(&loader, loader.getRootNode());
        trigger->releaseAll();
        trigger->release();
    }
    atelier::ActionManagerEx::getInstance()->initWithBinary("fuzz.json", nullptr, &loader, loader.getRootNode());
    // The manager is shared by the process, so it is destroyed after each input to keep one
    // input's actions from reaching the next.
    atelier::ActionManagerEx::destroyInstance();
    // Autoreleased objects of this input are let go here, instead of piling up from one input to
    // the next.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
