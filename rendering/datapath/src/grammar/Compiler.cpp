// The compiler's entry points: the compile driver per start grammar and the call parser.
#include "Grammar.h"

#include "rzmu/RZMUCompiler.h"

#include <boost/phoenix/stl/container.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace rzmu_grammar {

namespace {

// Bounds of the source, checked before parsing: the parser descends once per nesting level and
// reads a name into one string, so what a source may nest or name is limited here, with an error
// that says so, instead of by the stack.
constexpr std::size_t kMaxSourceBytes = 64 * 1024;
constexpr std::size_t kMaxNameLength = 255;
constexpr int kMaxNesting = 100;

bool name_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// Reads the source as the parser's skipper and string rule do, counting lines as the position
// iterator does (a line feed, a lone carriage return, or the two together end a line), so the
// bound sees every bracket the parser will descend into.
class source_scanner {
public:
    explicit source_scanner(const std::string& text) : s(text) { }

    bool at_end() const { return i >= s.size(); }
    char peek() const { return s[i]; }
    std::size_t at() const { return i; }
    int line() const { return m_line; }
    std::size_t column_of(std::size_t pos) const { return pos - m_line_start + 1; }

    void step()
    {
        const char ch = s[i++];
        if (ch == '\n' || (ch == '\r' && (at_end() || s[i] != '\n')))
            ++m_line, m_line_start = i;
    }
    void step_to(std::size_t end)
    {
        while (i < end)
            step();
    }

    // White space and complete comments. False when an incomplete comment begins here: the
    // skipper leaves it, and the parser then fails on its first '/'.
    bool skip()
    {
        while (!at_end()) {
            const char ch = s[i];
            if (ch == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                const std::size_t close = s.find("*/", i + 2);
                if (close == std::string::npos)
                    return false;
                step_to(close + 2);
            } else if (ch == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                std::size_t eol = s.find_first_of("\r\n", i + 2);
                if (eol == std::string::npos)
                    return false;
                if (s[eol] == '\r' && eol + 1 < s.size() && s[eol + 1] == '\n')
                    ++eol;
                step_to(eol + 1);
            } else if (ch == ' ' || (ch >= '\t' && ch <= '\r')) {
                step();
            } else {
                break;
            }
        }
        return true;
    }

