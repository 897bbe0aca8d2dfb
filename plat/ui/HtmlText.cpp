/*
 * Turns a page into plain text in one pass from left to right. The loop in htmlToText looks at the
 * byte at i, takes it as markup, a character reference, white space or a character, and moves i
 * past what it used. Text goes to a TextWriter, which holds spaces and line breaks back as
 * requests and writes them only before the next piece, so requests at the start or end of the page
 * leave nothing behind. The loop stops at the end of the page or once the writer has cut the text
 * at its byte limit.
 */
#include "plat/ui/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace plat::ui {

namespace {

const char kReplacement[] = "\xef\xbf\xbd";
// An array, not a pointer, because the writer counts with sizeof: 4 here, the three bytes of the
// character and the closing zero, hence the "- 1" wherever it is used.
const char kEllipsis[] = "\xe2\x80\xa6";

struct Entity {
    const char* name;
    uint32_t codePoint;
};

// Names match exactly, case included, and only with a semicolon after them. The scan in
// reference() stops after 10 letters or digits, so a longer name added here would not be found.
const Entity kEntities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},      {"apos", '\''},    {"nbsp", 0xA0},
    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
    {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"bull", 0x2022},  {"middot", 0xB7},
    {"laquo", 0xAB},   {"raquo", 0xBB},   {"euro", 0x20AC},  {"pound", 0xA3},    {"yen", 0xA5},     {"cent", 0xA2},
    {"deg", 0xB0},     {"times", 0xD7},   {"divide", 0xF7},  {"para", 0xB6},     {"sect", 0xA7},
};

