// Every picture the SDK's code can ask its bundle for is in the shipped
// bundle. The names are read from the sources themselves: each string
// literal ending in a picture's extension, and each name built with `+`
// from literals and parts whose values the scan knows (a loop's counter, or
// a run-time value listed in a small table below). A name built in a way
// the scan cannot follow is reported, never skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plat/ui/Image.h"

namespace cvtest::bundlepictures {
namespace {

namespace fs = std::filesystem;

// A part of a picture name that the code reads at run time, as it is
// written in its file (spaces folded), and every value it can take.
struct BuiltPart {
    // The path is relative to the source root with forward slashes, the form the directory walk
    // produces, and it is compared exactly.
    std::string file;
    // The match is on text, not on meaning: renaming a variable or adding a bracket in the source
    // makes this row miss, and the scan then reports the name.
    std::string expression;
    std::vector<std::string> values;
};

// The run-time parts of the SDK's picture names. Keep each row to what the
// code can really produce there.
const std::vector<BuiltPart>& sdkBuiltParts()
{
    static const std::vector<BuiltPart> parts = {
        // A server button's mark: "normal", or for the recommended servers
        // "new" (the first) and "hot".
        {"ServerList/BQServerListView.cpp", "key", {"normal", "new", "hot"}},
        // The hint of a player without questions, one per language area the
        // SDK tells from the device's languages.
        {"Service/BQServiceOnlineView.cpp",
         "(area.empty() ? std::string(\"en\") : area)",
         {"en", "id", "th", "ko", "zh-Hans", "zh-Hant"}},
    };
    return parts;
}

struct Literal {
    size_t begin = 0; // the opening quote
    size_t end = 0;   // past the closing quote
    // The contents are only roughly unescaped: the backslash is dropped and the next character
    // kept, so \" gives a quote but \n gives the letter n.
    std::string text;
};

// The source with its comments blanked (lines kept), the same with the
// literals' insides blanked too, and the string literals.
struct Tokens {
    // Both texts keep the length of the source, because characters are replaced one for one. An
    // offset found in `masked` therefore points at the same place in `code`, which the scanner
    // relies on throughout.
    std::string code;
    std::string masked;
    std::vector<Literal> literals;
};

bool identifierChar(char c)
{
    // The cast is needed because a negative char passed to isalnum is undefined behaviour.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

Tokens tokenize(const std::string& source)
{
    Tokens t;
    t.code = source;
    t.masked = source;
    // Line breaks survive so that line numbers can still be counted. With `code` set the span is
    // wiped from both texts, as for comments; otherwise only from the masked one.
    auto blank = [&t](size_t from, size_t to, bool code) {
        for (size_t i = from; i < to; ++i) {
            if (t.masked[i] != '\n') {
                t.masked[i] = ' ';
                if (code) {
                    t.code[i] = ' ';
                }
            }
        }
    };
    size_t i = 0;
    const size_t n = source.size();
    while (i < n) {
        const char c = source[i];
        if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            const size_t stop = source.find('\n', i);
            const size_t to = stop == std::string::npos ? n : stop;
            blank(i, to, true);
            i = to;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            const size_t stop = source.find("*/", i + 2);
            const size_t to = stop == std::string::npos ? n : stop + 2;
            blank(i, to, true);
            i = to;
        } else if (c == '"') {
            Literal literal;
            literal.begin = i;
            // An R makes the literal raw only if it is not the tail of a longer identifier:
            // FOOR"..." is an ordinary literal, while R, uR, UR, LR and u8R start raw ones.
            const bool raw = i > 0 && source[i - 1] == 'R' &&
                             (i < 2 || !identifierChar(source[i - 2]) || source[i - 2] == 'u' || source[i - 2] == 'U' ||
                              source[i - 2] == 'L' || source[i - 2] == '8');
            size_t j = i + 1;
            if (raw) {
                const size_t open = source.find('(', j);
                // In R"x(ab)x" the delimiter is x, so the literal ends at )x" and a quote or
                // bracket inside does not close it early. A literal that never closes swallows the
                // rest of the source and keeps an empty text.
                const std::string closing = ")" + source.substr(j, open - j) + "\"";
                const size_t stop = open == std::string::npos ? std::string::npos : source.find(closing, open);
                const size_t to = stop == std::string::npos ? n : stop + closing.size();
                if (open != std::string::npos && stop != std::string::npos) {
                    literal.text = source.substr(open + 1, stop - open - 1);
                }
                j = to;
            } else {
                while (j < n && source[j] != '"' && source[j] != '\n') {
                    if (source[j] == '\\' && j + 1 < n) {
                        literal.text += source[j + 1];
                        j += 2;
                    } else {
                        literal.text += source[j++];
                    }
                }
                j = std::min(n, j + 1);
            }
            literal.end = j;
            // The quotes themselves stay in the masked text, since readName recognises a literal
            // by the quote just left of it.
            blank(i + 1, j - 1, false);
            t.literals.push_back(std::move(literal));
            // Character literals have to be stepped over, or the quote in '"' would open a string
            // and shift every literal after it.
            i = j;
        } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(source[i - 1])) != 0)) {
            // A character literal (a quote after a digit separates digits).
            size_t j = i + 1;
            while (j < n && source[j] != '\'' && source[j] != '\n') {
                j += source[j] == '\\' ? 2 : 1;
            }
            j = std::min(n, j + 1);
            blank(i + 1, j - 1, false);
            i = j;
        } else {
            ++i;
        }
    }
    return t;
}

