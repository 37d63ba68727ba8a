// Layer 1 of the datapath grammar: expressions, emitted in postfix order while they parse.
#include "Grammar.h"

namespace rzmu_grammar {

namespace repo = boost::spirit::repository::qi;
namespace fn = datapath::functors;

expression_grammar::expression_grammar(grammar_context& ctx) : expression_grammar(ctx, expression) {}

expression_grammar::expression_grammar(grammar_context& ctx, start_rule& start_)
    : literal_grammar(start_), context(ctx)
{
    define();
}

void expression_grammar::define()
{
    const phx::function<fn::vars_functor> vars;
    const phx::function<fn::locals_functor> locals;
    const phx::function<fn::globals_functor> globals;
    const phx::function<fn::global_consts_functor> global_consts;
    const phx::function<fn::processor_consts_functor> processor_consts;
    const phx::function<fn::local_consts_functor> local_consts;
    const phx::function<fn::address_functor> address;
    const phx::function<fn::nb_args_functor> nb_args;
    // Held by reference, so that the actions of all rules work on the one context and its code.
    const auto c = phx::ref(context);
    // Matches without consuming input and yields the iterator. Rules store it in _a first, so an
    // instruction emitted after its operands still carries the position where the operator began.
    const auto mark = repo::iter_pos;

    grammar_name = "expression";

    expression.name("expression");
    // The alias refers to equality_expression, which has no definition yet; plain assignment would
    // copy the empty rule.
    expression = equality_expression.alias();

    equality_expression.name("equality expression");
    equality_expression = relational_expression >> *equality_rhs;

    equality_rhs.name("equality RHS");
    equality_rhs = mark[_a = position(_1)]
        >> ((lit("==") > relational_expression)[emit(c, _a, eq_code)]
            | (lit("!=") > relational_expression)[emit(c, _a, neq_code)]);

    relational_expression.name("relational expression");
    relational_expression = logical_expression >> *relational_rhs;

    relational_rhs.name("relational rhs");
    // The two-character operators come first: '<' would match the start of "<=" and the
    // expectation behind it would then fail on '='.
    relational_rhs = mark[_a = position(_1)]
        >> ((lit("<=") > logical_expression)[emit(c, _a, lte_code)]
            | (lit('<') > logical_expression)[emit(c, _a, lt_code)]
            | (lit(">=") > logical_expression)[emit(c, _a, gte_code)]
            | (lit('>') > logical_expression)[emit(c, _a, gt_code)]);

    comparison_rhs.name("comparison_rhs");
    // A comparison lacking its left operand; selector uses it with the value already on the stack.
    comparison_rhs = relational_rhs | equality_rhs;

    logical_expression.name("logical expression");
    // && and || bind tighter than comparisons, so a == b && c means a == (b && c). They share one
    // level, and both operands are evaluated, since no jump is emitted.
    logical_expression = additive_expression
        >> *(mark[_a = position(_1)]
            >> ((lit("&&") > additive_expression)[emit(c, _a, and_code)]
                | (lit("||") > additive_expression)[emit(c, _a, or_code)]));

    primary_expression.name("primary expression");
    primary_expression = mark[_a = position(_1)]
        >> ((lit('(') > expression > ')')
            | intrinsic[emit(c, _a, _1)]
            | type[emit(c, _a, type_code, _1)]
            | r_value_reference
            | function_call
            | selectwith
            | constant
            | literal[emit(c, _a, push_code, _1)]);

    intrinsic.name("intrinsic");
    // The code is kept in _val while the argument is parsed, so the caller emits the intrinsic
    // after its operand.
    intrinsic = repo::distinct(qi::char_("0-9a-zA-Z_"))[builtins][_val = _1] > '(' > expression > ')';

    type.name("type");
    type = repo::distinct(qi::char_("0-9a-zA-Z_"))[types][_val = _1] > '(' > expression > ')';

    r_value_reference.name("r-value reference");
    // An l-value leaves the same address cells on the stack but without this load.
    r_value_reference = mark[_a = position(_1)] >> value_reference[emit(c, _a, load_code)];

    value_reference.name("value reference");
    value_reference = property | reference;

    l_value_reference.name("l-value reference");
    l_value_reference = property | reference;

    property.name("property");
    property = kw_extern > '(' > expression > ')' > subscript;

    subscript.name("subscript");
    // The second alternative matches nothing and pushes 0, so a property leaves two cells either
    // way: index 2 alone gives 2 and 0, with subscript 3 it gives 2 and 3.
    subscript = (lit('[') > expression > ']')
        | mark[_a = position(_1)][emit(c, _a, push_code, 0)];

    additive_expression.name("additive-expression");
    additive_expression = multiplicative_expression
        >> *(mark[_a = position(_1)]
            >> ((lit('+') > multiplicative_expression)[emit(c, _a, add_code)]
                | (lit('-') > multiplicative_expression)[emit(c, _a, sub_code)]));

    multiplicative_expression.name("multiplicative-expression");
    multiplicative_expression = unary_expression
        >> *(mark[_a = position(_1)]
            >> ((lit('*') > unary_expression)[emit(c, _a, mul_code)]
                | (lit('/') > unary_expression)[emit(c, _a, div_code)]));

    unary_expression.name("unary-expression");
    // The operand is a primary, so !a == b negates only a. A unary plus emits nothing.
    unary_expression = primary_expression
        | (mark[_a = position(_1)]
            >> ((lit('!') > primary_expression)[emit(c, _a, not_code)]
                | (lit('-') > primary_expression)[emit(c, _a, neg_code)]
                | (lit('+') > primary_expression)));

    // The lazy directive fetches the table at each parse attempt, so names follow the context as
    // it changes; the constant rules below rely on the same.
    global_constant_name = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lazy(global_consts(c))][_val = _1];
    processor_constant_name = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lazy(processor_consts(c))][_val = _1];
    local_constant_name = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lazy(local_consts(c))][_val = _1];
    // The first match wins, so a global constant hides a processor or local one of the same name.
    constant_value = global_constant_name[_val = _1] | processor_constant_name[_val = _1]
        | local_constant_name[_val = _1];

    variable_identifier.name("variable identifier");
    variable_identifier = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lazy(vars(c))][_val = _1];

    reference.name("reference");
    // Pushes the variable's index and a 0, the same two-cell form as a property, so one load
    // instruction serves both.
    reference = mark[_a = position(_1)]
        >> variable_identifier[emit(c, _a, push_code, _1), emit(c, _a, push_code, 0)];

    constant.name("constant");
    constant = mark[_a = position(_1)] >> constant_value[emit(c, _a, push_code, _1)];

    scope_function_name = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lazy(locals(c))][_val = _1];
    datapath_function_name = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lazy(globals(c))][_val = _1];
    function_identifier.name("function identifier");
    // A function of the current scope is found before a datapath function of the same name.
    function_identifier = scope_function_name[_val = _1] | datapath_function_name[_val = _1];

    function_call.name("function call");
    // _c counts the arguments as they are parsed. Three arguments for a function of two fail at
    // the eps, before the call is emitted.
    function_call = mark[_a = position(_1)] >> function_identifier[_b = _1, _c = 0] > '('
        > -(expression[++_c] % ',') > qi::eps(_c == nb_args(_b))
        > lit(')')[emit(c, _a, call_code, address(_b))];

    selector.name("selector");
    // Jump operands count from the jump's own index. With _r1 13, a test at 13 and 14 and its
    // jumpif at 15, the value takes 16 and 17, and the jump at 18 gets 12 - 18 = -6, back to the
    // exit jump. The jumpif is then patched to 19 - 15 = 4, landing on the dup that feeds the next
    // selector.
    selector = mark[_a = position(_1)]
        >> comparison_rhs[emit(c, _a, jumpif_code, 0), _b = code_size(c)]
        > lit(':')[emit(c, _a, adj_code, -1)]
        > (expression >> mark)[emit(c, position(_1), jump_code, (_r1 - 1) - code_size(c)),
            patch(c, _b - 1, code_size(c) - (_b - 1)), emit(c, _a, dup_code)];

    selectwith.name("selectwith");
    // With the dup at 10, the jump 2 at 11 skips the exit jump at 12, and _b is 13. Selected
    // values leave through 12, whose target is known only after the default. If that ends at 21,
    // the patch writes 22 - 12 = 10. The adj -2 drops the value and its last copy before the
    // default is evaluated.
    selectwith = kw_selectwith > '(' > expression
        > (lit('?') >> mark[_a = position(_1)][emit(c, _a, dup_code), emit(c, _a, jump_code, 2),
                           emit(c, _a, jump_code, 0), _b = code_size(c)]
            >> (selector(_b) % ','))
        > ':'
        > (mark[_a = position(_1)][emit(c, _a, adj_code, -2)] >> expression)
              [patch(c, _b - 1, code_size(c) - (_b - 1))]
        > ')';

    qi::on_error<qi::fail>(expression, report_error(qi::_1, qi::_2, qi::_3, qi::_4));
}

} // namespace rzmu_grammar
