/*
 * Turns the text of a probes file into a Probes record, and supplies the pixel tests and the
 * substring count that its checks rest on. parseProbes() empties the record, then hands the lines
 * in file order to one ProbesReader, which wraps each in a LineReader and picks a branch by the
 * first word. The ProbesReader carries the tolerance, the current shot and the named colours from
 * line to line, so a setting reaches only the checks below it. A LineReader keeps its first fault
 * while the calls after it run on, and that fault ends the parse. Rules that compare taps and
 * shots with the frame count wait until the last line is read.
 */
#include "ProbesFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>

namespace fw::test {

bool holds(int left, Compare op, int right)
{
    switch (op) {
    case Compare::Less:
        return left < right;
    case Compare::Greater:
        return left > right;
    case Compare::LessOrEqual:
        return left <= right;
    case Compare::GreaterOrEqual:
        return left >= right;
    case Compare::Equal:
        return left == right;
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler
    // that warns about unhandled enumerators can point here when one is added; symbol() is built
    // the same way.
    return false;
}

const char* symbol(Compare op)
{
    switch (op) {
    case Compare::Less:
        return "<";
    case Compare::Greater:
        return ">";
    case Compare::LessOrEqual:
        return "<=";
    case Compare::GreaterOrEqual:
        return ">=";
    case Compare::Equal:
        return "=";
    }
    return "?";
}

namespace {

// With channel -1 only the number counts, so a constant and a channel go through the same
// comparison. For c.g = 40 the term g+100 gives 140, and the term 200 gives 200 whatever the
// pixel. The sum is not clamped to 0..255.
int value(const PixelTest::Term& term, const Rgb& c)
{
    const int channels[] = {c.r, c.g, c.b};
    return (term.channel >= 0 ? channels[term.channel] : 0) + term.add;
}

// Gives a term in its shortest form: a zero offset is dropped, so r+0 comes out as r. A negative
// offset needs no sign added, since to_string() writes the minus itself.
std::string termText(const PixelTest::Term& term)
{
    if (term.channel < 0) {
        return std::to_string(term.add);
    }
    std::string text(1, "rgb"[term.channel]);
    if (term.add > 0) {
        text += "+" + std::to_string(term.add);
    } else if (term.add < 0) {
        text += std::to_string(term.add);
    }
    return text;
}

// A whole number in `text`, all of it; false when there is none or it does
// not fit an int.
bool wholeNumber(const std::string& text, int* n)
{
    // A sign is skipped only when something follows it, so a lone "-" goes on to the digit loop
    // and is refused there. The test below then catches just the empty text.
    size_t i = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (size_t j = i; j < text.size(); ++j) {
        // isdigit() is undefined for negative values other than EOF, which a plain char can hold
        // for bytes beyond ASCII; hence the cast, here and at the other character tests.
        if (!std::isdigit(static_cast<unsigned char>(text[j]))) {
            return false;
        }
    }
    // strtoll() reports overflow through errno and never clears it, so an old value would look
    // like a failure. The INT_MIN and INT_MAX test is still needed: 3000000000 fits a long long
    // but not an int.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    *n = static_cast<int>(v);
    return true;
}

// The rest of one line, read a piece at a time; the first fault is kept.
class LineReader {
public:
    explicit LineReader(std::string line) : _line(std::move(line)) {}

    // An empty message means no fault, so every call of fail() must pass some text.
    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }
    // Callers go on reading after a fault, with placeholder values, so a later fault may only
    // follow from the first. Keeping the first reports the cause.
    void fail(const std::string& why)
    {
        if (_error.empty()) {
            _error = why;
        }
    }

    bool atEnd()
    {
        skipBlanks();
        return _at >= _line.size();
    }

    // The next run of non-blank characters; "" at the end.
    std::string word()
    {
        skipBlanks();
        const size_t start = _at;
        while (_at < _line.size() && !std::isspace(static_cast<unsigned char>(_line[_at]))) {
            ++_at;
        }
        return _line.substr(start, _at - start);
    }

    // The next word as a whole number from `least` up; `what` names it in
    // the error.
    int number(const char* what, int least)
    {
        // On a fault the result is a placeholder: 0 for a missing word or one that is no number,
        // but the number itself when it is merely below `least`. Callers that compute with it test
        // failed() first.
        const std::string text = word();
        int n = 0;
        if (text.empty()) {
            fail(std::string(what) + " is missing");
        } else if (!wholeNumber(text, &n) || n < least) {
            fail(std::string(what) + " must be a whole number of at least " + std::to_string(least) + ", not '" + text +
                 "'");
        }
        return n;
    }

    // The next piece, in double quotes, unescaped.
    std::string quoted()
    {
        skipBlanks();
        if (_at >= _line.size() || _line[_at] != '"') {
            fail("the text must stand in double quotes");
            return "";
        }
        std::string text;
        // Starts past the opening quote. On the closing one, _at is left just after it, so that
        // expectEnd() can still object to whatever follows the text.
        for (++_at; _at < _line.size(); ++_at) {
            const char c = _line[_at];
            if (c == '"') {
                ++_at;
                return text;
            }
            if (c == '\\') {
                // A backslash as the line's last character has nothing after it; the '\0' matches
                // no known escape and so ends in the error.
                const char next = _at + 1 < _line.size() ? _line[_at + 1] : '\0';
                if (next == 'n') {
                    text += '\n';
                } else if (next == '"' || next == '\\') {
                    text += next;
                } else {
                    fail(std::string("unknown escape '\\") + next + "' (there are \\\" \\\\ and \\n)");
                    return "";
                }
                // Steps onto the escaped character, and the loop's own ++_at then steps past it.
                // Without this, the quote in \" would be seen again and close the text.
                ++_at;
            } else {
                text += c;
            }
        }
        fail("the text has no closing quote");
        return "";
    }

    // What is left, without its blanks at either end.
    std::string rest()
    {
        skipBlanks();
        size_t end = _line.size();
        while (end > _at && std::isspace(static_cast<unsigned char>(_line[end - 1]))) {
            --end;
        }
        std::string text = _line.substr(_at, end - _at);
        // Uses up the trimmed blanks too, so atEnd() is true afterwards and expectEnd() passes on
        // lines that end in free words.
        _at = _line.size();
        return text;
    }

    void expectEnd()
    {
        if (!failed() && !atEnd()) {
            fail("unexpected '" + rest() + "' at the end");
        }
    }

private:
    // isspace() counts '\r' as blank, so a line from a file with CRLF endings reads like any
    // other. Each reading method calls this first, and _at never goes past _line.size().
    void skipBlanks()
    {
        while (_at < _line.size() && std::isspace(static_cast<unsigned char>(_line[_at]))) {
            ++_at;
        }
    }

    std::string _line;
    size_t _at = 0;
    std::string _error;
};

bool readCompare(const std::string& text, size_t* at, Compare* op)
{
    // The two-character symbols must come first. With "<" ahead of "<=", the text "r<=200" would
    // match "<" and leave "=200" as the right term, which is no number.
    const struct {
        const char* text;
        Compare op;
    } symbols[] = {{"<=", Compare::LessOrEqual},
                   {">=", Compare::GreaterOrEqual},
                   {"<", Compare::Less},
                   {">", Compare::Greater},
                   {"=", Compare::Equal}};
    for (const auto& s : symbols) {
        if (text.compare(*at, std::string(s.text).size(), s.text) == 0) {
            *at += std::string(s.text).size();
            *op = s.op;
            return true;
        }
    }
    return false;
}

// Expects a fresh Term: a plain number sets only `add` and relies on `channel` still being -1.
bool readTerm(const std::string& text, PixelTest::Term* term)
{
    if (text.empty()) {
        return false;
    }
    const std::string channels = "rgb";
    const size_t channel = channels.find(text[0]);
    if (channel == std::string::npos) {
        return wholeNumber(text, &term->add);
    }
    term->channel = static_cast<int>(channel);
    // The sign is demanded here because wholeNumber() also takes unsigned digits, which would let
    // "g100" through as g+100. The sign stays in the text passed on, so "g-20" gives -20.
    return text.size() == 1 || ((text[1] == '+' || text[1] == '-') && wholeNumber(text.substr(1), &term->add));
}

// One comparison, as "g+100<r".
bool readComparison(const std::string& text, PixelTest::Comparison* comparison)
{
    const size_t opAt = text.find_first_of("<>=");
    if (opAt == std::string::npos) {
        return false;
    }
    // readCompare() has to run first in the chain, as it moves `after` past the symbol. In
    // "g+100<r", opAt is 5 and `after` becomes 6, giving the terms "g+100" and "r". A second
    // symbol, as in "r<g<b", lands in the right term "g<b" and is refused by readTerm().
    size_t after = opAt;
    return readCompare(text, &after, &comparison->op) && readTerm(text.substr(0, opAt), &comparison->left) &&
           readTerm(text.substr(after), &comparison->right);
}

// Fills a Probes it does not own, which must outlive it. One reader serves one whole file, since
// its members hold what earlier lines have set. Checks are appended even when their line has a
// fault, so the record counts only if every read() returned true.
class ProbesReader {
public:
    explicit ProbesReader(Probes* probes) : _probes(probes) {}

    // One line; false with `error` set when it is wrong.
    bool read(int lineNumber, const std::string& line, std::string* error)
    {
        LineReader in(line);
        if (in.atEnd()) {
            return true;
        }
        const std::string first = in.word();
        // The atEnd() test above guarantees that `first` has a character to look at.
        if (first[0] == '#') {
            return true;
        }
        readLine(lineNumber, first, in);
        if (in.failed()) {
            *error = "line " + std::to_string(lineNumber) + ": " + in.error();
            return false;
        }
        return true;
    }

private:
    void readLine(int lineNumber, const std::string& first, LineReader& in)
    {
        if (first == "frames") {
            // The count starts at -1 and a valid line sets at least 1, so anything from 0 up means
            // an earlier line has set it.
            if (_probes->frames >= 0) {
                in.fail("a second 'frames' line");
            }
            _probes->frames = in.number("the frame count", 1);
        } else if (first == "size") {
            readSize(in);
        } else if (first == "env") {
            readEnv(in);
        } else if (first == "publisher") {
            if (in.word() != "loopback") {
                in.fail("'publisher' takes 'loopback'");
            }
            _probes->publisher = true;
        } else if (first == "tap") {
            Probes::Tap tap;
            tap.x = in.number("x", 0);
            tap.y = in.number("y", 0);
            if (!in.failed() && in.word() != "at") {
                in.fail("'tap X Y' goes on with 'at FRAME'");
            }
            tap.frame = in.number("the frame", 1);
            _probes->taps.push_back(tap);
        } else if (first == "shot") {
            if (in.word() != "at") {
                in.fail("'shot' goes on with 'at FRAME'");
            }
            // At least 1, because frame 0 in a check stands for the last frame, which is also what
            // _shot holds before any shot line.
            _shot = in.number("the frame", 1);
            // A frame may be named again to return to it, but is listed once: shots at 5, 9 and 5
            // leave {5, 9} in the list and 5 as the current frame.
            if (!in.failed() &&
                std::find(_probes->shots.begin(), _probes->shots.end(), _shot) == _probes->shots.end()) {
                _probes->shots.push_back(_shot);
            }
        } else if (first == "tolerance") {
            _tolerance = in.number("the tolerance", 0);
        } else if (first == "colour") {
            readColourName(in);
        } else if (first == "stdout" || first == "stderr") {
            readLog(lineNumber, first == "stdout" ? LogCheck::Stream::Out : LogCheck::Stream::Err, in);
        } else if (first == "pixel") {
            PointCheck check;
            check.line = lineNumber;
            // Copies the current shot, so a later shot line leaves this check alone. The reads
            // below must keep the order of the words on the line.
            check.frame = _shot;
            check.x = in.number("x", 0);
            check.y = in.number("y", 0);
            check.test = readTest(in);
            check.what = readWhat(in);
            _probes->points.push_back(check);
        } else if (first == "count") {
            readCount(lineNumber, in);
        } else {
            in.fail("unknown word '" + first +
                    "' (a line starts with frames, size, env, publisher, tap, shot, tolerance, colour, stdout, "
                    "stderr, pixel or count)");
        }
        // Runs for every kind of line, so no branch has to look for surplus words itself.
        in.expectEnd();
    }

    void readSize(LineReader& in)
    {
        const std::string text = in.word();
        const size_t x = text.find('x');
        int width = 0;
        int height = 0;
        // Cutting at the first x refuses "1x2x3", whose height would be "2x3". Width and height
        // are stored only when both are good.
        if (x == std::string::npos || !wholeNumber(text.substr(0, x), &width) ||
            !wholeNumber(text.substr(x + 1), &height) || width < 1 || height < 1) {
            in.fail("the size must be WxH, as 960x640, not '" + text + "'");
            return;
        }
        _probes->width = width;
        _probes->height = height;
    }

    void readEnv(LineReader& in)
    {
        const std::string text = in.word();
        // Only the first = splits, so A=B=C sets A to "B=C". The value may be empty, but cannot
        // hold blanks because word() stops at them.
        const size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0) {
            in.fail("the variable must be NAME=VALUE, not '" + text + "'");
            return;
        }
        _probes->env.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }

    void readColourName(LineReader& in)
    {
        const std::string name = in.word();
        // These rules keep names apart from the other tests in readTest(), which takes a word with
        // < > or = for comparisons and one starting with a digit for R,G,B.
        if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])) ||
            name.find_first_of(",<>=") != std::string::npos) {
            in.fail("a colour's name starts with a letter and has no , < > or =, not '" + name + "'");
            return;
        }
        if (_colours.count(name)) {
            in.fail("the colour '" + name + "' is named twice");
            return;
        }
        Rgb colour{0, 0, 0};
        if (readRgb(in.word(), &colour, in)) {
            _colours[name] = colour;
        }
    }

    void readLog(int lineNumber, LogCheck::Stream stream, LineReader& in)
    {
        LogCheck check;
        check.line = lineNumber;
        check.stream = stream;
        const std::string kind = in.word();
        if (kind == "has") {
            check.kind = LogCheck::Kind::Has;
        } else if (kind == "lacks") {
            check.kind = LogCheck::Kind::Lacks;
        } else if (kind == "once") {
            check.kind = LogCheck::Kind::Once;
        } else {
            in.fail("after stdout or stderr comes has, lacks or once, not '" + kind + "'");
            return;
        }
        check.text = in.quoted();
        if (!in.failed() && check.text.empty()) {
            in.fail("the text is empty");
        }
        _probes->logs.push_back(check);
    }

    void readCount(int lineNumber, LineReader& in)
    {
        CountCheck check;
        check.line = lineNumber;
        check.frame = _shot;
        check.x0 = in.number("x0", 0);
        check.y0 = in.number("y0", 0);
        check.x1 = in.number("x1", 0);
        check.y1 = in.number("y1", 0);
        // The upper edges are exclusive, so x0 = 10 with x1 = 11 is one column and equal edges
        // hold nothing.
        if (!in.failed() && (check.x1 <= check.x0 || check.y1 <= check.y0)) {
            in.fail("the box is empty: x1 must be past x0 and y1 past y0");
        }
        // The step is optional, so the next word is read from a copy of the reader. `in` stays in
        // front of it, and readTest() still gets the word when it is not "step".
        LineReader lookAhead = in;
        if (lookAhead.word() == "step") {
            in.word();
            check.step = in.number("the step", 1);
        }
        check.test = readTest(in);
        const std::string op = in.word();
        size_t at = 0;
        // The symbol must be a whole word: for "<5", readCompare() stops at 1 while the word has 2
        // characters, so it is refused.
        if (!in.failed() && (!readCompare(op, &at, &check.op) || at != op.size())) {
            in.fail("the count's comparison must be one of < > <= >= =, not '" + op + "'");
        }
        check.count = in.number("the count", 0);
        check.what = readWhat(in);
        _probes->counts.push_back(check);
    }

    // Sorts the word by its characters: with < > or = it is comparisons (r>200,g<50), with a
    // leading digit a colour (60,70,90), otherwise a name looked up in _colours. The tolerance is
    // copied in, so a later tolerance line does not change this test.
    PixelTest readTest(LineReader& in)
    {
        PixelTest test;
        test.tolerance = _tolerance;
        const std::string text = in.word();
        if (in.failed()) {
            return test;
        }
        if (text.empty()) {
            in.fail("no test of the pixel (a colour or comparisons)");
        } else if (text.find_first_of("<>=") != std::string::npos) {
            test.byColour = false;
            // A comma at the end stands before a comparison left out.
            std::istringstream parts(text.back() == ',' ? text + "," : text);
            // getline() yields no empty piece after a final comma, so "r>200," would pass as one
            // comparison. Doubling that comma yields an empty second piece, which readComparison()
            // refuses.
            for (std::string part; std::getline(parts, part, ',');) {
                PixelTest::Comparison comparison;
                if (!readComparison(part, &comparison)) {
                    in.fail("'" + part + "' is no comparison such as r>200 or r<g+10");
                    break;
                }
                test.comparisons.push_back(comparison);
            }
        } else if (std::isdigit(static_cast<unsigned char>(text[0]))) {
            readRgb(text, &test.colour, in);
        } else {
            const auto named = _colours.find(text);
            if (named == _colours.end()) {
                in.fail("no colour named '" + text + "' (name it first with a colour line)");
            } else {
                test.colour = named->second;
            }
        }
        return test;
    }

    static bool readRgb(const std::string& text, Rgb* colour, LineReader& in)
    {
        std::istringstream parts(text);
        int channels[3] = {0, 0, 0};
        int n = 0;
        for (std::string part; std::getline(parts, part, ',');) {
            // n == 3 is tested first, so a fourth part never reaches channels[3].
            if (n == 3 || !wholeNumber(part, &channels[n]) || channels[n] < 0 || channels[n] > 255) {
                n = -1;
                break;
            }
            ++n;
        }
        // "60,70,90," splits into three good parts, so its last comma needs a test of its own.
        // Empty text leaves n at 0 and stops at the first condition, before back() is called on
        // it.
        if (n != 3 || text.back() == ',') {
            in.fail("a colour is R,G,B of 0 to 255, not '" + text + "'");
            return false;
        }
        *colour = {channels[0], channels[1], channels[2]};
        return true;
    }

    static std::string readWhat(LineReader& in)
    {
        std::string what = in.rest();
        if (!in.failed() && what.empty()) {
            in.fail("the check has no words saying what it looks at");
        }
        return what;
    }

    Probes* _probes;
    int _tolerance = 3;
    int _shot = 0;
    std::map<std::string, Rgb> _colours;
};

} // namespace