// Runs of white space become one space, and those at either end vanish, because a space is written
// only ahead of a later character. "a \n  b " becomes "a b", so a table row matches code that is
// broken over lines.
std::string folded(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += c;
    }
    return out;
}

const std::regex& pictureExtension()
{
    static const std::regex extension(R"(\.(png|jpe?g)$)", std::regex::icase);
    return extension;
}

// The whole name must fit, starting with a letter or digit. "%d.png" fails on its first character
// and a bare ".png" has nothing before the dot, which is how formatted or appended names come to
// be reported.
bool isPictureName(const std::string& name)
{
    static const std::regex form(R"(^[A-Za-z0-9][A-Za-z0-9_.-]*\.(png|jpe?g)$)", std::regex::icase);
    return std::regex_match(name, form);
}

// What the scan found in the sources.
struct Scan {
    std::map<std::string, std::string> names; // picture name -> where it is first asked for
    std::vector<std::string> problems;        // names built in ways the scan cannot follow
    std::set<std::string> usedParts;          // the table's rows that were needed
};

// One scanner serves one source. It starts from each literal that ends in a picture extension,
// walks left over what is added before it, and multiplies out the values of the parts. Findings go
// into the caller's Scan, which gathers across files and, like the parts table, must outlive the
// scanner.
class FileScanner {
public:
    FileScanner(std::string file, const std::string& source, std::string header, const std::vector<BuiltPart>& parts,
                Scan& scan)
        : _file(std::move(file)), _tokens(tokenize(source)), _header(tokenize(header).code), _parts(parts), _scan(scan)
    {
    }

    void run()
    {
        for (const Literal& literal : _tokens.literals) {
            if (std::regex_search(literal.text, pictureExtension())) {
                readName(literal);
            }
        }
    }

private:
    struct Part {
        bool literal = false;
        std::string text;
    };

    // Lines are counted from 1. The count holds because blanking leaves the line breaks in place.
    std::string where(size_t at) const
    {
        const auto line = std::count(_tokens.code.begin(), _tokens.code.begin() + static_cast<long>(at), '\n') + 1;
        return _file + ":" + std::to_string(line);
    }

    // It returns nothing, so readName can report and leave in one statement.
    void problem(size_t at, const std::string& what) { _scan.problems.push_back(where(at) + ": " + what); }

    // Comments are spaces in the masked text, so a comment between two parts of a name is passed
    // over too.
    size_t skipSpaceBack(size_t at) const
    {
        while (at > 0 && std::isspace(static_cast<unsigned char>(_tokens.masked[at - 1])) != 0) {
            --at;
        }
        return at;
    }

    const Literal* literalEndingAt(size_t end) const
    {
        for (const Literal& literal : _tokens.literals) {
            if (literal.end == end) {
                return &literal;
            }
        }
        return nullptr;
    }

