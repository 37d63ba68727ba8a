// Layer 2 of the datapath grammar: statements, variable and constant declarations,
// assignments. Forward jumps are emitted with 0 and patched once their target is known.
#include "Grammar.h"

namespace rzmu_grammar {

namespace repo = boost::spirit::repository::qi;
namespace fn = datapath::functors;

statement_grammar::statement_grammar(grammar_context& ctx) : statement_grammar(ctx, statement_list) {}

statement_grammar::statement_grammar(grammar_context& ctx, start_rule& start_)
    : expression_grammar(ctx, start_)
{
    assignment_operators.name("symbols");
    define();
}

void statement_grammar::define()
{
    const phx::function<fn::info_functor> info;
    const phx::function<fn::nb_args_functor> nb_args;
    const phx::function<fn::add_var_functor> add_var;
    const phx::function<fn::add_const_functor> add_const;
    const auto c = phx::ref(context);
    // Yields the current iterator without consuming input, so a rule can note where its text
    // starts.
    const auto mark = repo::iter_pos;

    grammar_name = "statement";

    statement.name("statement");
    // Assignment precedes the expression alternative and commits once a target is read, so "x;" is
    // an error and not an expression statement. The value of an expression statement is dropped:
    // "f(1);" ends with adj -1.
    statement = mark[_a = position(_1)]
        >> (variable_declaration | const_declaration | enum_declaration | assignment
            | compound_statement | if_statement | switch_statement | while_statement
            | return_statement | throw_statement
            | (expression[drop_value(c, _a)] > ';') | ';');

    statement_list.name("statement list");
    statement_list = +statement;

    compound_statement.name("compound statement");
    compound_statement = (lit('{') >> -statement_list) > '}';

    while_statement.name("while statement");
    // Jump offsets count from the jump itself. For "while (true) ;" with the condition at k, the
    // jz is at k+1 and the loop jump at k+2: the latter gets k - (k+2) = -2, and the jz is patched
    // to 2, just past it.
    while_statement = (mark[_a = position(_1)] >> kw_while[_b = code_size(c)]) > '('
        > expression[emit(c, _a, jumpif_code, 0), _c = code_size(c)] > ')'
        > (mark[_a = position(_1)] >> statement)[emit(c, _a, jump_code, _b - code_size(c)),
            patch(c, _c - 1, code_size(c) + 1 - _c)];

    return_statement.name("return statement");
    return_statement = kw_return > expression > (return_generator >> ';');

    return_generator.name("return generator");
    // Consumes nothing; it exists to emit ret after the code of the returned expression.
    return_generator = mark[emit(c, position(_1), ret_code, nb_args(info(c)))];

    throw_statement.name("throw statement");
    throw_statement = (mark[_a = position(_1)] >> kw_throw) > '('
        > expression[emit(c, _a, throw_code)] > ')' > ';';

    // Variable declarations.
    variable_declaration.name("variable declaration");
    variable_declaration = kw_var > (variable_block | variable_definitionlist);

    variable_block.name("variable block");
    // The list may be empty and may end with a comma.
    variable_block = (lit('{') >> -(variable_definition % ',') >> -lit(',')) > '}';

    variable_definitionlist.name("variable definitionlist");
    variable_definitionlist = (variable_definition % ',') > ';';

    variable_definition.name("variable definition");
    // The target reference, slot and index 0, is pushed before the initial value because store
    // takes both: "var x = 1" gives push 0, push 0, push 1, store.
    variable_definition = (mark[_a = position(_1)]
                              >> variable_name[emit(c, _a, push_code, _1), emit(c, _a, push_code, 0)])
        > '=' > (mark[_a = position(_1)] >> expression)[emit(c, _a, store_code)];

    variable_name.name("variable name");
    variable_name = new_identifier[_val = add_var(c, _1)];

    new_identifier.name("identifier");
    new_identifier = not_existing_identifier >> identifier[_val = _1];

    not_existing_identifier.name("not existing identifier");
    // A pure lookahead. Function names count as taken too, so a variable can't hide a function.
    not_existing_identifier = !(variable_identifier | constant_value | function_identifier);

    // Constants and enumerations.
    const_declaration.name("const declaration");
    const_declaration = kw_const > (constant_block | const_definition_list);

    constant_block.name("constant block");
    constant_block = (lit('{') >> -(constant_definition % ',') >> -lit(',')) > '}';

    const_definition_list.name("const definition list");
    const_definition_list = (constant_definition % ',') > ';';

    constant_definition.name("constant definition");
    constant_definition = new_identifier[_a = _1] > '=' > literal[add_const(c, _a, _1)];

    enum_declaration.name("enum declaration");
    // The enumeration's own name is optional and isn't stored. The local carries the next value
    // along the list: "A, B = 10, C" gives 0, 10, 11.
    enum_declaration = kw_enum >> -new_identifier
        > (lit('{')[_a = 0] >> -(enum_value(_a)[_a = _1] % ',')) > '}';

    enum_value.name("enum value");
    // Returns the value for the next enumerator. The addition is unsigned so that following
    // 2147483647 isn't a signed overflow.
    enum_value = new_identifier[_a = _1]
        > ((lit('=') > int_rule)[add_const(c, _a, _1),
              _val = phx::static_cast_<std::int32_t>(phx::static_cast_<std::uint32_t>(_1) + 1u)]
            | qi::eps[add_const(c, _a, _r1),
                _val = phx::static_cast_<std::int32_t>(phx::static_cast_<std::uint32_t>(_r1) + 1u)]);

    // Assignments.
    assignment_operators.add("+=", add_code)("-=", sub_code)("*=", mul_code)("/=", div_code);

    assignment_operator.name("assignment operator");
    // Plain = yields 0, which r_value emits as a nop. A compound operator must duplicate the
    // reference and load the old value before the right side is parsed: "a += 2" becomes dupref,
    // load, push 2, add, store.
    assignment_operator = mark[_a = position(_1)]
        >> (lit('=')[_val = 0]
            | assignment_operators[emit(c, _a, dupref_code), emit(c, _a, load_code), _val = _1]);

    r_value.name("r-value");
    r_value = mark[_a = position(_1)] >> assignment_operator[_b = _1] > expression[emit(c, _a, _b)];

    assignment.name("assignment");
    assignment = mark[_a = position(_1)] >> l_value_reference > r_value[emit(c, _a, store_code)] > ';';

    // Branches.
    switch_statement.name("switch statement");
    // Two jumps follow the value: the first skips the second, which is the common exit that
    // finished cases jump back to. _b is the address after both, so _b - 1 is the exit, patched at
    // the closing brace. It lands on the adj that drops the switch value. default can come only
    // last.
    switch_statement = (mark[_a = position(_1)] >> kw_switch) > '('
        > expression[emit(c, _a, jump_code, 2), emit(c, _a, jump_code, 0), _b = code_size(c)] > ')'
        > '{' > (case_list(_b) >> -(kw_default > ':' > statement))
        > lit('}')[patch(c, _b - 1, code_size(c) + 1 - _b), emit(c, _a, adj_code, -1)];

    case_list.name("case list");
    case_list = *case_statement(_r1);

    case_statement.name("case statement");
    // Compares a copy, so the switch value survives for the next case. The closing jump goes to
    // the exit at _r1 - 1, so cases don't fall through: with _r1 = 3 and the jump at 7, the offset
    // is 3 - 7 - 1 = -5, address 2.
    case_statement = (mark[_a = position(_1)] >> kw_case[emit(c, _a, dup_code)])
        > comparison_rhs[emit(c, _a, jumpif_code, 0), _b = code_size(c)] > ':'
        > (*statement >> mark)[emit(c, position(_1), jump_code, _r1 - code_size(c) - 1),
            patch(c, _b - 1, code_size(c) + 1 - _b)];

    if_statement.name("if statement");
    // The jz is first patched to the end of the body. An else inserts one more jump there, so bump
    // moves the jz target past it: "if (true) ; else return 2;" has jz 1 raised to 2, and its jump
    // gets 3.
    if_statement = (mark[_a = position(_1)] >> kw_if) > '('
        > expression[emit(c, _a, jumpif_code, 0), _b = code_size(c)] > ')'
        > (statement[patch(c, _b - 1, code_size(c) + 1 - _b)]
            >> -((mark[_a = position(_1)]
                     >> kw_else[bump(c, _b - 1, 1), emit(c, _a, jump_code, 0), _b = code_size(c)])
                > statement[patch(c, _b - 1, code_size(c) + 1 - _b)]));

    qi::on_error<qi::fail>(statement_list, report_error(qi::_1, qi::_2, qi::_3, qi::_4));
}

} // namespace rzmu_grammar
