// The reader of the samples' probes files: what each kind of line becomes,
// and the error, with its line number, for each kind of mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProbesFile.h"

namespace fw::test {
namespace {

// For texts that must be accepted. A refusal is recorded with the parser's error but does not end
// the calling test, which goes on with whatever the probes hold; the callers therefore assert a
// list's size before they index into it.
Probes parsed(const std::string& text)
{
    Probes probes;
    std::string error;
    EXPECT_TRUE(parseProbes(text, &probes, &error)) << error;
    return probes;
}

TEST(ProbesFile, ReadsTheRunItsLogChecksAndItsPictureChecks)
{
    const Probes probes = parsed("# the run\n"
                                 "  # an indented comment\n"
                                 "\n"
                                 "frames 31\n"
                                 "size 64x48\n"
                                 "env ALSOFT_DRIVERS=null\n"
                                 "stdout has \"demo: laid out 800 x \"\n"
                                 "stdout once \"built \\\"title\\\"\\n\"\n"
                                 "stderr lacks \"a \\\\ b\"\n"
                                 "colour floor 60,70,90\n"
                                 "pixel 600 400 floor   the floor, off the path  \n"
                                 "tolerance 40\n"
                                 "pixel 1 2 r>200,r>g+100 the fire # not a comment\n"
                                 "count 0 0 960 640 step 40 30,30,40 >= 12 dark ink\n");
    EXPECT_EQ(probes.frames, 31);
    EXPECT_EQ(probes.width, 64);
    EXPECT_EQ(probes.height, 48);
    ASSERT_EQ(probes.env.size(), 1u);
    EXPECT_EQ(probes.env[0].first, "ALSOFT_DRIVERS");
    EXPECT_EQ(probes.env[0].second, "null");

    ASSERT_EQ(probes.logs.size(), 3u);
    EXPECT_EQ(probes.logs[0].line, 7);
    EXPECT_EQ(probes.logs[0].stream, LogCheck::Stream::Out);
    EXPECT_EQ(probes.logs[0].kind, LogCheck::Kind::Has);
    // The blank before the closing quote belongs to the text; unlike the words of a pixel check, a
    // quoted text is not trimmed.
    EXPECT_EQ(probes.logs[0].text, "demo: laid out 800 x ");
    EXPECT_EQ(probes.logs[1].kind, LogCheck::Kind::Once);
    // Two layers of escapes are undone here. The C++ literal leaves a backslash before each inner
    // quote and before the n in the file's text, and the parser then turns those pairs into plain
    // quotes and one newline.
    EXPECT_EQ(probes.logs[1].text, "built \"title\"\n");
    EXPECT_EQ(probes.logs[2].stream, LogCheck::Stream::Err);
    EXPECT_EQ(probes.logs[2].kind, LogCheck::Kind::Lacks);
    EXPECT_EQ(probes.logs[2].text, "a \\ b");

    ASSERT_EQ(probes.points.size(), 2u);
    EXPECT_EQ(probes.points[0].line, 11);
    EXPECT_EQ(probes.points[0].x, 600);
    EXPECT_EQ(probes.points[0].y, 400);
    EXPECT_EQ(probes.points[0].test.describe(), "(60, 70, 90) within 3");
    // The words run to the end of the line, with the blanks on both sides dropped and the comma
    // kept.
    EXPECT_EQ(probes.points[0].what, "the floor, off the path");
    EXPECT_EQ(probes.points[1].test.describe(), "r>200,r>g+100");
    // A # opens a comment only where it is the first thing on a line; further on it is part of the
    // words.
    EXPECT_EQ(probes.points[1].what, "the fire # not a comment");

    ASSERT_EQ(probes.counts.size(), 1u);
    const CountCheck& count = probes.counts[0];
    EXPECT_EQ(count.line, 14);
    EXPECT_EQ(count.x1, 960);
    EXPECT_EQ(count.y1, 640);
    EXPECT_EQ(count.step, 40);
    EXPECT_EQ(count.test.describe(), "(30, 30, 40) within 40");
    EXPECT_EQ(count.op, Compare::GreaterOrEqual);
    EXPECT_EQ(count.count, 12);
    EXPECT_EQ(count.what, "dark ink");
}

TEST(ProbesFile, TapsAndShotsNameTheirFramesAndThePictureChecksBelowAShotCheckIt)
{
    Probes probes;
    std::string error;
    // The order of these lines is what is tested. Each pixel or count takes the frame of the
    // nearest shot line above it, and the tap between them changes nothing: the first pixel has no
    // shot above it, the second pixel and the count follow the shot at 12, the last pixel the shot
    // at 20.
    ASSERT_TRUE(parseProbes("frames 30\npixel 1 1 0,0,0 last\ntap 392 286 at 10\nshot at 12\n"
                            "pixel 2 2 0,0,0 early\ncount 0 0 4 4 r>1 > 0 early\nshot at 20\npixel 3 3 0,0,0 later\n",
                            &probes, &error))
        << error;
    ASSERT_EQ(probes.taps.size(), 1u);
    EXPECT_EQ(probes.taps[0].x, 392);
    EXPECT_EQ(probes.taps[0].y, 286);
    EXPECT_EQ(probes.taps[0].frame, 10);
    EXPECT_EQ(probes.shots, (std::vector<int>{12, 20}));
    ASSERT_EQ(probes.points.size(), 3u);
    // Frame 0 marks a check with no shot line above it.
    EXPECT_EQ(probes.points[0].frame, 0);
    EXPECT_EQ(probes.points[1].frame, 12);
    EXPECT_EQ(probes.points[2].frame, 20);
    ASSERT_EQ(probes.counts.size(), 1u);
    EXPECT_EQ(probes.counts[0].frame, 12);
}

TEST(ProbesFile, DefaultsToTheSamplesSurfaceAndOnePixelStep)
{
    // The shortest text that reaches the defaults: the frames line, which a file cannot do
    // without, and one count with neither a step nor a tolerance line before it.
    const Probes probes = parsed("frames 1\ncount 0 0 2 2 1,2,3 = 0 none\n");
    EXPECT_EQ(probes.width, 960);
    EXPECT_EQ(probes.height, 640);
    ASSERT_EQ(probes.counts.size(), 1u);
    EXPECT_EQ(probes.counts[0].step, 1);
    EXPECT_EQ(probes.counts[0].test.tolerance, 3);
    EXPECT_TRUE(probes.env.empty());
}

TEST(ProbesFile, NamesTheLineAndTheFaultOfABadLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text has one fault, and the message is compared whole, so a change of wording in the
    // parser needs the same change here. Faults of a single line carry its number. Those that
    // concern the whole file do not: no frames line, or a tap or shot too late for the run. That
    // bound is exclusive: with 9 frames, a tap or a shot at 9 is already refused. Empty parts
    // count as faults too, so a trailing comma spoils both a colour and a list of comparisons.
    const Case cases[] = {
        {"frames 1\npixle 1 2 3,4,5 x\n",
         "line 2: unknown word 'pixle' (a line starts with frames, size, env, publisher, tap, shot, tolerance, "
         "colour, stdout, stderr, pixel or count)"},
        {"frames 9\ntap 1 2 9\n", "line 2: 'tap X Y' goes on with 'at FRAME'"},
        {"frames 9\ntap 1 2 at 9\n", "a tap after frame 9 of 9"},
        {"frames 9\nshot at 9\n", "a shot at frame 9 of 9 (the last frame's picture needs no shot line)"},
        {"frames 9\nshot 3\n", "line 2: 'shot' goes on with 'at FRAME'"},
        {"frames 0\n", "line 1: the frame count must be a whole number of at least 1, not '0'"},
        {"frames\n", "line 1: the frame count is missing"},
        {"frames 2\nframes 3\n", "line 2: a second 'frames' line"},
        {"frames 1 2\n", "line 1: unexpected '2' at the end"},
        {"", "no 'frames' line: how many frames to run"},
        {"# only a comment\n", "no 'frames' line: how many frames to run"},
        {"frames 1\nsize 960-640\n", "line 2: the size must be WxH, as 960x640, not '960-640'"},
        {"frames 1\nenv =null\n", "line 2: the variable must be NAME=VALUE, not '=null'"},
        {"frames 1\ntolerance -1\n", "line 2: the tolerance must be a whole number of at least 0, not '-1'"},
        {"frames 1\ncolour sky 1,2\n", "line 2: a colour is R,G,B of 0 to 255, not '1,2'"},
        {"frames 1\ncolour sky 1,2,256\n", "line 2: a colour is R,G,B of 0 to 255, not '1,2,256'"},
        {"frames 1\ncolour sky 1,2,3,\n", "line 2: a colour is R,G,B of 0 to 255, not '1,2,3,'"},
        {"frames 1\ncolour 9sky 1,2,3\n",
         "line 2: a colour's name starts with a letter and has no , < > or =, not '9sky'"},
        {"frames 1\ncolour sky 1,2,3\ncolour sky 1,2,3\n", "line 3: the colour 'sky' is named twice"},
        {"frames 1\nstdout says \"x\"\n", "line 2: after stdout or stderr comes has, lacks or once, not 'says'"},
        {"frames 1\nstdout has x\n", "line 2: the text must stand in double quotes"},
        {"frames 1\nstdout has \"x\n", "line 2: the text has no closing quote"},
        {"frames 1\nstdout has \"\\t\"\n", "line 2: unknown escape '\\t' (there are \\\" \\\\ and \\n)"},
        {"frames 1\nstderr lacks \"\"\n", "line 2: the text is empty"},
        {"frames 1\nstdout has \"x\" and more\n", "line 2: unexpected 'and more' at the end"},
        {"frames 1\npixel 1 2 floor the floor\n", "line 2: no colour named 'floor' (name it first with a colour line)"},
        {"frames 1\npixel 1 2 3,4,5\n", "line 2: the check has no words saying what it looks at"},
        {"frames 1\npixel 1\n", "line 2: y is missing"},
        {"frames 1\npixel -1 2 3,4,5 x\n", "line 2: x must be a whole number of at least 0, not '-1'"},
        {"frames 1\npixel 1 2\n", "line 2: no test of the pixel (a colour or comparisons)"},
        {"frames 1\npixel 1 2 r>q the fire\n", "line 2: 'r>q' is no comparison such as r>200 or r<g+10"},
        {"frames 1\npixel 1 2 r>200,,g<3 the fire\n", "line 2: '' is no comparison such as r>200 or r<g+10"},
        {"frames 1\npixel 1 2 r>200, the fire\n", "line 2: '' is no comparison such as r>200 or r<g+10"},
        {"frames 1\npixel 1 2 r<>g the fire\n", "line 2: 'r<>g' is no comparison such as r>200 or r<g+10"},
        {"frames 1\ncount 5 0 5 9 1,2,3 > 1 none\n", "line 2: the box is empty: x1 must be past x0 and y1 past y0"},
        {"frames 1\ncount 0 0 9 9 step 0 1,2,3 > 1 x\n",
         "line 2: the step must be a whole number of at least 1, not '0'"},
        {"frames 1\ncount 0 0 9 9 1,2,3 >> 1 x\n",
         "line 2: the count's comparison must be one of < > <= >= =, not '>>'"},
        {"frames 1\ncount 0 0 9 9 1,2,3 > many x\n",
         "line 2: the count must be a whole number of at least 0, not 'many'"},
    };
    // Only the result and the message are checked; what a refused text leaves behind in the probes
    // is not part of this test, so each case starts with new ones.
    for (const Case& c : cases) {
        // Puts the text of the case into a failure's output, since all cases share the same two
        // expectations.
        SCOPED_TRACE(c.text);
        Probes probes;
        std::string error;
        EXPECT_FALSE(parseProbes(c.text, &probes, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ProbesFile, APixelPassesAColourWithinItsToleranceOrAllItsComparisons)
{
    struct Case {
        const char* test;
        Rgb pixel;
        bool passes;
    };
    // The cases sit on both sides of each limit. A colour allows 3 per channel, inclusive:
    // 23,22,48 is 3 away from 20,25,45 everywhere and passes, while a blue of 49 is 4 away and
    // fails. In g>=b-5 with b at 100 the limit is 95, so 95 passes and 94 fails. Commas mean that
    // all must hold: 140,130,160 meets the first two comparisons but not r<g. A number may also
    // stand on the left, as in 100<r.
    const Case cases[] = {
        {"20,25,45", {20, 25, 45}, true},
        {"20,25,45", {23, 22, 48}, true},
        {"20,25,45", {20, 25, 49}, false},
        {"20,25,45", {16, 25, 45}, false},
        {"r>200", {201, 0, 0}, true},
        {"r>200", {200, 0, 0}, false},
        {"r>g+100", {201, 100, 0}, true},
        {"r>g+100", {200, 100, 0}, false},
        {"r<g", {9, 10, 0}, true},
        {"g>=b-5,b<=250", {0, 95, 100}, true},
        {"g>=b-5,b<=250", {0, 94, 100}, false},
        {"g>120,b>150,r<g", {100, 130, 160}, true},
        {"g>120,b>150,r<g", {140, 130, 160}, false},
        {"b=64", {0, 0, 64}, true},
        {"100<r", {101, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.test));
        // The test is built by the parser rather than by hand, so reading and judging are checked
        // together. With no tolerance line in the text, colours get the default of 3.
        const Probes probes = parsed(std::string("frames 1\npixel 0 0 ") + c.test + " the point\n");
        ASSERT_EQ(probes.points.size(), 1u);
        EXPECT_EQ(probes.points[0].test.passes(c.pixel), c.passes) << c.pixel;
    }
}

TEST(ProbesFile, CountsEveryPlaceATextStands)
{
    EXPECT_EQ(occurrences("a key\nthe key\n", "key"), 2);
    // Overlapping places count: aa stands in aaa at 0 and at 1, so the search must move on by one
    // character and not by the length of the match.
    EXPECT_EQ(occurrences("aaa", "aa"), 2);
    // A newline at the end of the text ties it to the end of a line, which is why the next case,
    // with an s before the newline, finds nothing.
    EXPECT_EQ(occurrences("title\n", "title\n"), 1);
    EXPECT_EQ(occurrences("titles\n", "title\n"), 0);
}

} // namespace
} // namespace fw::test
