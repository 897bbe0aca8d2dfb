// "config.json" texts: any bytes are read or refused without harm.
#include <cstdint>
#include <string>

#include "FuzzSeeds.h"
#include "LaunchConfigReader.h"

// Hands the raw bytes as text to a new reader for each input, so nothing carries over between
// runs, then asks for the view size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LaunchConfigReader reader;
    reader.loadText(std::string(reinterpret_cast<const char*>(data), size), "config.json");
    return reader.viewSize().width >= reader.viewSize().height ? 0 : 1;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // Starts from every known member, with a size taller than wide and a second screen entry whose
    // title is a number.
    const std::string config = R"({"init_cfg":{"width":640,"height":960,"name":"n","isLandscape":false,)"
                               R"("entry":"e","consolePort":1,"uploadPort":2,"debugPort":3,"isWindowTop":true},)"
                               R"("simulator_screen_size":[{"title":"t","width":1,"height":2},{"title":3}]})";
    return {std::vector<uint8_t>(config.begin(), config.end())};
}

} // namespace fw::test
