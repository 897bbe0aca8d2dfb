// Property lists from files: any bytes give a value or a clear refusal, and
// what is read writes back and reads again to the same value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "plat/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    plat::Value value;
    std::string error;
    // A refusal is a proper result for arbitrary bytes, so the input simply ends here.
    if (!plat::readPropertyList(text, &value, &error)) {
        return 0;
    }
    std::string again;
    // Writing may refuse a value that was read; only text that was written has to read back.
    if (plat::writePropertyList(value, &again)) {
        plat::Value back;
        // Equal descriptions are accepted where == says no. A NaN, for one, does not equal itself.
        if (!plat::readPropertyList(again, &back) || !(back == value || back.description() == value.description())) {
            std::abort();
        }
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    auto add = [&](const plat::Value& v) {
        std::string xml;
        if (plat::writePropertyList(v, &xml)) {
            seeds.emplace_back(xml.begin(), xml.end());
        }
    };
    add(plat::Value::dict({{"GameCode", "g"},
                           {"Email", plat::Value::array({plat::Value::dict({{"area", "TW"}, {"address", "a@b.c"}})})},
                           {"FireBase", false},
                           {"n", -3},
                           {"r", 0.5},
                           {"d", plat::Value::data("xyz")}}));
    add(plat::Value::array({"a", plat::Value::array({})}));
    // Written by hand to place integers at the edge of 64 bits: the largest unsigned one, 2^64 -
    // 1, then one more than that, then one less than the smallest signed one, inside a nested
    // dictionary.
    const std::string wide = "<plist><array><integer>18446744073709551615</integer><integer>18446744073709551616"
                             "</integer><dict><key>k</key><integer>-9223372036854775809</integer></dict></array>"
                             "</plist>";
    seeds.emplace_back(wide.begin(), wide.end());
    return seeds;
}

} // namespace fw::test
