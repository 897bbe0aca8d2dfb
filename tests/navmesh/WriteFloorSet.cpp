// Writes a floor's navigation set as a file, for the samples that walk one:
//     navmesh_write_floor OUT [SIZE]
// The floor runs from (0, 0, 0) to (SIZE, 0, SIZE); SIZE defaults to 19.2.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "NavMeshFixture.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: navmesh_write_floor OUT [SIZE]\n");
        return 2;
    }
    const float size = argc == 3 ? std::strtof(argv[2], nullptr) : 19.2f;
    if (!(size > 0.0f && size <= 1000.0f)) {
        std::fprintf(stderr, "navmesh_write_floor: SIZE must be above 0 and at most 1000\n");
        return 2;
    }
    const fw::test::Bytes set = fw::test::floorSetFile(size);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(set.data()), static_cast<std::streamsize>(set.size()));
    if (!out) {
        std::fprintf(stderr, "navmesh_write_floor: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
