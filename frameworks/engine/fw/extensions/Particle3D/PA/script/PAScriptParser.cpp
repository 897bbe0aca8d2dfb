/*
 * Builds the concrete tree from the token list in one pass with two states. In Ready, current is
 * null at the top level or the innermost open LBRACE, and the next word starts a statement; in
 * Object, current is that statement's head and collects what follows. Nodes are linked through
 * appendTo, which files those without a parent under the roots. Mistakes are printed and parsing
 * goes on, except that an import or set cut short by the end of the tokens stops it.
 */
#include "extensions/Particle3D/PA/script/PAScriptParser.h"

#include <cstddef>
#include <cstdio>

namespace fw {

// A node does not remove itself from its parent's list, so only a root or a node not yet linked
// may be deleted directly; any other would be deleted again with its parent.
PAConcreteNode::~PAConcreteNode()
{
    for (PAConcreteNode* child : children) {
        delete child;
    }
}

namespace {

enum class ParseState { Ready, Object };

bool isWordOrQuote(const PAScriptToken* token)
{
    return token->type == PAScriptTokenType::WORD || token->type == PAScriptTokenType::QUOTE;
}

// A quoted lexeme without its enclosing quotes; too short a lexeme gives "".
std::string quoteText(const std::string& lexeme)
{
    return lexeme.size() < 2 ? std::string() : lexeme.substr(1, lexeme.size() - 2);
}

PAConcreteNode* makeNode(const PAScriptToken* token, PAConcreteNodeType type, const std::string& text)
{
    auto* node = new PAConcreteNode;
    node->token = text;
    node->file = token->file;
    node->line = static_cast<unsigned int>(token->line);
    node->type = type;
    return node;
}

// A word keeps its lexeme; anything else counts as a quoted value.
PAConcreteNode* makeValueNode(const PAScriptToken* token)
{
    if (token->type == PAScriptTokenType::WORD) {
        return makeNode(token, PAConcreteNodeType::WORD, token->lexeme);
    }
    return makeNode(token, PAConcreteNodeType::QUOTE, quoteText(token->lexeme));
}

// Sets both directions of the link. A null parent means the top level, and the node then belongs
// to whoever owns roots.
void appendTo(PAConcreteNode* parent, PAConcreteNode* node, PAConcreteNodeList& roots)
{
    node->parent = parent;
    if (parent) {
        parent->children.push_back(node);
    } else {
        roots.push_back(node);
    }
}

bool isVariable(const PAScriptToken* token)
{
    return token->type == PAScriptTokenType::VARIABLE;
}

PAConcreteNode* makeVariableNode(const PAScriptToken* token)
{
    return makeNode(token, PAConcreteNodeType::VARIABLE, token->lexeme);
}

// An operand of an import or a set statement: the token at `at`, made into
// a node by make and added to statement. complaint (which may show line)
// is printed when the token is missing or not what wanted accepts; the
// statement goes on with it regardless. False, with statement deleted,
// when the tokens ran out.
bool takeOperand(PAConcreteNode* statement, const PAScriptTokenList& tokens, size_t at,
                 bool (*wanted)(const PAScriptToken*), PAConcreteNode* (*make)(const PAScriptToken*),
                 const char* complaint, int line, PAConcreteNodeList& roots)
{
    // A statement may be cut off by the end of the script, so the index can lie past the last
    // token.
    const PAScriptToken* operand = at < tokens.size() ? tokens[at] : nullptr;
    if (!operand || !wanted(operand)) {
        // complaint is itself the format string, so it may hold at most one %d; a text without one
        // is fine, as printf ignores surplus arguments.
        std::printf(complaint, line);
    }
    if (!operand) {
        // The statement is not linked into the tree yet, so deleting it, with the operands it
        // already took, leaves no pointer behind.
        delete statement;
        return false;
    }
    appendTo(statement, make(operand), roots);
    return true;
}

// Counts node itself if it is a brace, then its ancestors; siblings that are already closed do not
// count.
int braceDepth(const PAConcreteNode* node)
{
    int depth = 0;
    for (; node; node = node->parent) {
        if (node->type == PAConcreteNodeType::LBRACE) {
            ++depth;
        }
    }
    return depth;
}

} // namespace

void PAScriptParser::parse(PAConcreteNodeList& nodes, const PAScriptTokenList& tokens)
{
    ParseState state = ParseState::Ready;
    PAConcreteNode* current = nullptr;
    const size_t count = tokens.size();
    size_t i = 0;

    while (i < count) {
        const PAScriptToken* token = tokens[i];
        if (state == ParseState::Ready) {
            if (token->type == PAScriptTokenType::WORD && token->lexeme == "import") {
                // For import Fire from "a.txt" the operands are the tokens at i + 1, Fire, and i +
                // 3, a.txt without its quotes; the statement covers four tokens.
                auto* node = makeNode(token, PAConcreteNodeType::IMPORT, "import");
                // The word between target and source is not read.
                if (!takeOperand(node, tokens, i + 1, isWordOrQuote, makeValueNode,
                                 "Except,expected import target at line :%d,ScriptParser::parse", token->line, nodes) ||
                    !takeOperand(node, tokens, i + 3, isWordOrQuote, makeValueNode,
                                 "expected import source at line :%d,ScriptParser::parse", token->line, nodes)) {
                    // Leaves the token loop: parsing ends here and the roots built so far are
                    // kept.
                    break;
                }
                appendTo(current, node, nodes);
                i += 4;
                continue;
            }
            if (token->type == PAScriptTokenType::WORD && token->lexeme == "set") {
                // "set $size 5" takes "$size" and "5" as operands and covers three tokens. Like
                // import, the word is special only at the start of a statement; further along a
                // line it is an ordinary value.
                auto* node = makeNode(token, PAConcreteNodeType::VARIABLE_ASSIGNMENT, "set");
                if (!takeOperand(node, tokens, i + 1, isVariable, makeVariableNode, "Exception", token->line, nodes) ||
                    !takeOperand(node, tokens, i + 2, isWordOrQuote, makeValueNode,
                                 "expected variable value at line %d ScriptParser::parse\n", token->line, nodes)) {
                    break;
                }
                appendTo(current, node, nodes);
                i += 3;
                continue;
            }
            if (token->type == PAScriptTokenType::WORD) {
                auto* node = makeNode(token, PAConcreteNodeType::WORD, token->lexeme);
                appendTo(current, node, nodes);
                current = node;
                state = ParseState::Object;
            } else if (token->type == PAScriptTokenType::RBRACE) {
                // current is the open LBRACE and owner its head, so RBRACE becomes the sibling
                // right after LBRACE, the pair PAScriptCompiler looks for at the end of a head's
                // children. Parsing resumes in the body around the head. With no brace open, the
                // RBRACE becomes a root.
                PAConcreteNode* owner = current ? current->parent : nullptr;
                appendTo(owner, makeNode(token, PAConcreteNodeType::RBRACE, token->lexeme), nodes);
                current = owner ? owner->parent : nullptr;
            }
            // Line ends land here, and so do quoted strings, variables, colons and opening braces
            // with no head before them; they are passed over silently.
            ++i;
            continue;
        }

        // Object: the rest of a statement's line belongs to its head.
        switch (token->type) {
        case PAScriptTokenType::LBRACE:
            // The depth is taken before this brace is added: with 63 open it is accepted as the
            // 64th, with 64 open it is ignored.
            if (braceDepth(current) >= kMaxBraceDepth) {
                std::printf("braces nested too deeply at line %d ScriptParser::parse\n", token->line);
                break;
            }
            {
                auto* node = makeNode(token, PAConcreteNodeType::LBRACE, token->lexeme);
                appendTo(current, node, nodes);
                // The statements of the body become children of the brace, not of the head.
                current = node;
                state = ParseState::Ready;
            }
            break;
        case PAScriptTokenType::RBRACE: {
            // The brace closes a body on the same line as its last statement. In "a { b 5 }"
            // current is b and its parent the LBRACE, so one more step up reaches a, which
            // receives the RBRACE just as it would after a line end.
            PAConcreteNode* owner = current ? current->parent : nullptr;
            if (owner && owner->type == PAConcreteNodeType::LBRACE && owner->parent) {
                owner = owner->parent;
            }
            appendTo(owner, makeNode(token, PAConcreteNodeType::RBRACE, token->lexeme), nodes);
            current = owner ? owner->parent : nullptr;
            state = ParseState::Ready;
            break;
        }
        case PAScriptTokenType::COLON: {
            auto* colon = makeNode(token, PAConcreteNodeType::COLON, ":");
            // The names may start on a later line, so line ends directly after the colon do not
            // end the statement.
            size_t next = i + 1;
            while (next < count && tokens[next]->type == PAScriptTokenType::NEWLINE) {
                ++next;
            }
            if (next >= count || !isWordOrQuote(tokens[next])) {
                std::printf("expected object identifier at line %d ScriptParser::parse\n", token->line);
            }
            // Names after the colon keep their quote characters.
            for (; next < count && isWordOrQuote(tokens[next]); ++next) {
                const PAConcreteNodeType type = tokens[next]->type == PAScriptTokenType::WORD
                                                    ? PAConcreteNodeType::WORD
                                                    : PAConcreteNodeType::QUOTE;
                appendTo(colon, makeNode(tokens[next], type, tokens[next]->lexeme), nodes);
            }
            appendTo(current, colon, nodes);
            // next is past the colon even when no name follows, so the loop always advances; the
            // token that stopped the names is handled next, still in Object.
            i = next;
            continue;
        }
        case PAScriptTokenType::VARIABLE:
            appendTo(current, makeNode(token, PAConcreteNodeType::VARIABLE, token->lexeme), nodes);
            break;
        case PAScriptTokenType::WORD:
            appendTo(current, makeNode(token, PAConcreteNodeType::WORD, token->lexeme), nodes);
            break;
        case PAScriptTokenType::QUOTE:
            appendTo(current, makeNode(token, PAConcreteNodeType::QUOTE, quoteText(token->lexeme)), nodes);
            break;
        case PAScriptTokenType::NEWLINE: {
            size_t next = i + 1;
            while (next < count && tokens[next]->type == PAScriptTokenType::NEWLINE) {
                ++next;
            }
            // A brace on a following line still opens this head's body.
            if (!(next < count && tokens[next]->type == PAScriptTokenType::LBRACE)) {
                // The statement is complete. Its head's parent is the enclosing LBRACE, or null at
                // the top level, which is what Ready expects in current.
                state = ParseState::Ready;
                current = current ? current->parent : nullptr;
            }
            i = next;
            continue;
        }
        }
        ++i;
    }
}

} // namespace fw
