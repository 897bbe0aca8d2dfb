/*
 * Cuts script text into tokens and compares each token's kind, text and line in a readable form.
 * lex runs the tokenizer and passes each token through show, so a table row is just input and
 * expected strings. Two further tests cover text that ends inside quotes and a token list filled
 * by more than one call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"

namespace fw {
namespace {

// A token as "type:lexeme@line", line ends shown as \r or \n.
std::string show(const PAScriptToken* token)
{
    // Indexed by the number of the token type, so the order must follow the enumeration and a new
    // type needs an entry here.
    static const char* names[] = {"LBRACE", "RBRACE", "COLON", "VARIABLE", "WORD", "QUOTE", "NEWLINE"};
    std::string lexeme;
    for (char c : token->lexeme) {
        lexeme += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return std::string(names[static_cast<int>(token->type)]) + ":" + lexeme + "@" + std::to_string(token->line);
}

std::vector<std::string> lex(const std::string& text)
{
    auto tokens = test::tokenize(text);
    std::vector<std::string> out;
    for (const PAScriptToken* token : tokens->list) {
        EXPECT_EQ(token->file, "test.pu");
        out.push_back(show(token));
    }
    return out;
}

struct LexCase {
    const char* what;
    std::string text;
    std::vector<std::string> tokens;
};

TEST(PAScriptLexer, CutsTextIntoTokensWithTheirLines)
{
    const LexCase cases[] = {
        {"empty text", "", {}},
        {"blanks only", " \t  ", {}},
        {"a run of line ends is one NEWLINE", "\n\r\n\n\r", {"NEWLINE:\\n@1"}},
        {"CR LF counts one line", "a\r\nb", {"WORD:a@1", "NEWLINE:\\r@1", "WORD:b@2"}},
        {"CR CR counts two lines", "a\r\rb", {"WORD:a@1", "NEWLINE:\\r@1", "WORD:b@3"}},
        {"LF LF counts two lines", "a\n\nb", {"WORD:a@1", "NEWLINE:\\n@1", "WORD:b@3"}},
        {"colon between words", "x:y", {"WORD:x@1", "COLON::@1", "WORD:y@1"}},
        {"leading colon starts a word", ":y", {"WORD::y@1"}},
        {"leading brace starts a word", "{abc", {"WORD:{abc@1"}},
        {"brace after a word", "abc{", {"WORD:abc@1", "LBRACE:{@1"}},
        {"brace pair", "{}", {"LBRACE:{@1", "RBRACE:}@1"}},
        {"slashes inside a word", "a//b", {"WORD:a//b@1"}},
        {"quote and dollar inside a word", "a\"b$c", {"WORD:a\"b$c@1"}},
        {"variable", "$width 2", {"VARIABLE:$width@1", "WORD:2@1"}},
        {"dollar alone", "$", {"VARIABLE:$@1"}},
        {"variable ends at a brace", "$v}", {"VARIABLE:$v@1", "RBRACE:}@1"}},
        {"escaped quote kept, backslash n kept", "\"q\\\"x\\n\"", {"QUOTE:\"q\"x\\n\"@1"}},
        {"two backslashes still escape a quote", "\"a\\\\\"b\"", {"QUOTE:\"a\"b\"@1"}},
        {"empty quotes", "\"\"", {"QUOTE:\"\"@1"}},
        {"quote spanning lines takes its closing line", "\"a\nb\" c", {"QUOTE:\"a\\nb\"@2", "WORD:c@2"}},
        {"line comment swallows its line end",
         "emission_rate 10 // rate\ntime_to_live 5",
         {"WORD:emission_rate@1", "WORD:10@1", "WORD:time_to_live@2", "WORD:5@2"}},
        {"block comment spans lines", "a /* x\n y */ b", {"WORD:a@1", "WORD:b@2"}},
        {"slash star slash is a whole comment", "/*/ a", {"WORD:a@1"}},
        {"block comment then slash opens a line comment", "/* x *// y\nb", {"WORD:b@2"}},
        {"block comment then star opens another block", "/* x */* y */b", {"WORD:b@1"}},
        {"slash alone at the end gives nothing", "x /", {"WORD:x@1"}},
        {"slash alone before a blank is a word", "/ x", {"WORD:/@1", "WORD:x@1"}},
        {"high bytes and vertical tab are word bytes", "a\xC3\xA9\vb c", {"WORD:a\xC3\xA9\vb@1", "WORD:c@1"}},
        {"leading line end stays", "\na", {"NEWLINE:\\n@1", "WORD:a@2"}},
    };
    for (const LexCase& c : cases) {
        EXPECT_EQ(lex(c.text), c.tokens) << c.what;
    }
}

TEST(PAScriptLexer, TextEndingInsideQuotesKeepsEarlierTokensAndSaysException)
{
    testing::internal::CaptureStdout();
    std::vector<std::string> tokens = lex("a b \"never closed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Exception\n");
    // The open quote gives no token, but the words before it survive.
    EXPECT_EQ(tokens, (std::vector<std::string>{"WORD:a@1", "WORD:b@1"}));
}

TEST(PAScriptLexer, AppendsToTokensAlreadyInTheList)
{
    test::Tokens tokens;
    PAScriptLexer().tokenize("a\n", "one.pu", tokens.list);
    // The second text starts with a line end while the list already ends in NEWLINE, so none is
    // added: three tokens come out, not four, and the NEWLINE keeps one.pu as its file.
    PAScriptLexer().tokenize("\nb", "two.pu", tokens.list);
    ASSERT_EQ(tokens.list.size(), 3u);
    EXPECT_EQ(tokens.list[1]->type, PAScriptTokenType::NEWLINE);
    EXPECT_EQ(tokens.list[1]->file, "one.pu");
    EXPECT_EQ(tokens.list[2]->lexeme, "b");
    EXPECT_EQ(tokens.list[2]->file, "two.pu");
}

} // namespace
} // namespace fw
