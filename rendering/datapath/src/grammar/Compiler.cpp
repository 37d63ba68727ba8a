// The compiler's entry points: the compile driver per start grammar and the call parser.
#include "Grammar.h"

#include "rzmu/RZMUCompiler.h"

#include <boost/phoenix/stl/container.hpp>

namespace rzmu_grammar {

namespace {

template <class Grammar>
bool parse_source(const std::string& source, grammar_context& ctx, quorb::logging::ILogger* logger,
    start_rule Grammar::*start)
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

bool RZMUCompiler::Compile(std::int32_t mode, const std::string& source, datapath_info& datapath,
    quorb::logging::ILogger* logger)
{
    using namespace rzmu_grammar;
    grammar_context ctx(datapath, logger);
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

bool RZMUCompiler::ParseFunctionCall(const std::string& text, std::string& name,
    std::vector<operand_variant>& arguments)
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
