#include "Mnemonics.h"

#include "quorb/logging/Logging.h"

#include <boost/format.hpp>
#include <boost/variant.hpp>

#include <array>

using namespace rzmu_detail;

namespace {

template <class T> Mnemonic* make() { return new T(); }

constexpr std::array<mnemonic_factory_function, mnemonic_table_size> mnemonic_factories = [] {
    std::array<mnemonic_factory_function, mnemonic_table_size> t {};
    t[nop_code] = make<nopMnemonic>;
    t[neg_code] = make<negMnemonic>;
    t[add_code] = make<addMnemonic>;
    t[sub_code] = make<subMnemonic>;
    t[mul_code] = make<mulMnemonic>;
    t[div_code] = make<divMnemonic>;
    t[mod_code] = make<nopMnemonic>; // no modulo: a nop in every respect
    t[not_code] = make<notMnemonic>;
    t[eq_code] = make<eqMnemonic>;
    t[neq_code] = make<neqMnemonic>;
    t[lt_code] = make<ltMnemonic>;
    t[lte_code] = make<lteMnemonic>;
    t[gt_code] = make<gtMnemonic>;
    t[gte_code] = make<gteMnemonic>;
    t[and_code] = make<andMnemonic>;
    t[or_code] = make<orMnemonic>;
    t[push_code] = make<pushMnemonic>;
    t[load_code] = make<loadMnemonic>;
    t[store_code] = make<storeMnemonic>;
    t[dupref_code] = make<duprefMnemonic>;
    t[dup_code] = make<dupMnemonic>;
    t[jump_code] = make<jumpMnemonic>;
    t[jumpif_code] = make<jumpifMnemonic>;
    t[ret_code] = make<retMnemonic>;
    t[call_code] = make<callMnemonic>;
    t[adj_code] = make<adjMnemonic>;
    t[throw_code] = make<throwMnemonic>;
    t[exist_code] = make<existMnemonic>;
    t[undef_code] = make<undefMnemonic>;
    t[type_code] = make<typeMnemonic>;
    t[abs_code] = make<absMnemonic>;
    t[ceil_code] = make<ceilMnemonic>;
    t[floor_code] = make<floorMnemonic>;
    t[sqrt_code] = make<sqrtMnemonic>;
    t[warn_code] = make<warnMnemonic>;
    return t;
}();

constexpr const char* invalid = "invalid        ";
constexpr std::array<const char*, mnemonic_table_size> mnemonic_patterns = {
    "nop             ", "neg             ", "add             ", "sub             ",
    "mul             ", "div             ", "mod             ", "not             ",
    "eq              ", "neq             ", "lt              ", "lte             ",
    "gt              ", "gte             ", "and             ", "or              ",
    invalid, invalid, invalid, invalid, invalid, invalid, invalid, invalid, invalid,
    "push   %|1$-4|     ", "load            ", "store           ", invalid, invalid,
    "dupref         ", "dup            ",
    invalid, invalid, invalid, invalid, invalid, invalid, invalid, invalid,
    "jump   off %|1$-4| ", "jz     off %|1$-4| ", "ret    %|1$-4|     ",
    "call   %|1$-4|     ", "adj    %|1$-4|     ",
    invalid, invalid, invalid, invalid, invalid,
    "throw\t        ", "exist\t        ", "undef          ", "type   %|1$-4|     ",
    "abs            ", "ceil           ", "floor          ", "sqrt           ", "warn         ",
};

std::string format_quiet(const char* pattern, const argument_variant& argument)
{
    boost::format f(pattern);
    f.exceptions(boost::io::all_error_bits
        ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
    f % argument;
    return f.str();
}

} // namespace

Mnemonic::Mnemonic(std::uint32_t code) : pattern(mnemonic_pattern(code)), opcode(code) {}

mnemonic_factory_function mnemonic_factory(std::uint32_t code)
{
    if (code < mnemonic_table_size && mnemonic_factories[code])
        return mnemonic_factories[code];
    return mnemonic_factories[nop_code];
}

const char* mnemonic_pattern(std::uint32_t code)
{
    return code < mnemonic_table_size ? mnemonic_patterns[code] : mnemonic_patterns[nop_code];
}

instruction::instruction(code_position position, std::uint32_t code)
    : m_operation(mnemonic_factory(code)()), m_position(position)
{
}

instruction::instruction(code_position position, std::uint32_t code, std::int32_t argument)
    : instruction(position, code)
{
    m_operation->argument = argument;
}

instruction::instruction(code_position position, std::uint32_t code, const operand_variant& argument)
    : instruction(position, code)
{
    m_operation->argument = to_argument(argument);
}

instruction::instruction(const instruction& other) : m_position(other.m_position)
{
    if (other.m_operation) {
        m_operation = mnemonic_factory(other.m_operation->opcode)();
        m_operation->argument = other.m_operation->argument;
    }
}

instruction::instruction(instruction&& other) noexcept
    : m_operation(std::exchange(other.m_operation, nullptr)), m_position(other.m_position)
{
}

instruction& instruction::operator=(const instruction& other)
{
    if (this != &other) {
        instruction copy(other);
        *this = std::move(copy);
    }
    return *this;
}

instruction& instruction::operator=(instruction&& other) noexcept
{
    if (this != &other) {
        delete m_operation;
        m_operation = std::exchange(other.m_operation, nullptr);
        m_position = other.m_position;
    }
    return *this;
}

instruction::~instruction() { delete m_operation; }

void instruction::set_operand(std::int32_t value)
{
    if (m_operation)
        m_operation->argument = value;
}

void instruction::add_to_operand(std::int32_t delta)
{
    if (m_operation) {
        std::int32_t& value = boost::get<std::int32_t>(m_operation->argument);
        value = wrapping_add(value, delta);
    }
}

std::string instruction::listing(std::uint32_t index, bool with_position) const
{
    if (!m_operation)
        return {};
    std::string text;
    if (with_position)
        text = (boost::format("(%|1$4|,%|2$3|) ") % m_position.line % m_position.column).str();
    text += (boost::format("%|1$4| ") % index).str();
    text += format_quiet(m_operation->pattern, m_operation->argument);
    if (with_position)
        text += '\n';
    return text;
}

void instruction::print(quorb::logging::ILogger* logger, std::uint32_t index, bool with_position) const
{
    if (!m_operation || !logger)
        return;
    logger->Log(0, "Machine opcode", listing(index, with_position).c_str());
}

void instruction::execute(vm_registers& registers, vm_memory& memory) const
{
    if (!m_operation)
        return;
    try {
        m_operation->execute(registers, memory);
    } catch (const boost::bad_get& e) {
        throw invalid_stack_operand_type(e.what());
    }
}