    // The start of the operand that ends at `end`, or npos when it is not
    // one the scan can read (a name, a call, a bracketed expression).
    size_t operandStart(size_t end) const
    {
        const std::string& m = _tokens.masked;
        size_t at = end;
        // A call or bracketed expression is crossed as a whole first. Brackets inside literals are
        // blanked in the masked text and cannot upset the depth, and reaching the start of the
        // source with a bracket still open gives npos.
        if (at > 0 && (m[at - 1] == ')' || m[at - 1] == ']')) {
            int depth = 0;
            do {
                --at;
                if (m[at] == ')' || m[at] == ']') {
                    ++depth;
                } else if (m[at] == '(' || m[at] == '[') {
                    --depth;
                }
            } while (at > 0 && depth > 0);
            if (depth != 0) {
                return std::string::npos;
            }
        }
        // What stands before the brackets belongs to the operand: from `(i)` the walk takes in
        // to_string, the colons and std, and stops at a space or an operator. Members reached by a
        // dot or an arrow are followed as well.
        for (;;) {
            if (at > 0 && (identifierChar(m[at - 1]) || m[at - 1] == ':' || m[at - 1] == '.')) {
                --at;
            } else if (at > 1 && m[at - 1] == '>' && m[at - 2] == '-') {
                at -= 2;
            } else {
                break;
            }
        }
        // Not having moved means that the text before `end` is no operand this walk knows, such as
        // a closing brace.
        return at == end ? std::string::npos : at;
    }

    // For "t-" + std::to_string(i) + "-w.png" the walk begins at the last literal, puts the call
    // in front, then "t-", and stops at the bracket of the enclosing call. Any part it cannot read
    // ends the whole name with a report, so a half-read name is never recorded.
    void readName(const Literal& last)
    {
        const std::string& m = _tokens.masked;
        std::vector<Part> parts{{true, last.text}};
        size_t at = last.begin;
        for (;;) {
            const size_t before = skipSpaceBack(at);
            if (before > 0 && m[before - 1] == '"') {
                // Adjacent literals are one.
                const Literal* literal = literalEndingAt(before);
                if (literal == nullptr) {
                    return problem(at, "cannot read the literal before \"" + last.text + "\"");
                }
                parts.insert(parts.begin(), Part{true, literal->text});
                at = literal->begin;
                continue;
            }
            // A single plus joins parts, while `++` is an increment and ends the name, as does any
            // other character.
            if (before == 0 || m[before - 1] != '+' || (before > 1 && m[before - 2] == '+')) {
                break;
            }
            const size_t end = skipSpaceBack(before - 1);
            if (end > 0 && m[end - 1] == '"') {
                const Literal* literal = literalEndingAt(end);
                if (literal == nullptr) {
                    return problem(at, "cannot read the literal before \"" + last.text + "\"");
                }
                parts.insert(parts.begin(), Part{true, literal->text});
                at = literal->begin;
                continue;
            }
            const size_t start = operandStart(end);
            if (start == std::string::npos) {
                return problem(at, "cannot read what is added before \"" + last.text + "\"");
            }
            // The span is located in the masked text but copied from `code`, because a table row
            // may contain literals such as "en" that are blank in the masked one.
            parts.insert(parts.begin(), Part{false, folded(_tokens.code.substr(start, end - start))});
            at = start;
        }
        // The walk only goes left, so a plus on the right is looked for separately: in "x.png" +
        // suffix the extension is not the end of the name.
        size_t after = last.end;
        while (after < m.size() && std::isspace(static_cast<unsigned char>(m[after])) != 0) {
            ++after;
        }
        if (after < m.size() && m[after] == '+' && !(after + 1 < m.size() && m[after + 1] == '+')) {
            return problem(last.begin, "a name goes on past its extension: \"" + last.text + "\" + ...");
        }

        // Starting from one empty name, every part multiplies the list by its values: "m-", then
        // {a, b}, then ".png" gives m-a.png and m-b.png.
        std::vector<std::string> names{""};
        for (const Part& part : parts) {
            std::vector<std::string> values;
            if (part.literal) {
                values.push_back(part.text);
            } else if (!valuesOf(part.text, at, &values)) {
                // valuesOf has already reported why it failed, so a second report here would count
                // the same problem twice.
                return;
            }
            std::vector<std::string> longer;
            for (const std::string& name : names) {
                for (const std::string& value : values) {
                    longer.push_back(name + value);
                }
            }
            names = std::move(longer);
        }
        for (const std::string& name : names) {
            if (!isPictureName(name)) {
                problem(at, "\"" + name + "\" is not a picture name this scan can read (built another way?)");
                continue;
            }
            // emplace keeps an existing entry, so a name asked for in several places stays tied to
            // the first one found.
            _scan.names.emplace(name, where(at));
        }
    }