bool PixelTest::passes(const Rgb& c) const
{
    if (byColour) {
        // The limits are inclusive: a channel of 60 with tolerance 3 accepts 57 to 63. All three
        // channels must be within them.
        return std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
               std::abs(c.b - colour.b) <= tolerance;
    }
    // An empty list would pass any pixel; readTest() does not leave one without also recording a
    // fault.
    for (const Comparison& comparison : comparisons) {
        if (!holds(value(comparison.left, c), comparison.op, value(comparison.right, c))) {
            return false;
        }
    }
    return true;
}

std::string PixelTest::describe() const
{
    std::ostringstream text;
    if (byColour) {
        text << colour << " within " << tolerance;
        return text.str();
    }
    for (size_t i = 0; i < comparisons.size(); ++i) {
        text << (i ? "," : "") << termText(comparisons[i].left) << symbol(comparisons[i].op)
             << termText(comparisons[i].right);
    }
    return text.str();
}

bool parseProbes(const std::string& text, Probes* probes, std::string* error)
{
    *probes = Probes();
    // The record was just reset, so nothing from an earlier parse survives. After a failure it may
    // be partly filled, and on success `error` is left untouched.
    ProbesReader reader(probes);
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!reader.read(lineNumber, line, error)) {
            return false;
        }
    }
    // Checked after the loop because the frames line may stand anywhere, even below the taps and
    // shots that depend on it.
    if (probes->frames < 0) {
        *error = "no 'frames' line: how many frames to run";
        return false;
    }
    for (const Probes::Tap& tap : probes->taps) {
        // With 31 frames, a tap or shot at frame 30 is the latest allowed and 31 is refused.
        if (tap.frame >= probes->frames) {
            *error = "a tap after frame " + std::to_string(tap.frame) + " of " + std::to_string(probes->frames);
            return false;
        }
    }
    for (int shot : probes->shots) {
        if (shot >= probes->frames) {
            *error = "a shot at frame " + std::to_string(shot) + " of " + std::to_string(probes->frames) +
                     " (the last frame's picture needs no shot line)";
            return false;
        }
    }
    return true;
}

int occurrences(const std::string& in, const std::string& text)
{
    int n = 0;
    // Searching on from at + 1 rather than past the match is what counts overlaps: "aa" stands
    // twice in "aaa". An empty text would match at every position, so it is made to count 0.
    for (size_t at = in.find(text); !text.empty() && at != std::string::npos; at = in.find(text, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace fw::test
