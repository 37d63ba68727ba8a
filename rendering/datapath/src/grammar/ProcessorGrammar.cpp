// Layer 6 of the datapath grammar: processor declarations.
#include "Grammar.h"

namespace rzmu_grammar {

namespace repo = boost::spirit::repository::qi;
namespace fn = datapath::functors;

processor_grammar::processor_grammar(grammar_context& ctx) : processor_grammar(ctx, processor_declarator) {}

// Lets a further layer supply its own start rule. The base constructor has already defined the
// lower layers' rules when define() runs.
processor_grammar::processor_grammar(grammar_context& ctx, start_rule& start_)
    : scoped_declaration_grammar(ctx, start_)
{
    define();
}

void processor_grammar::define()
{
    const phx::function<fn::enter_processor_functor> enter_processor;
    const phx::function<fn::exit_processor_functor> exit_processor;
    const phx::function<fn::processors_functor> processors;
    const phx::function<fn::processor_functor> processor;
    const phx::function<fn::id_functor> set_id;
    const phx::function<fn::name_functor> set_name;
    const auto c = phx::ref(context);

    processor_declarator.name("processor declarator");
    // The processor is entered as soon as its name is read and left at the closing brace, so the
    // declarations between them are made inside it.
    processor_declarator = kw_processor > new_processor_identifier > '{' > processor_body
        > lit('}')[exit_processor(c)];

    new_processor_identifier.name("new processor identifier");
    // The lookahead refuses a name that is already a processor, before enter_processor can run.
    new_processor_identifier = !processor_identifier >> identifier[_val = _1, enter_processor(c, _1)];

    processor_identifier.name("processor identifier");
    // lazy fetches the symbol table at parse time, so processors declared earlier in the same
    // source are seen.
    processor_identifier = repo::distinct(qi::char_("0-9a-zA-Z_"))[qi::lazy(processors(c))];

    processor_body.name("processor body");
    // At least one element is needed: "{ }" fails, "{ ; }" passes because a lone semicolon is a
    // scoped declaration.
    processor_body = +(id_definition | name_definition | scoped_declarations);

    id_definition.name("id_definition");
    id_definition = kw_uuid > '=' > string_rule[set_id(processor(c), _1)] > ';';

    name_definition.name("name definition");
    name_definition = kw_name > '=' > string_rule[set_name(processor(c), _1)] > ';';

    qi::on_error<qi::fail>(processor_declarator, report_error(qi::_1, qi::_2, qi::_3, qi::_4));
}

} // namespace rzmu_grammar