    // The values a run-time part takes: a loop counter's range, or the
    // table's row for it.
    bool valuesOf(const std::string& expression, size_t at, std::vector<std::string>* values)
    {
        // Only a plain variable qualifies. std::to_string(i + 1) does not match and needs a row in
        // the table.
        static const std::regex counter(R"(^std::to_string\((\w+)\)$)");
        std::smatch match;
        if (std::regex_match(expression, match, counter)) {
            return loopValues(match[1].str(), at, values);
        }
        for (const BuiltPart& part : _parts) {
            if (part.file == _file && part.expression == expression) {
                *values = part.values;
                // The row is marked as used so that the bundle test can find rows that no source
                // needs any more.
                _scan.usedParts.insert(part.file + ": " + part.expression);
                return true;
            }
        }
        problem(at, "cannot tell which values `" + expression + "` takes in a picture name: list them");
        return false;
    }

    // The counter of the nearest loop above that counts it up.
    bool loopValues(const std::string& variable, size_t at, std::vector<std::string>* values)
    {
        // The variable holds only word characters, so it can be put into the pattern unescaped.
        // The groups are the start, the comparison and the end of the loop.
        const std::regex loop(R"(for\s*\(\s*(?:int|size_t|unsigned)\s+)" + variable + R"(\s*=\s*(\w+)\s*;\s*)" +
                              variable + R"(\s*(<=|<)\s*(\w+)\s*;)");
        // The match results point into this string, so it has to be a named variable that lives
        // until the last use of `found`.
        const std::string above = _tokens.code.substr(0, at);
        std::smatch found;
        bool any = false;
        // Each later match overwrites the earlier one, which leaves the loop closest before the
        // name in the text.
        for (auto it = std::sregex_iterator(above.begin(), above.end(), loop); it != std::sregex_iterator(); ++it) {
            found = *it;
            any = true;
        }
        long from = 0;
        long to = 0;
        if (!any || !constant(found[1].str(), &from) || !constant(found[3].str(), &to)) {
            problem(at, "cannot tell the range of `" + variable + "` in a picture name");
            return false;
        }
        // The range is half open from here on: `i = 1; i <= 3` becomes 1 up to but not including
        // 4, giving 1, 2 and 3.
        if (found[2].str() == "<=") {
            ++to;
        }
        if (to - from > 1000) {
            problem(at, "the range of `" + variable + "` is too long to be pictures");
            return false;
        }
        for (long v = from; v < to; ++v) {
            values->push_back(std::to_string(v));
        }
        return true;
    }

    // A number, or a named constant of this file or its header.
    bool constant(const std::string& token, long* value) const
    {
        // The token came from a \w+ group and so has a first character. stol stops at the first
        // non-digit, so 12u reads as 12.
        if (std::isdigit(static_cast<unsigned char>(token[0])) != 0) {
            *value = std::stol(token);
            return true;
        }
        const std::regex definition(R"((?:constexpr|const)\s+(?:int|size_t|unsigned)\s+)" + token +
                                    R"(\s*(?:=\s*|\{\s*)(\d+)\s*\}?\s*;)");
        std::smatch match;
        // The file's own definition wins over the header's. Both texts have their comments
        // blanked, so a constant that is commented out is not picked up.
        for (const std::string* text : {&_tokens.code, &_header}) {
            if (std::regex_search(*text, match, definition)) {
                *value = std::stol(match[1].str());
                return true;
            }
        }
        return false;
    }

    std::string _file;
    Tokens _tokens;
    std::string _header;
    const std::vector<BuiltPart>& _parts;
    Scan& _scan;
};

