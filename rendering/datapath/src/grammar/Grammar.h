#pragma once

// The grammar layers of the datapath language. One translation unit defines the rules of each
// layer; the rules are type-erased qi::rule members, and every rule runs over one iterator
// type with one skipper.

#include "../CodeGenerator.h"

#include <boost/spirit/home/classic/iterator/position_iterator.hpp>
#include <boost/spirit/include/phoenix.hpp>
#include <boost/spirit/include/qi.hpp>
#include <boost/spirit/repository/include/qi_distinct.hpp>
#include <boost/spirit/repository/include/qi_iter_pos.hpp>

#include <string>

namespace rzmu_grammar {

namespace qi = boost::spirit::qi;
namespace phx = boost::phoenix;

// The placeholders every layer's actions use.
using qi::_1;
using qi::_a;
using qi::_b;
using qi::_c;
using qi::_r1;
using qi::_val;
using qi::lit;

using base_iterator = std::string::const_iterator;
using pos_iterator = boost::spirit::classic::position_iterator2<base_iterator>;

// White space, block comments and line comments: one item per application.
struct comment_grammar : qi::grammar<pos_iterator> {
    comment_grammar();
    qi::rule<pos_iterator> c_comment, cpp_comment, comment;
};

using skipper_type = comment_grammar;
template <class Sig = void()> using rule = qi::rule<pos_iterator, Sig, skipper_type>;
template <class Sig, class... L>
using local_rule = qi::rule<pos_iterator, Sig, qi::locals<L...>, skipper_type>;
using start_rule = rule<>;

code_position position_of(const pos_iterator& it);

// Prints the parse-error report on standard output.
struct rzmu_error_handler_functor {
    void operator()(const pos_iterator& first, const pos_iterator& last, const pos_iterator& where,
        const boost::spirit::info& what) const;
};

// Layer 0: keywords, identifiers, literals. A keyword or table name counts as a whole word only
// when none of "0-9a-zA-Z_" follows it; the tail set is spelled out at each use, because the
// distinct directive refers to a rule given to it and would outlive a temporary copy.
struct literal_grammar {
    literal_grammar();
    explicit literal_grammar(start_rule& start);
    literal_grammar(const literal_grammar&) = delete;
    literal_grammar& operator=(const literal_grammar&) = delete;

    std::string grammar_name { "unnamed-grammar" };
    start_rule* start;

    qi::symbols<char, char> escapes;
    qi::symbols<char, int> reserved, builtins, types;

    rule<> kw_uuid, kw_extern, kw_name, kw_case, kw_default, kw_dynamic, kw_else, kw_enum,
        kw_function, kw_identity, kw_if, kw_processor, kw_return, kw_select, kw_selectwith,
        kw_static, kw_switch, kw_throw, kw_void, kw_var, kw_const, kw_while, kw_pipeline;
    rule<std::string()> identifier;
    rule<double()> double_rule;
    rule<std::int32_t()> int_rule;
    rule<bool()> bool_rule;
    rule<std::string()> escaped_string, string_rule;
    rule<operand_variant()> literal;
    // A name followed by nothing of the keyword tail set.
    start_rule literal_start;
};

// Layer 1: expressions.
struct expression_grammar : literal_grammar {
    explicit expression_grammar(grammar_context& ctx);
    expression_grammar(grammar_context& ctx, start_rule& start);

    grammar_context& context;
    start_rule expression, equality_expression, relational_expression, comparison_rhs;
    local_rule<void(), code_position> equality_rhs, relational_rhs, logical_expression;
    local_rule<void(), code_position> primary_expression, r_value_reference, subscript;
    rule<> value_reference, l_value_reference, property;
    rule<std::int32_t()> intrinsic, type;
    local_rule<void(), code_position> additive_expression, multiplicative_expression,
        unary_expression, reference, constant;
    rule<std::int32_t()> variable_identifier;
    rule<operand_variant()> constant_value, global_constant_name, processor_constant_name,
        local_constant_name;
    rule<function_info()> function_identifier, scope_function_name, datapath_function_name;
    local_rule<void(), code_position, function_info, std::int32_t> function_call;
    local_rule<void(std::int32_t), code_position, std::int32_t> selector;
    local_rule<void(), code_position, std::int32_t> selectwith;

private:
    void define();
};

// Layer 2: statements, declarations of variables and constants, assignments.
struct statement_grammar : expression_grammar {
    explicit statement_grammar(grammar_context& ctx);
    statement_grammar(grammar_context& ctx, start_rule& start);

