// Layer 5 of the datapath grammar: one function, constant or enumeration declaration.
#include "Grammar.h"

namespace rzmu_grammar {

scoped_declaration_grammar::scoped_declaration_grammar(grammar_context& ctx)
    : scoped_declaration_grammar(ctx, scoped_declarations)
{
}

scoped_declaration_grammar::scoped_declaration_grammar(grammar_context& ctx, start_rule& start_)
    : function_list_grammar(ctx, start_)
{
    define();
}

void scoped_declaration_grammar::define()
{
    grammar_name = "function,const or enum";

    scoped_declarations.name("scoped declarations");
    // Matches a single declaration, so a caller wanting several must repeat the rule.
    scoped_declarations = function_declarator | const_declaration | enum_declaration | ';';

    // fail turns the reported error into an ordinary mismatch. An enclosing rule that expected
    // this one then reports in turn, so reports run from the innermost rule outwards.
    qi::on_error<qi::fail>(scoped_declarations, report_error(qi::_1, qi::_2, qi::_3, qi::_4));
}

} // namespace rzmu_grammar