// Elements whose content a page does not show as text.
const char* const kHidden[] = {"script", "style", "head", "title", "template", "svg", "object", "iframe"};
// Elements that start and end a paragraph (a blank line around them).
const char* const kParagraphs[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre", "table", "ul", "ol"};
// Elements that start and end a line.
const char* const kBlocks[] = {"div",    "li",         "tr",   "section", "article", "header",  "footer",
                               "nav",    "aside",      "hr",   "dl",      "dt",      "dd",      "form",
                               "figure", "figcaption", "main", "address", "center",  "caption", "fieldset"};

// N comes from the array itself, so the lists can grow without a count to keep. The names are
// lower case and compared as they are, so the caller has to pass a lower-case name.
template <size_t N>
bool listed(const char* const (&names)[N], const std::string& name)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

// The no-break space is not among these, so it is written as a character and runs of it are not
// joined into one space.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Writes one code point as one to four bytes. Zero, surrogates and numbers past 0x10FFFF have no
// place in the text and become U+FFFD. The euro sign 0x20AC takes the three-byte branch: 0xE0 |
// 0x2, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC.
void appendCodePoint(std::string& out, uint32_t cp)
{
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        out += kReplacement;
    } else if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the well-formed UTF-8 character at i, or 0.
size_t utf8Length(const std::string& s, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t length = 0;
    uint32_t cp = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and lead bytes above 0xF4 only
    // numbers past the last code point. Leaving them out here is why the overlong test below needs
    // lengths 3 and 4 only.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop, which would otherwise read past the end when a character is cut off
    // there.
    if (i + length > s.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // A character spelt in more bytes than it needs is refused: E0 80 AF has the right shape but
    // gives 0x2F, which is below 0x800.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return 0;
    }
    return length;
}

// Whether the text at i starts with the word, letters compared without case.
bool startsWith(const std::string& s, size_t i, const char* word)
{
    // Only the text is lowered before comparing, so the word has to be lower case already.
    const size_t n = std::strlen(word);
    if (i + n > s.size()) {
        return false;
    }
    for (size_t k = 0; k < n; ++k) {
        if (std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) {
            return false;
        }
    }
    return true;
}

// The output and what is due before its next piece. Requests do not add up without limit: many
// spaces give one, and line feeds stop at two. After the first cut the writer is full and put()
// ignores what follows.
class TextWriter {
public:
    explicit TextWriter(size_t maxBytes) : _max(maxBytes) {}

    bool full() const { return _full; }
    void space() { _space = !_out.empty(); }
    // Asks for the next text to start after this many line feeds (1: a new
    // line, 2: a blank line between).
    void lines(int count) { _breaks = std::max(_breaks, _out.empty() ? 0 : count); }
    // A line break of its own: two in a row leave a blank line.
    void lineBreak() { _breaks = _out.empty() ? 0 : std::min(_breaks + 1, 2); }

    void put(const std::string& piece)
    {
        // An empty piece returns before the requests are cleared, so they still wait for the next
        // real text.
        if (_full || piece.empty()) {
            return;
        }
        std::string before;
        // A line break outranks a space: in "a <p>b" both are due before "b", and only the two
        // line feeds are written.
        if (_breaks > 0) {
            before.assign(static_cast<size_t>(_breaks), '\n');
        } else if (_space) {
            before = " ";
        }
        _breaks = 0;
        _space = false;
        const std::string all = before + piece;
        // Three bytes stay in reserve for the ellipsis, so it still fits when a later piece has to
        // be cut. With a limit of 10, pieces are taken whole up to a total of 7 bytes.
        if (_out.size() + all.size() + sizeof kEllipsis - 1 <= _max) {
            _out += all;
            return;
        }
        // Cut at a character's end so that the ellipsis still fits.
        size_t room = _max > _out.size() + sizeof kEllipsis - 1 ? _max - _out.size() - (sizeof kEllipsis - 1) : 0;
        room = std::min(room, all.size());
        // A byte of the form 10xxxxxx at the cut means the cut is inside a character, so it moves
        // back to that character's first byte. With room for 2 bytes of a three-byte character,
        // room drops to 0 and nothing of it is written.
        while (room > 0 && room < all.size() && (static_cast<unsigned char>(all[room]) & 0xC0) == 0x80) {
            --room;
        }
        _out += all.substr(0, room);
        // With a limit below three bytes not even the ellipsis fits, and the text stays empty.
        if (_out.size() + sizeof kEllipsis - 1 <= _max) {
            _out += kEllipsis;
        }
        _full = true;
    }

    // Moves the text out, so this is the last call on a writer. Requests still pending are dropped
    // with it.
    std::string take() { return std::move(_out); }

private:
    std::string _out;
    size_t _max;
    // Line feeds due before the next piece, 0 to 2. Two <br> in a row make it 2, and a <p> after
    // them leaves it at 2.
    int _breaks = 0;
    bool _space = false;
    bool _full = false;
};

// Decodes the character reference at i (which is '&'); answers its length,
// or 0 when it is none.
size_t reference(const std::string& html, size_t i, std::string* decoded)
{
    size_t k = i + 1;
    if (k < html.size() && html[k] == '#') {
        ++k;
        const bool hex = k < html.size() && (html[k] == 'x' || html[k] == 'X');
        k += hex ? 1 : 0;
        const size_t digits = k;
        // The cap applied at each digit keeps this from wrapping: 0x110000 * 16 + 15 still fits in
        // 32 bits. A number that reaches the cap is then written as U+FFFD.
        uint32_t cp = 0;
        while (k < html.size() && (hex ? std::isxdigit(static_cast<unsigned char>(html[k]))
                                       : std::isdigit(static_cast<unsigned char>(html[k])))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(html[k])));
            // Past the last code point the number only stays out of range.
            cp = std::min<uint32_t>(0x110000,
                                    cp * (hex ? 16 : 10) + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10));
            ++k;
        }
        // "&#" or "&#x" without a digit is no reference; the caller shows the "&" and reads on
        // behind it.
        if (k == digits) {
            return 0;
        }
        decoded->clear();
        appendCodePoint(*decoded, cp);
        // The semicolon is optional after a number but counted when present: "&#65;" answers 5,
        // and "&#65" before a space answers 4.
        return (k < html.size() && html[k] == ';' ? k + 1 : k) - i;
    }
    size_t end = k;
    while (end < html.size() && end - k < 10 && std::isalnum(static_cast<unsigned char>(html[end]))) {
        ++end;
    }
    if (end == k || end >= html.size() || html[end] != ';') {
        return 0;
    }
    const std::string name = html.substr(k, end - k);
    for (const Entity& entity : kEntities) {
        if (name == entity.name) {
            decoded->clear();
            appendCodePoint(*decoded, entity.codePoint);
            return end + 1 - i;
        }
    }
    return 0;
}

