// Layer 0 of the datapath grammar: the skipper, keywords, identifiers and literals.
#include "Grammar.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

namespace rzmu_grammar {

namespace repo = boost::spirit::repository::qi;

// Narrows the iterator's counters to 32 bits. Lines and columns count from 1, so the first
// character of a source is at 1:1.
code_position position_of(const pos_iterator& it)
{
    const auto& p = it.get_position();
    return { static_cast<std::int32_t>(p.line), static_cast<std::int32_t>(p.column) };
}

// Runs when an expectation point (the > operator) fails. The third argument is where the expected
// element should have begun, not where the rule started, and the text goes to standard output.
void rzmu_error_handler_functor::operator()(const pos_iterator&, const pos_iterator&,
    const pos_iterator& where, const boost::spirit::info& what) const
{
    const code_position at = position_of(where);
    std::cout << "Error (" << at.line << ":" << at.column << ") :" << " expecting " << what << std::endl;
    // The caret is indented by column - 1 blanks: column 5 gives four. The test keeps column 0 or
    // 1 from turning into a huge unsigned count.
    std::cout << where.get_currentline() << "\n"
              << std::string(static_cast<std::size_t>(at.column > 1 ? at.column - 1 : 0), ' ')
              << "^---" << std::endl;
}

namespace {

struct decimal_value_functor {
    double operator()(const boost::iterator_range<pos_iterator>& range) const
    {
        // from_chars needs contiguous characters, which the position iterators don't provide,
        // hence the copy.
        std::string text(range.begin(), range.end());
        const char* first = text.c_str();
        const char* last = first + text.size();
        // from_chars rejects a leading plus sign, although the parser has already accepted it as
        // part of the number.
        if (*first == '+')
            ++first;
        double value = 0.0;
        const auto [end, error] = std::from_chars(first, last, value);
        // from_chars leaves value untouched in this case, so without the fallback an overflowing
        // literal would come out as 0.
        if (error == std::errc::result_out_of_range) // beyond the range: infinity or zero
            return std::strtod(text.c_str(), nullptr);
        return value;
    }
};

} // namespace

comment_grammar::comment_grammar() : comment_grammar::base_type(comment, "comment")
{
    c_comment.name("C comment");
    c_comment = qi::lit("/*") >> *(qi::char_ - qi::lit("*/")) >> qi::lit("*/");
    cpp_comment.name("C++ comment");
    // The line end is required, so a // comment on a last line without a line break isn't skipped
    // and the parse fails there.
    cpp_comment = qi::lit("//") >> *(qi::char_ - qi::eol) >> qi::eol;
    comment.name("comment");
    comment = c_comment | cpp_comment | qi::char_(" \t\n\v\f\r");
}

literal_grammar::literal_grammar() : literal_grammar(literal_start) {}

// Just the address of the start rule is stored, so a caller may pass a rule member that isn't
// constructed yet.
literal_grammar::literal_grammar(start_rule& start_) : start(&start_)
{
    escapes.name("symbols");
    reserved.name("symbols");
    builtins.name("symbols");
    types.name("symbols");
    grammar_name = "literal";

    escapes.add("\\a", '\a')("\\b", '\b')("\\f", '\f')("\\n", '\n')("\\r", '\r')("\\t", '\t')(
        "\\v", '\v')("\\\\", '\\')("\\'", '\'')("\\\"", '"');
    // A symbol table matches prefixes, so the rules using it must test the word boundary
    // themselves. The value 0 is a filler.
    for (const char* word : { "assert", "case", "class", "clsid", "const", "default", "dll",
             "dynamic", "else", "enum", "extern", "exist", "false", "for", "function", "identity",
             "if", "name", "pipeline", "processor", "property", "return", "select", "selectwith",
             "static", "switch", "true", "throw", "uuid", "undef", "void", "var", "warn", "while" })
        reserved.add(word, 0);
    builtins.add("abs", abs_code)("ceil", ceil_code)("exist", exist_code)("floor", floor_code)(
        "sqrt", sqrt_code)("undef", undef_code)("warn", warn_code);
    // The values become the operand of the type instruction: string(1) emits "type 3" and
    // typeof(1) emits "type -1".
    types.add("bool", 1)("float", 2)("int", 0)("string", 3)("typeof", -1);

    struct keyword {
        rule<>& r;
        const char* name;
        const char* word;
    };
    for (const keyword& k : std::initializer_list<keyword> { { kw_name, "'name'", "name" },
             { kw_case, "'case'", "case" }, { kw_default, "'default'", "default" },
             { kw_dynamic, "'dynamic'", "dynamic" }, { kw_else, "'else'", "else" },
             { kw_enum, "'enum'", "enum" }, { kw_function, "'function'", "function" },
             { kw_identity, "'identity'", "identity" }, { kw_if, "'if'", "if" },
             { kw_processor, "'processor'", "processor" }, { kw_return, "'return'", "return" },
             { kw_select, "'select'", "select" }, { kw_selectwith, "'selectwith'", "selectwith" },
             { kw_static, "'static'", "static" }, { kw_switch, "'switch'", "switch" },
             { kw_throw, "'throw'", "throw" }, { kw_void, "'void'", "void" },
             { kw_var, "'var'", "var" }, { kw_const, "'const'", "const" },
             { kw_while, "'while'", "while" }, { kw_pipeline, "'pipeline'", "pipeline" } }) {
        k.r.name(k.name);
        // distinct fails when a name character follows the word, so "whilex" stays an identifier
        // and isn't read as "while" plus "x".
        k.r = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lit(k.word)];
    }
    kw_uuid.name("'uuid'");
    kw_uuid = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lit("class") | "uuid" | "dll" | "clsid"];
    kw_extern.name("'extern'");
    kw_extern = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lit("property") | "parameter" | "extern"];

    identifier.name("identifier");
    // The three lookaheads consume nothing and refuse whole words alone: "int" is rejected,
    // "integer" passes. lexeme turns the skipper off inside the name; without it "a b" would be
    // read as "ab".
    identifier = !repo::distinct(qi::char_("0-9a-zA-Z_"))[reserved] >> !repo::distinct(qi::char_("0-9a-zA-Z_"))[builtins]
        >> !repo::distinct(qi::char_("0-9a-zA-Z_"))[types]
        >> qi::lexeme[qi::char_("a-zA-Z_") >> *qi::char_("0-9a-zA-Z_")];

    // The parser decides the syntax; the value is rounded correctly from the matched text.
    const phx::function<decimal_value_functor> decimal_value;
    double_rule.name("double");
    // The strict policies want a dot or an exponent, so 42 is left to the integer rule while 42.0
    // and 1e3 match here.
    double_rule = qi::raw[qi::real_parser<double, qi::strict_real_policies<double>>()]
                         [_val = decimal_value(_1)];

    int_rule.name("int");
    // After 0x a digit is mandatory, so "0x" alone is an error and not a 0 followed by x.
    // Hexadecimal and octal are read unsigned and then cast: 0xFFFFFFFF gives -1. 010 gives 8, but
    // 08 has no octal digit after the 0 and falls through to the decimal parser, giving 8.
    int_rule = qi::lexeme[qi::no_case[qi::lit("0x")] > qi::uint_parser<std::uint32_t, 16>()]
                         [_val = phx::static_cast_<std::int32_t>(_1)]
        | qi::lexeme[qi::lit('0') >> qi::uint_parser<std::uint32_t, 8>()]
                    [_val = phx::static_cast_<std::int32_t>(_1)]
        | qi::int_parser<std::int32_t>()[_val = _1];

    bool_rule.name("bool");
    bool_rule = qi::lit("true")[_val = true] | qi::lit("false")[_val = false];

    escaped_string.name("escaped_string");
    // Escapes are tried first, otherwise the backslash of \" would be taken as a plain character
    // and the quote would end the string. An unknown escape such as \x keeps both characters.
    // lexeme skips before it starts, so leading blanks are lost while trailing ones stay.
    escaped_string = qi::lexeme[*(escapes | qi::char_(' ') | (qi::char_('!', '~') - '"'))];

    string_rule.name("string");
    string_rule = '"' > escaped_string > '"';

    literal.name("literal");
    // The double comes before the integer, which would otherwise take the 42 of 42.0 and leave
    // ".0" behind.
    literal = double_rule[_val = _1] | int_rule[_val = _1] | bool_rule[_val = _1]
        | string_rule[_val = _1];

    literal_start.name("literal start");
    literal_start = literal;
}

} // namespace rzmu_grammar