    local_rule<void(), code_position> statement;
    start_rule statement_list, compound_statement;
    local_rule<void(), code_position, std::int32_t, std::int32_t> while_statement;
    rule<> return_statement, return_generator;
    local_rule<void(), code_position> throw_statement;
    local_rule<void(), code_position, std::int32_t> if_statement;
    local_rule<void(), code_position, std::int32_t> switch_statement;
    rule<void(std::int32_t)> case_list;
    local_rule<void(std::int32_t), code_position, std::int32_t> case_statement;
    rule<> variable_declaration, variable_block, variable_definitionlist;
    local_rule<void(), code_position> variable_definition;
    rule<std::int32_t()> variable_name;
    rule<std::string()> new_identifier;
    rule<> not_existing_identifier;
    rule<> const_declaration, constant_block, const_definition_list;
    local_rule<void(), std::string> constant_definition;
    local_rule<void(), std::int32_t> enum_declaration;
    local_rule<std::int32_t(std::int32_t), std::string> enum_value;
    local_rule<std::int32_t(), code_position> assignment_operator;
    local_rule<void(), code_position, std::int32_t> r_value;
    local_rule<void(), code_position> assignment;
    qi::symbols<char, std::int32_t> assignment_operators;

private:
    void define();
};

// Layer 3: one function definition.
struct function_grammar : statement_grammar {
    function_grammar(grammar_context& ctx, start_rule& start);

    rule<> function_definition, argument_list, argument, function_body, function_start;
    local_rule<void(), code_position, function_info> function_end;

private:
    void define();
};

// Layer 4: the function list of a whole program.
struct function_list_grammar : function_grammar {
    explicit function_list_grammar(grammar_context& ctx);
    function_list_grammar(grammar_context& ctx, start_rule& start);

    rule<> function_declarator, function_list, end_of_input;
    start_rule program;

private:
    void define();
};

// Layer 5: one function, constant or enumeration declaration.
struct scoped_declaration_grammar : function_list_grammar {
    explicit scoped_declaration_grammar(grammar_context& ctx);
    scoped_declaration_grammar(grammar_context& ctx, start_rule& start);

    start_rule scoped_declarations;

private:
    void define();
};

// Layer 6: processor declarations.
struct processor_grammar : scoped_declaration_grammar {
    explicit processor_grammar(grammar_context& ctx);
    processor_grammar(grammar_context& ctx, start_rule& start);

    start_rule processor_declarator;
    rule<std::string()> new_processor_identifier;
    rule<> processor_identifier, processor_body, id_definition, name_definition;

private:
    void define();
};

// Layer 7: the datapath description.
struct datapath_grammar : processor_grammar {
    explicit datapath_grammar(grammar_context& ctx);

    start_rule datapath_description, pipeline_declaration, datapath_element;

private:
    void define();
};

// Actions shared by the layers.
struct code_size_functor {
    std::int32_t operator()(grammar_context& ctx) const
    {
        return static_cast<std::int32_t>(datapath::functors::code_functor()(ctx).size());
    }
};
struct patch_functor {
    void operator()(grammar_context& ctx, std::int32_t index, std::int32_t value) const
    {
        datapath::functors::code_functor()(ctx).at(static_cast<std::size_t>(index)).set_operand(value);
    }
};
struct bump_functor {
    void operator()(grammar_context& ctx, std::int32_t index, std::int32_t delta) const
    {
        datapath::functors::code_functor()(ctx).at(static_cast<std::size_t>(index)).add_to_operand(delta);
    }
};
// The end of an expression statement: its value is dropped (adj -1), unless the expression is an
// intrinsic that leaves none (warn, undef), whose statement form must not drop a frame cell.
struct drop_value_functor {
    void operator()(grammar_context& ctx, const code_position& at) const
    {
        const datapath::functors::code_vector& code = datapath::functors::code_functor()(ctx);
        const Mnemonic* last = code.empty() ? nullptr : code.back().operation();
        if (last && (last->opcode == warn_code || last->opcode == undef_code))
            return;
        datapath::functors::opcode_creator()(ctx, at, adj_code, -1);
    }
};
struct position_functor {
    code_position operator()(const pos_iterator& it) const { return position_of(it); }
};

inline const phx::function<datapath::functors::opcode_creator> emit;
inline const phx::function<code_size_functor> code_size;
inline const phx::function<patch_functor> patch;
inline const phx::function<bump_functor> bump;
inline const phx::function<position_functor> position;
inline const phx::function<drop_value_functor> drop_value;
inline const phx::function<rzmu_error_handler_functor> report_error;


} // namespace rzmu_grammar
