// Layer 4 of the datapath grammar: a program made of functions; "main" becomes the entry.
#include "Grammar.h"

namespace rzmu_grammar {

namespace fn = datapath::functors;

function_list_grammar::function_list_grammar(grammar_context& ctx) : function_list_grammar(ctx, program) {}

function_list_grammar::function_list_grammar(grammar_context& ctx, start_rule& start_)
    : function_grammar(ctx, start_)
{
    define();
}

void function_list_grammar::define()
{
    const phx::function<fn::enter_function_functor> enter_function;
    const phx::function<fn::exit_function_functor> exit_function;
    const phx::function<fn::function_address_functor> function_address;
    const phx::function<fn::locals_functor> locals;
    const auto c = phx::ref(context);

    grammar_name = "function";

    function_declarator.name("function declarator");
    // The negative lookahead rejects a name that is already a function. The context enters the
    // function before its definition is parsed and leaves it only after the closing code is
    // emitted.
    function_declarator = kw_function > !function_identifier > identifier[enter_function(c, _1)]
        > function_definition[exit_function(c)];

    function_list.name("function list");
    // Needs at least one item; a lone ';' counts as one.
    function_list = +(function_declarator | ';');

    end_of_input.name("end of input");
    // Instruction 0 must already exist, as its operand receives the address of "main". This waits
    // for the end of input because main may be defined last.
    end_of_input = qi::eoi[patch(c, 0, function_address(locals(c), "main"))];

    program = function_list > end_of_input;

    qi::on_error<qi::fail>(program, report_error(qi::_1, qi::_2, qi::_3, qi::_4));
}

} // namespace rzmu_grammar
