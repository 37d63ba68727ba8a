// Layer 3 of the datapath grammar: one function definition with its frame.
#include "Grammar.h"

namespace rzmu_grammar {

namespace repo = boost::spirit::repository::qi;
namespace fn = datapath::functors;

function_grammar::function_grammar(grammar_context& ctx, start_rule& start_)
    : statement_grammar(ctx, start_)
{
    define();
}

void function_grammar::define()
{
    const phx::function<fn::info_functor> info;
    const phx::function<fn::address_functor> address;
    const phx::function<fn::nb_vars_functor> nb_vars;
    const phx::function<fn::adjust_args_functor> adjust_args;
    const auto c = phx::ref(context);
    const auto mark = repo::iter_pos;

    argument.name("argument");
    argument = variable_name;

    argument_list.name("argument_list");
    argument_list = argument % ',';

    function_definition.name("function definition");
    // The whole argument list is read before function_body, so adjust_args sees every argument.
    function_definition = (lit('(') >> -argument_list) > ')' > function_body;

    function_start.name("function start");
    // The number of variables is not known yet, so the adj goes out with 0 as a placeholder for
    // function_end to patch.
    function_start = mark[adjust_args(c), emit(c, position(_1), adj_code, 0)];

    function_end.name("function end");
    // Writes the final variable count into the instruction at the function's address: with three
    // variables adj 0 becomes adj 3. The pushed 0 is the value returned when control runs off the
    // end of the body.
    function_end = mark[_a = position(_1), _b = info(c), patch(c, address(_b), nb_vars(_b)),
                       emit(c, _a, push_code, 0)]
        >> return_generator;

    function_body.name("function body");
    function_body = function_start > (compound_statement >> function_end);

    qi::on_error<qi::fail>(function_definition, report_error(qi::_1, qi::_2, qi::_3, qi::_4));
}

} // namespace rzmu_grammar