    // A string literal from its opening quote: white space and comments after the quote, the
    // text (escapes, blanks and printable characters but the quote), then the closing quote after
    // white space and comments. An incomplete comment after the quote is text; one before the
    // closing quote answers false, as the parser fails there.
    bool skip_string()
    {
        step();
        skip();
        while (!at_end()) {
            const char ch = s[i];
            if (ch == '\\' && i + 1 < s.size() && s[i + 1] != '\0' && std::strchr("abfnrtv\\'\"", s[i + 1])) {
                step_to(i + 2);
            } else if (ch >= ' ' && ch <= '~' && ch != '"') {
                step();
            } else {
                break;
            }
        }
        if (!skip())
            return false;
        if (!at_end() && s[i] == '"')
            step();
        return true;
    }

private:
    const std::string& s;
    std::size_t i { 0 };
    int m_line { 1 };
    std::size_t m_line_start { 0 };
};

// False with the report printed (as the parser's errors are) and logged when the source passes a
// bound. Nesting counts open brackets and the control statements (if, else, while, switch) whose
// body is still open, each level of braces with its own chain: a chain ends at a ';' or '}' that
// no else follows.
bool within_bounds(const std::string& source, quorb::logging::ILogger* logger)
{
    source_scanner scan(source);
    auto fail = [&](std::size_t at, const std::string& what) {
        std::cout << "Error (" << scan.line() << ":" << scan.column_of(at) << ") : " << what << std::endl;
        compiler_log_message(logger, 300) << "\n" << what << " @ line " << scan.line() << "\n";
        return false;
    };
    if (source.size() > kMaxSourceBytes)
        return fail(0, "the source is longer than " + std::to_string(kMaxSourceBytes) + " bytes");
    std::vector<int> chains { 0 }; // control statements open per level of braces
    int brackets = 0, chained = 0;
    bool chain_may_end = false;
    // An incomplete comment ends the scan: the parser stops at it.
    while (scan.skip() && !scan.at_end()) {
        const std::size_t i = scan.at();
        const char ch = scan.peek();
        // A token: the chain of the level ends here unless it is an else.
        std::size_t end = i + 1;
        if (name_char(ch)) {
            while (end < source.size() && name_char(source[end]))
                ++end;
            if (end - i > kMaxNameLength)
                return fail(i, "a name is longer than " + std::to_string(kMaxNameLength) + " characters");
        }
        const std::string_view word(source.data() + i, end - i);
        if (chain_may_end && word != "else") {
            chained -= chains.back();
            chains.back() = 0;
        }
        chain_may_end = false;
        if (word == "if" || word == "else" || word == "while" || word == "switch") {
            ++chains.back(), ++chained;
        } else if (ch == '(' || ch == '[') {
            ++brackets;
        } else if (ch == ')' || ch == ']') {
            --brackets;
        } else if (ch == '{') {
            ++brackets;
            chains.push_back(0);
        } else if (ch == '}') {
            --brackets;
            if (chains.size() > 1) {
                chained -= chains.back();
                chains.pop_back();
            }
            chain_may_end = true;
        } else if (ch == ';') {
            chain_may_end = true;
        }
        if (brackets + chained > kMaxNesting)
            return fail(i, "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
        if (ch == '"') {
            if (!scan.skip_string())
                break;
        } else {
            scan.step_to(end);
        }
    }
    return true;
}

template <class Grammar>
bool parse_source(
    const std::string& source, grammar_context& ctx, quorb::logging::ILogger* logger, start_rule Grammar::*start)
{
    Grammar grammar(ctx);
    compiler_log_message(logger, 200) << "\nCompiling " << grammar.grammar_name << "--------------\n";
    comment_grammar skipper;
    pos_iterator first(source.begin(), source.end());
    const pos_iterator last;
    bool matched = false;
    try {
        matched = qi::phrase_parse(first, last, grammar.*start, skipper) && first == last;
    } catch (const std::exception& e) {
        const code_position at = position_of(first);
        compiler_log_message(logger, 300)
            << "Exception caught " << e.what() << " sent @ line " << at.line << " column " << at.column;
        matched = false;
    }
    if (matched)
        compiler_log_message(logger, 200) << " \nParsing succeeded\n";
    else
        compiler_log_message(logger, 300) << "\nParsing failed\n";
    return matched;
}

} // namespace

} // namespace rzmu_grammar

bool RZMUCompiler::Compile(
    std::int32_t mode, const std::string& source, datapath_info& datapath, quorb::logging::ILogger* logger)
{
    using namespace rzmu_grammar;
    grammar_context ctx(datapath, logger);
    if (mode >= 1 && mode <= 6 && !within_bounds(source, logger))
        return false;
    switch (mode) {
    case 1:
        return parse_source(source, ctx, logger, &expression_grammar::expression);
    case 2:
        return parse_source(source, ctx, logger, &statement_grammar::statement_list);
    case 3:
        return parse_source(source, ctx, logger, &function_list_grammar::program);
    case 4:
        return parse_source(source, ctx, logger, &scoped_declaration_grammar::scoped_declarations);
    case 5:
        return parse_source(source, ctx, logger, &processor_grammar::processor_declarator);
    case 6:
        return parse_source(source, ctx, logger, &datapath_grammar::datapath_description);
    default:
        return false;
    }
}

bool RZMUCompiler::ParseFunctionCall(
    const std::string& text, std::string& name, std::vector<operand_variant>& arguments)
{
    using namespace rzmu_grammar;
    name.clear();
    try {
        literal_grammar literals;
        comment_grammar skipper;
        rule<> call = literals.identifier[phx::ref(name) = _1] > '('
            > -(literals.literal[phx::push_back(phx::ref(arguments), _1)] % ',') > ')';
        pos_iterator first(text.begin(), text.end());
        const pos_iterator last;
        return qi::phrase_parse(first, last, call, skipper) && first == last;
    } catch (const std::exception&) {
        return false;
    }
}
