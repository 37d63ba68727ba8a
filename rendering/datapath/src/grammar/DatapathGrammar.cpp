// Layer 7 of the datapath grammar: the pipeline and the datapath's elements.
#include "Grammar.h"

namespace rzmu_grammar {

namespace fn = datapath::functors;

datapath_grammar::datapath_grammar(grammar_context& ctx) : processor_grammar(ctx, datapath_description)
{
    define();
}

void datapath_grammar::define()
{
    const phx::function<fn::push_pipeline_functor> push_pipeline;
    const phx::function<fn::finalize_functor> finalize;
    const auto c = phx::ref(context);

    grammar_name = "datapath";

    datapath_description.name("datapath description");
    // Finalizing waits for the end of input, so it runs after the last element; text that is no
    // element fails here.
    datapath_description = pipeline_declaration > +datapath_element > qi::eoi[finalize(c)];

    pipeline_declaration.name("pipeline declaration");
    // The quoted '>' separates names in the source, so "pipeline = a > b;" pushes a, then b,
    // before any processor is declared.
    pipeline_declaration = kw_pipeline > '=' > (identifier[push_pipeline(c, _1)] % '>') > ';';

    datapath_element.name("datapath element");
    datapath_element = processor_declarator | scoped_declarations | ';';

    // A failed expectation is reported, then becomes an ordinary mismatch.
    qi::on_error<qi::fail>(datapath_description, report_error(qi::_1, qi::_2, qi::_3, qi::_4));
}

} // namespace rzmu_grammar