void scanSource(const std::string& file, const std::string& source, const std::string& header,
                const std::vector<BuiltPart>& parts, Scan& scan)
{
    FileScanner(file, source, header, parts, scan).run();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// text, not an error.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> namesOf(const Scan& scan)
{
    std::set<std::string> names;
    for (const auto& entry : scan.names) {
        names.insert(entry.first);
    }
    return names;
}

// Each row is a small source with the names it must yield and the number of reports. A row with a
// report yields no name, which shows that an unreadable name is not recorded in part.
TEST(BundlePicturesTest, TheScanExpandsBuiltNamesAndReportsWhatItCannotFollow)
{
    struct Case {
        const char* source;
        std::set<std::string> names;
        size_t problems;
    };
    // The expression is written just as folded() leaves it, and the file name equals the one
    // passed to scanSource; both must agree for the row to apply.
    const std::vector<BuiltPart> parts = {{"f.cpp", "(kind ? \"a\" : \"b\")", {"a", "b"}}};
    const Case cases[] = {
        {"f(\"plain.png\"); g(\"two\" \".jpg\"); // f(\"commented.png\")\n/* \"also.png\" */",
         {"plain.png", "two.jpg"},
         0},
        {"constexpr int kCount = 2;\nfor (int i = 0; i < kCount; ++i) { f(\"t-\" + std::to_string(i) + \"-w.png\"); }",
         {"t-0-w.png", "t-1-w.png"},
         0},
        {"for (int i = 1; i <= 3; ++i) f(\"s\" + std::to_string(i) + \".png\");", {"s1.png", "s2.png", "s3.png"}, 0},
        {"f(\"m-\" + (kind ? \"a\" : \"b\") + \".png\");", {"m-a.png", "m-b.png"}, 0},
        {"f(prefix + \".png\");", {}, 1},
        {"f(\"x\" + std::to_string(n) + \".png\");", {}, 1},
        {"name += \".png\";", {}, 1},
        {"f(\"x.png\" + suffix);", {}, 1},
        {"f(\"%d.png\");", {}, 1},
    };
    for (const Case& c : cases) {
        Scan scan;
        scanSource("f.cpp", c.source, "", parts, scan);
        EXPECT_EQ(namesOf(scan), c.names) << c.source;
        EXPECT_EQ(scan.problems.size(), c.problems) << c.source;
    }
}

TEST(BundlePicturesTest, EveryPictureTheSdkNamesIsInItsBundle)
{
    const fs::path root = CV_SDK_SOURCES;
    Scan scan;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) {
            continue;
        }
        fs::path header = path;
        header.replace_extension(".h");
        // A .cpp file gets the header of the same name beside it, as its loops may end at a
        // constant declared there. Headers are also scanned in their own right, with no second
        // text to search.
        const std::string headerText = path.extension() == ".cpp" && fs::exists(header) ? readFile(header) : "";
        scanSource(path.lexically_relative(root).generic_string(), readFile(path), headerText, sdkBuiltParts(), scan);
    }
    // Each problem becomes a failure of its own without stopping the test, so one run lists every
    // name that needs attention.
    for (const std::string& problem : scan.problems) {
        ADD_FAILURE() << problem;
    }
    // The table is checked in the other direction too: a row whose expression has left the sources
    // fails here instead of lingering.
    for (const BuiltPart& part : sdkBuiltParts()) {
        EXPECT_EQ(scan.usedParts.count(part.file + ": " + part.expression), 1u)
            << part.file << ": `" << part.expression << "` builds no picture name any more: update the table";
    }
    // The scan sees the names built in loops, not only the literal ones.
    EXPECT_EQ(scan.names.count("loading12.png"), 1u);

    const fs::path images = fs::path(CV_SHIPPED_BUNDLE) / "Images";
    for (const auto& [name, where] : scan.names) {
        std::string why;
        // The picture is read and not merely looked up, so a damaged file fails as a missing one
        // does, and the message carries the place that first asks for it.
        EXPECT_TRUE(plat::ui::Image::read((images / name).string(), &why))
            << where << " names " << name << ", which the bundle cannot show: " << why;
    }
}

} // namespace
} // namespace cvtest::bundlepictures
