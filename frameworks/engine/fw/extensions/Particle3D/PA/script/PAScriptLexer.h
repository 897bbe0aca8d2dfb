// The first stage of the particle script compiler: cuts a script's bytes into
// words, quoted strings, variables, braces, colons and line ends.
#pragma once

#include <string>
#include <vector>

namespace fw {

enum class PAScriptTokenType {
    LBRACE = 0,
    RBRACE = 1,
    COLON = 2,
    VARIABLE = 3,
    WORD = 4,
    QUOTE = 5,
    NEWLINE = 6,
};

struct PAScriptToken {
    std::string lexeme;
    std::string file;
    PAScriptTokenType type = PAScriptTokenType::WORD;
    int line = 0;
};

// The caller owns the list and every token in it.
using PAScriptTokenList = std::vector<PAScriptToken*>;

class PAScriptLexer {
public:
    // Appends the tokens of text, each stamped with source, to tokens. Every
    // byte string gives a token list; a text that ends inside a quoted string
    // prints "Exception" and keeps the tokens before the string.
    void tokenize(const std::string& text, const std::string& source, PAScriptTokenList& tokens);

private:
    static void setToken(const std::string& lexeme, int line, const std::string& source, PAScriptTokenList& tokens);
};

} // namespace fw
