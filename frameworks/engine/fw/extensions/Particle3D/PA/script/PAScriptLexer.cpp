/*
 * Cuts a script into tokens with a state machine that looks at one byte at a time. tokenize
 * gathers the current token in lexeme and remembers the byte before in prev; setToken classifies
 * the finished text through typeOf and appends a heap-allocated token for the caller to delete.
 * Comments and blanks leave no token.
 */
#include "extensions/Particle3D/PA/script/PAScriptLexer.h"

#include <cstdio>
#include <limits>

namespace fw {

namespace {

// PossibleComment holds a first '/' until the next byte shows whether it opens a comment or begins
// a word.
enum class LexState {
    Ready,
    Comment,
    MultiComment,
    Word,
    Quote,
    Variable,
    PossibleComment,
};

bool isNewline(char c)
{
    return c == '\r' || c == '\n';
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
// These bytes end a word without a blank between them: "a:b" gives "a", ":" and "b".
bool isSeparator(char c)
{
    return c == ':' || c == '{' || c == '}';
}

// Judges by the text alone, so enclosing quotes must still be in the lexeme. "$a" is a variable
// and "a" in quotes a quoted string, but a quote inside a word, as in a"b", leaves it a word.
PAScriptTokenType typeOf(const std::string& lexeme)
{
    if (lexeme.size() == 1) {
        switch (lexeme[0]) {
        case '\r':
        case '\n':
            return PAScriptTokenType::NEWLINE;
        case '{':
            return PAScriptTokenType::LBRACE;
        case '}':
            return PAScriptTokenType::RBRACE;
        case ':':
            return PAScriptTokenType::COLON;
        case '$':
            return PAScriptTokenType::VARIABLE;
        default:
            return PAScriptTokenType::WORD;
        }
    }
    if (lexeme[0] == '$') {
        return PAScriptTokenType::VARIABLE;
    }
    if (lexeme[0] == '"' && lexeme.back() == '"') {
        return PAScriptTokenType::QUOTE;
    }
    return PAScriptTokenType::WORD;
}

} // namespace

void PAScriptLexer::setToken(const std::string& lexeme, int line, const std::string& source, PAScriptTokenList& tokens)
{
    PAScriptTokenType type = typeOf(lexeme);
    // A run of line ends and blank lines is one statement end.
    if (type == PAScriptTokenType::NEWLINE && !tokens.empty() && tokens.back()->type == PAScriptTokenType::NEWLINE) {
        // CR LF relies on this too: the CR makes the token and the LF is dropped.
        return;
    }
    auto* token = new PAScriptToken;
    token->lexeme = lexeme;
    token->file = source;
    token->type = type;
    token->line = line;
    tokens.push_back(token);
}

void PAScriptLexer::tokenize(const std::string& text, const std::string& source, PAScriptTokenList& tokens)
{
    LexState state = LexState::Ready;
    std::string lexeme;
    char prev = '\0';
    int line = 1;

    for (char c : text) {
        switch (state) {
        case LexState::Ready:
            // Only reached with prev '/' right after a block comment closed.
            if (prev == '/' && c == '/') {
                lexeme.clear();
                state = LexState::Comment;
            } else if (prev == '/' && c == '*') {
                lexeme.clear();
                state = LexState::MultiComment;
            } else if (c == '"') {
                lexeme.assign(1, c);
                state = LexState::Quote;
            } else if (isNewline(c)) {
                setToken(std::string(1, c), line, source, tokens);
            } else if (c == '$') {
                lexeme.assign(1, c);
                state = LexState::Variable;
            } else if (!isBlank(c)) {
                lexeme.assign(1, c);
                state = c == '/' ? LexState::PossibleComment : LexState::Word;
            }
            break;
        case LexState::Comment:
            if (isNewline(c)) {
                state = LexState::Ready;
            }
            break;
        // Line ends in here give no token but still advance the line count below, so a block
        // comment can stand in the middle of a statement.
        case LexState::MultiComment:
            if (c == '/' && prev == '*') {
                state = LexState::Ready;
            }
            break;
        case LexState::Quote:
            // The backslash is held back, since only the next byte tells its meaning: \" adds a
            // bare quote, while \d adds both characters. The escaped quote has to be tested before
            // the plain one, or it would end the string.
            if (c == '\\') {
                // Decided by the next byte.
            } else if (prev == '\\' && c == '"') {
                lexeme.push_back('"');
            } else if (c == '"') {
                lexeme.push_back(c);
                // A string that spans lines carries the number of the line it ends on.
                setToken(lexeme, line, source, tokens);
                state = LexState::Ready;
            } else if (prev == '\\') {
                lexeme.push_back('\\');
                lexeme.push_back(c);
            } else {
                lexeme.push_back(c);
            }
            break;
        case LexState::PossibleComment:
            if (prev == '/' && c == '/') {
                lexeme.clear();
                state = LexState::Comment;
                break;
            }
            if (prev == '/' && c == '*') {
                lexeme.clear();
                state = LexState::MultiComment;
                break;
            }
            // The '/' was no comment, so it is already the first character of a word and this byte
            // is handled as the next one.
            [[fallthrough]];
        case LexState::Word:
        case LexState::Variable:
            if (isNewline(c) || isSeparator(c)) {
                // The line count moves only after the switch, so both the word and the line end
                // that stops it carry the line they stand on.
                setToken(lexeme, line, source, tokens);
                setToken(std::string(1, c), line, source, tokens);
                state = LexState::Ready;
            } else if (isBlank(c)) {
                setToken(lexeme, line, source, tokens);
                state = LexState::Ready;
            } else {
                lexeme.push_back(c);
                // Leaving PossibleComment after one byte keeps later slashes in the word: "/a//b"
                // is a single word.
                if (state != LexState::Variable) {
                    state = LexState::Word;
                }
            }
            break;
        }

        // CR LF counts once; a lone CR or LF counts once. The count stops at
        // the largest line a token can carry rather than overflow.
        if ((c == '\r' || (c == '\n' && prev != '\r')) && line < std::numeric_limits<int>::max()) {
            ++line;
        }
        prev = c;
    }

    // A text need not end with a line end; its last word is added here, without a NEWLINE token
    // after it.
    if ((state == LexState::Word || state == LexState::Variable) && !lexeme.empty()) {
        setToken(lexeme, line, source, tokens);
    } else if (state == LexState::Quote) {
        std::printf("Exception\n");
    }
}

} // namespace fw
