// Editor binary JSON containers from outside: any bytes through a load and a
// walk of every node reached from the root. Seeds are documents of the test
// writer, plain and compressed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AtbDump.h"
#include "AtbWriter.h"
#include "FuzzSeeds.h"

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    using V = AtbValue;
    V unit = V::object({{"hp", V::num(3)}, {"alive", V::scalar(1, "0")}, {"tag", V::str("null")}}, "unit");
    V doc = V::object({{"units", V::array({unit, V::str("x"), V::array({})})}, {"boss", unit}}, "doc");
    return {AtbWriter::write(doc), AtbWriter::write(doc, true), AtbWriter::write(V::array({}))};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    atelier::AtelierLoader loader;
    if (loader.readAtelierBinBuff(data, size)) {
        (void)fw::test::dumpAtb(loader, loader.getRootNode());
    }
    return 0;
}
