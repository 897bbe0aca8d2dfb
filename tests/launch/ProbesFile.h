// What a sample folder's probes.txt asks of one headless run of the program
// on that folder: how long to run, what its output says, and what its last
// frame shows. One check or setting a line:
//
//   # A comment: a line whose first character (after blanks) is '#'.
//   frames 31                  how many frames to run (required)
//   size 960x640               the surface, W x H pixels (960x640 when absent)
//   env ALSOFT_DRIVERS=null    a variable for the program's environment (in
//                              place of any of that name the tests run with)
//   tolerance 3                how far (per channel) a colour may be off, for
//                              the pixel and count lines below it (3 at first)
//   colour floor 60,70,90      a name for a colour, for the lines below it
//   publisher loopback         the run goes through the publisher's SDK, with
//                              the publisher's servers (and the studio's) on
//                              loopback (the game folder carries the
//                              publisher's settings); each frame then waits
//                              for the network answers under way, so they
//                              come on the same frames however loaded the
//                              machine is
//   tap X Y at FRAME           a finger down and up at (X, Y) after frame
//                              FRAME (before the last), through the
//                              window's touch input
//   shot at FRAME              the pixel and count lines below it check the
//                              picture of frame FRAME, before the last (up
//                              to the next shot line); above any, the last
//                              frame's
//
//   stdout has "TEXT"          the standard output holds TEXT
//   stdout lacks "TEXT"        ... does not hold it
//   stdout once "TEXT"         ... holds it exactly once
//   stderr has|lacks|once "TEXT"   the same of the standard error
//
//   pixel X Y TEST WHAT        the pixel at (X, Y) passes TEST
//   count X0 Y0 X1 Y1 [step N] TEST OP N WHAT
//                              of the pixels with X0 <= x < X1, Y0 <= y < Y1
//                              (with a step, only every Nth column and row
//                              from X0, Y0), the number that pass TEST is OP N
//
// Points count in pixels from the top-left corner of the screenshot. TEXT is
// in double quotes, with \" \\ and \n as escapes. WHAT, the rest of the line,
// names the check in its failure. A TEST is one of:
//   - a colour, R,G,B or a name given by `colour`: each channel within the
//     tolerance of it;
//   - comparisons joined by commas, all of which must hold, each TERM OP TERM
//     where a TERM is a channel (r, g or b), a channel plus or minus a number
//     (g+100), or a number: r>200  or  g>120,b>150,r<g.
// OP is one of < > <= >= =. Anything else is an error naming its line.
//
// Every run must also end with status 0, say it ran its frames and write a
// screenshot of the size asked for (tests/launch/SampleTest.cpp).
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fw::test {

struct Rgb {
    int r;
    int g;
    int b;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

enum class Compare { Less, Greater, LessOrEqual, GreaterOrEqual, Equal };

bool holds(int left, Compare op, int right);
const char* symbol(Compare op);

// What one pixel must be: near a colour, or its channels compared.
struct PixelTest {
    // A channel (0 red, 1 green, 2 blue; -1 none) plus a number.
    struct Term {
        int channel = -1;
        int add = 0;
    };
    struct Comparison {
        Term left;
        Compare op = Compare::Equal;
        Term right;
    };

    bool byColour = true;
    Rgb colour{0, 0, 0};
    int tolerance = 0;
    std::vector<Comparison> comparisons;

    bool passes(const Rgb& c) const;
    // As written in the file, with the tolerance for a colour.
    std::string describe() const;
};

struct LogCheck {
    enum class Stream { Out, Err };
    enum class Kind { Has, Lacks, Once };
    int line = 0;
    Stream stream = Stream::Out;
    Kind kind = Kind::Has;
    std::string text;
};

struct PointCheck {
    int line = 0;
    int frame = 0; // 0: the last frame
    int x = 0;
    int y = 0;
    PixelTest test;
    std::string what;
};

struct CountCheck {
    int line = 0;
    int frame = 0; // 0: the last frame
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    int step = 1;
    PixelTest test;
    Compare op = Compare::Equal;
    int count = 0;
    std::string what;
};

struct Probes {
    int frames = -1;
    int width = 960;
    int height = 640;
    std::vector<std::pair<std::string, std::string>> env;
    bool publisher = false;
    struct Tap {
        int x = 0;
        int y = 0;
        int frame = 0;
    };
    std::vector<Tap> taps;
    std::vector<int> shots; // the frames whose pictures are checked
    std::vector<LogCheck> logs;
    std::vector<PointCheck> points;
    std::vector<CountCheck> counts;
};

// Reads a probes file's text. On a bad line returns false with `error`
// saying "line N: " and what is wrong.
bool parseProbes(const std::string& text, Probes* probes, std::string* error);

// How many times `text` stands in `in` (overlaps counted).
int occurrences(const std::string& in, const std::string& text);

} // namespace fw::test
