/*
 * Carries out the grammar's actions on the datapath record. Entering a processor or function adds
 * an entry to the record and makes it the current scope; lookups and additions then go to the
 * innermost open scope, and instructions are appended to the one code vector. Pipeline names are
 * gathered during the parse and turned into indexes by finalize_functor at the end.
 */
#include "CodeGenerator.h"

#include "quorb/logging/Logging.h"

grammar_context::grammar_context(datapath_info& info, quorb::logging::ILogger* log) : logger(log)
{
    // Borrowed, not owned: the caller's record must outlive the context.
    machine.reset(&info, false);
}

grammar_context::~grammar_context()
{
    if (logger)
        logger->Discard();
    pipeline_names.clear();
    current_processor.reset();
    current_function.reset();
}

compiler_log_message::compiler_log_message(quorb::logging::ILogger* logger, int level)
    : m_logger(logger), m_level(level)
{
}

compiler_log_message::~compiler_log_message()
{
    // A message that nothing was streamed into is dropped, as is any message without a logger.
    if (m_logger && m_written)
        m_logger->Log(m_level, "RZMU compiler", m_text.c_str());
}

namespace datapath::functors {

namespace {

datapath_info& record(grammar_context& ctx)
{
    if (!ctx.machine)
        throw null_exception();
    return *ctx.machine.get();
}

// Shared by every compilation; nothing is ever added to it.
name_table<std::int32_t>& empty_vars()
{
    static name_table<std::int32_t> table;
    return table;
}

} // namespace

code_vector& code_functor::operator()(grammar_context& ctx) const { return record(ctx).code; }

processor_info& processor_functor::operator()(grammar_context& ctx) const
{
    if (!ctx.current_processor)
        throw null_exception();
    return *ctx.current_processor.get();
}

function_info& info_functor::operator()(grammar_context& ctx) const
{
    if (!ctx.current_function)
        throw null_exception();
    return *ctx.current_function.get();
}

name_table<std::int32_t>& processors_functor::operator()(grammar_context& ctx) const
{
    return record(ctx).processors;
}

name_table<function_info>& globals_functor::operator()(grammar_context& ctx) const
{
    return record(ctx).functions;
}

name_table<function_info>& locals_functor::operator()(grammar_context& ctx) const
{
    // Functions declared inside a processor belong to it, others to the datapath.
    if (ctx.current_processor)
        return ctx.current_processor.get()->functions;
    return record(ctx).functions;
}

name_table<std::int32_t>& vars_functor::operator()(grammar_context& ctx) const
{
    if (ctx.current_function)
        return ctx.current_function.get()->locals;
    // Outside a function there are no variables, so lookups get an empty table instead of an
    // exception.
    return empty_vars();
}

name_table<operand_variant>& global_consts_functor::operator()(grammar_context& ctx) const
{
    return record(ctx).consts;
}

name_table<operand_variant>& processor_consts_functor::operator()(grammar_context& ctx) const
{
    if (ctx.current_processor)
        return ctx.current_processor.get()->consts;
    return record(ctx).consts;
}

// Falls back from function to processor to datapath, so a constant lands in the innermost open
// scope.
name_table<operand_variant>& local_consts_functor::operator()(grammar_context& ctx) const
{
    if (ctx.current_function)
        return ctx.current_function.get()->consts;
    return processor_consts_functor()(ctx);
}

void enter_processor_functor::operator()(grammar_context& ctx, const std::string& name) const
{
    datapath_info& info = record(ctx);
    // Taken before the push, so it is the index the new processor will have.
    const auto index = static_cast<std::int32_t>(info.processor_list.size());
    info.processor_list.push_back(processor_info(name));
    info.processors.add(name.begin(), name.end(), index);
    // Points into the vector and would dangle after another push_back, so one processor has to be
    // closed before the next is entered.
    ctx.current_processor.reset(&info.processor_list.back());
}

void exit_processor_functor::operator()(grammar_context& ctx) const
{
    processor_info& p = processor_functor()(ctx);
    // A name that is not found leaves the address at 0.
    if (const function_info* f = p.functions.find("input"))
        p.input = f->address();
    if (const function_info* f = p.functions.find("output"))
        p.output = f->address();
    if (const function_info* f = p.functions.find("enabler"))
        p.enabler = f->address();
    ctx.current_processor.reset();
}

void enter_function_functor::operator()(grammar_context& ctx, const std::string& name) const
{
    name_table<function_info>& table = locals_functor()(ctx);
    // The function starts at the next instruction to be emitted. With just the two boot
    // instructions present, that is address 2.
    function_info info(static_cast<std::int32_t>(record(ctx).code.size()));
    table.add(name.begin(), name.end(), info);
    // The table stores a copy, so the pointer must be to that copy; changes to the local info
    // would be lost.
    ctx.current_function.reset(table.find(name));
}

// Call once, after the last parameter and before the first variable. For two parameters a and b, n
// is 2 and the slots 0, 1, @ret 2 and @frame 3 all move down by 4, giving a -4, b -3, @ret -2 and
// @frame -1. The counter restarts at 0, so variables never meet the parameters.
void adjust_args_functor::operator()(grammar_context& ctx) const
{
    function_info& f = info_functor()(ctx);
    const std::int32_t n = f.nb_vars();
    f.locals.add("@ret", n)("@frame", n + 1);
    f.m_nb_args = n;
    f.locals.for_each([n](const std::string&, std::int32_t& slot) { slot += -2 - n; });
    f.nb_vars() = 0;
}

std::int32_t add_var_functor::operator()(grammar_context& ctx, const std::string& name) const
{
    function_info& f = info_functor()(ctx);
    const std::int32_t slot = f.nb_vars()++;
    f.locals.add(name.begin(), name.end(), slot);
    return slot;
}

void add_const_functor::operator()(
    grammar_context& ctx, const std::string& name, const operand_variant& value) const
{
    if (name.empty())
        return;
    // The symbol table keeps the first value when a name is added again.
    local_consts_functor()(ctx).add(name.begin(), name.end(), value);
}

bool finalize_functor::operator()(grammar_context& ctx) const
{
    datapath_info& info = record(ctx);
    bool all = true;
    // Goes on after an unknown name so that each one is reported. The names that were found are
    // still appended, so after false the pipeline is incomplete.
    for (const std::string& name : ctx.pipeline_names) {
        if (const std::int32_t* index = info.processors.find(name)) {
            info.pipeline.push_back(*index);
        } else {
            all = false;
            compiler_log_message(ctx.logger, 0) << "error: Processor symbol not found : " << name << "\n";
        }
    }
    return all;
}

std::int32_t function_address_functor::operator()(name_table<function_info>& table, const char* name) const
{
    // An unknown name gives 0, the address of the boot code.
    const function_info* f = table.find(name);
    return f ? f->address() : 0;
}

void opcode_creator::operator()(grammar_context& ctx, const code_position& at, std::uint32_t code) const
{
    record(ctx).code.emplace_back(at, code);
}

void opcode_creator::operator()(
    grammar_context& ctx, const code_position& at, std::uint32_t code, std::int32_t operand) const
{
    record(ctx).code.emplace_back(at, code, operand);
}

void opcode_creator::operator()(
    grammar_context& ctx, const code_position& at, std::uint32_t code, const operand_variant& operand) const
{
    record(ctx).code.emplace_back(at, code, operand);
}

} // namespace datapath::functors