// Past the end of the tag that starts at i (after its '>', quoted values
// read whole).
size_t tagEnd(const std::string& html, size_t i)
{
    // The quote character that is open, or 0. Only the same character closes it, so the ">" in
    // title="a>b" does not end the tag, nor does an apostrophe within double quotes close the
    // value.
    char quote = 0;
    for (size_t k = i; k < html.size(); ++k) {
        const char c = html[k];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k + 1;
        }
    }
    return html.size();
}

} // namespace

std::string htmlToText(const std::string& html, size_t maxBytes)
{
    TextWriter out(maxBytes);
    size_t i = 0;
    std::string piece;
    while (i < html.size() && !out.full()) {
        const char c = html[i];
        if (c == '<') {
            // Has to come before the general "<!" case, where a ">" inside the comment would end
            // it early. A comment that is never closed takes the rest of the page with it.
            if (html.compare(i, 4, "<!--") == 0) {
                const size_t close = html.find("-->", i + 4);
                i = close == std::string::npos ? html.size() : close + 3;
                continue;
            }
            if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
                i = tagEnd(html, i + 1);
                continue;
            }
            const bool closing = i + 1 < html.size() && html[i + 1] == '/';
            size_t k = i + (closing ? 2 : 1);
            std::string name;
            while (k < html.size() && std::isalnum(static_cast<unsigned char>(html[k]))) {
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[k])));
                ++k;
            }
            // Not a tag, as in "a < b" or "<3": the "<" is text, and moving on by one byte lets
            // what follows be read as usual.
            if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) {
                out.put("<");
                ++i;
                continue;
            }
            const size_t end = tagEnd(html, k);
            // A self-closed element such as <svg/> has no content, so there is no end tag to look
            // for.
            const bool selfClosing = end >= 2 && html[end - 1] == '>' && html[end - 2] == '/';
            i = end;
            if (!closing && !selfClosing && listed(kHidden, name)) {
                // Everything up to the element's end tag is left out.
                size_t close = i;
                // Steps over end tags of other elements, such as a "</b>" inside a script's
                // string, until one with this element's name is found. Without one, the rest of
                // the page is left out.
                while ((close = html.find("</", close)) != std::string::npos &&
                       !startsWith(html, close + 2, name.c_str())) {
                    close += 2;
                }
                i = close == std::string::npos ? html.size() : tagEnd(html, close + 2);
                continue;
            }
            // Start and end tags ask for the same break, and the larger request wins, so "</p><p>"
            // gives one blank line and not two. A tag in none of these lists, such as <b>, leaves
            // no trace: "a<b>b</b>" reads "ab".
            if (name == "br") {
                out.lineBreak();
            } else if (listed(kParagraphs, name)) {
                out.lines(2);
            } else if (listed(kBlocks, name)) {
                out.lines(1);
                // The line has to be asked for first, as writing the bullet is what uses up the
                // request. The space after the bullet is itself a request, so an empty item leaves
                // no space at its line's end.
                if (name == "li" && !closing) {
                    out.put("\xe2\x80\xa2");
                    out.space();
                }
            } else if (name == "td" || name == "th") {
                out.space();
            }
            continue;
        }
        if (c == '&') {
            const size_t length = reference(html, i, &piece);
            if (length > 0) {
                // What was decoded goes straight to the output and is not read as markup again:
                // "&lt;b&gt;" shows as "<b>" and starts no element.
                out.put(piece);
                i += length;
                continue;
            }
            out.put("&");
            ++i;
            continue;
        }
        if (isSpace(c)) {
            out.space();
            ++i;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            // Other control characters vanish without parting the text around them.
            if (byte >= 0x20 && byte != 0x7F) {
                out.put(std::string(1, c));
            }
            ++i;
            continue;
        }
        const size_t length = utf8Length(html, i);
        // Skips a single byte, so a character broken off after two bytes, such as E2 82 before an
        // "x", gives two U+FFFD and the "x" is kept.
        if (length == 0) {
            out.put(kReplacement);
            ++i;
            continue;
        }
        out.put(html.substr(i, length));
        i += length;
    }
    return out.take();
}

} // namespace plat::ui
