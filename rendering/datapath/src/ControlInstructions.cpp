#include "Mnemonics.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace rzmu_detail {

namespace {

std::int32_t size_of(const vm_memory& m) { return static_cast<std::int32_t>(m.cells.size()); }

void next(vm_registers& r) { r.IP = wrapping_add(r.IP, 1); }

// Checks of a frame-relative heap address; the cell it designates.
operand_variant& heap_cell(vm_registers& r, vm_memory& m, std::int32_t offset)
{
    const std::int32_t a = wrapping_add(r.FP, offset);
    if (a == 0)
        throw null_address();
    if (a < 0)
        throw underflow("Heap", a);
    if (a >= size_of(m))
        throw overflow("Heap", a);
    return m.heap.cells[a];
}

// A stack cell the registers point at (saved FP, return address): below 1 it is the null
// address or an underflow, beyond the memory an overflow.
operand_variant& frame_cell(const vm_memory& m, std::int32_t index)
{
    if (index == 0)
        throw null_address();
    if (index < 0)
        throw underflow("Stack", 0);
    if (index >= size_of(m))
        throw overflow("Stack", index);
    return const_cast<vm_memory&>(m).cells[index];
}

std::int32_t leading_int(const std::string& text)
{
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* digits = p + ((*p == '+' || *p == '-') ? 1 : 0);
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return 0;
    long long value = std::strtoll(p, nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Decimal only: sign, digits with an optional point, an optional exponent.
double leading_double(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t start = i;
    auto digit = [&](std::size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t count = 0;
    while (digit(i))
        ++i, ++count;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (digit(i))
            ++i, ++count;
    }
    if (count == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        if (digit(k)) {
            while (digit(k))
                ++k;
            i = k;
        }
    }
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

operand_variant convert(const operand_variant& v, std::int32_t to)
{
    switch (to) {
    case -1:
        return std::int32_t(v.which());
    case 0:
        switch (v.which()) {
        case 0: return v;
        case 1: return std::int32_t(boost::get<bool>(v) ? 1 : 0);
        case 2: return saturating_int(boost::get<double>(v));
        default: return leading_int(boost::get<std::string>(v));
        }
    case 1:
        switch (v.which()) {
        case 0: return boost::get<std::int32_t>(v) != 0;
        case 1: return v;
        case 2: return boost::get<double>(v) != 0.0;
        default: return !boost::get<std::string>(v).empty();
        }
    case 2:
        switch (v.which()) {
        case 0: return double(boost::get<std::int32_t>(v));
        case 1: return boost::get<bool>(v) ? 1.0 : 0.0;
        case 2: return v;
        default: return leading_double(boost::get<std::string>(v));
        }
    default:
        return value_text(v);
    }
}

} // namespace

std::int32_t saturating_int(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void check(const vm_registers& r, const vm_memory& m, std::int32_t n)
{
    if (r.SP == 0)
        throw null_address();
    if (r.SP < n)
        throw underflow("Stack", n);
    if (r.SP > size_of(m))
        throw overflow("Stack", r.SP);
}

void pop_check(vm_registers& r, const vm_memory& m)
{
    --r.SP;
    if (r.SP == 0)
        throw null_address();
    if (r.SP < 0)
        throw underflow("Stack", 0);
    if (r.SP >= size_of(m))
        throw overflow("Stack", r.SP);
}

void push_value(vm_registers& r, vm_memory& m, operand_variant value)
{
    if (r.SP == 0)
        throw null_address();
    if (r.SP < 0)
        throw underflow("Stack", 0);
    if (r.SP >= size_of(m))
        throw overflow("Stack", r.SP);
    m.cells[r.SP] = std::move(value);
    ++r.SP;
}

void nopMnemonic::execute(vm_registers& r, vm_memory&) { next(r); }

void pushMnemonic::execute(vm_registers& r, vm_memory& m)
{
    push_value(r, m, to_operand(argument));
    next(r);
}

void loadMnemonic::execute(vm_registers& r, vm_memory& m)
{
    check(r, m, 1);
    const std::int32_t index = boost::get<std::int32_t>(m.cells[r.SP - 1]);
    check(r, m, 2);
    operand_variant& address = m.cells[r.SP - 2];
    operand_variant value;
    switch (address.which()) {
    case 0:
        value = heap_cell(r, m, boost::get<std::int32_t>(address));
        break;
    case 3: {
        const std::string& name = boost::get<std::string>(address);
        auto found = m.externs->find(name);
        if (found == m.externs->end())
            throw unknown_extern_read(name);
        if (index < 0 || static_cast<std::size_t>(index) >= found->second.size())
            throw invalid_index(index);
        value = found->second[static_cast<std::size_t>(index)];
        break;
    }
    default:
        value = address;
    }
    address = std::move(value);
    --r.SP;
    next(r);
}

void storeMnemonic::execute(vm_registers& r, vm_memory& m)
{
    check(r, m, 2);
    const std::int32_t index = boost::get<std::int32_t>(m.cells[r.SP - 2]);
    check(r, m, 3);
    const operand_variant& value = m.cells[r.SP - 1];
    const operand_variant& address = m.cells[r.SP - 3];
    if (address.which() == 0) {
        heap_cell(r, m, boost::get<std::int32_t>(address)) = value;
    } else if (address.which() == 3) {
        if (index < 0)
            throw invalid_index(index);
        if (static_cast<std::size_t>(index) >= kMaxArrayLength)
            throw opcode_exception("Array index " + std::to_string(index) + " past " + std::to_string(kMaxArrayLength)
                + " elements");
        auto& array = (*m.externs)[boost::get<std::string>(address)];
        if (static_cast<std::size_t>(index) >= array.size())
            array.resize(static_cast<std::size_t>(index) + 1, std::int32_t { 0 });
        array[static_cast<std::size_t>(index)] = value;
    }
    r.SP -= 3;
    next(r);
}

void duprefMnemonic::execute(vm_registers& r, vm_memory& m)
{
    for (int copy = 0; copy < 2; ++copy) {
        check(r, m, 2);
        push_value(r, m, m.cells[r.SP - 2]);
    }
    next(r);
}

void dupMnemonic::execute(vm_registers& r, vm_memory& m)
{
    check(r, m, 1);
    push_value(r, m, m.cells[r.SP - 1]);
    next(r);
}

void jumpMnemonic::execute(vm_registers& r, vm_memory&)
{
    r.IP = wrapping_add(r.IP, boost::get<std::int32_t>(argument));
}

void jumpifMnemonic::execute(vm_registers& r, vm_memory& m)
{
    const std::int32_t offset = boost::get<std::int32_t>(argument);
    pop_check(r, m);
    const bool condition = boost::get<bool>(m.cells[r.SP]);
    r.IP = wrapping_add(r.IP, condition ? 1 : offset);
}

void callMnemonic::execute(vm_registers& r, vm_memory& m)
{
    const std::int32_t target = boost::get<std::int32_t>(argument);
    push_value(r, m, wrapping_add(r.IP, 1));
    r.IP = target;
    push_value(r, m, r.FP);
    r.FP = r.SP;
}

void retMnemonic::execute(vm_registers& r, vm_memory& m)
{
    const std::int32_t n = boost::get<std::int32_t>(argument);
    pop_check(r, m);
    operand_variant result = m.cells[r.SP];
    r.SP = wrapping_add(r.FP, -1);
    r.FP = boost::get<std::int32_t>(frame_cell(m, r.SP));
    r.SP = wrapping_add(r.SP, -1);
    r.IP = boost::get<std::int32_t>(frame_cell(m, r.SP));
    const std::int32_t t = int_minus()(r.SP, n);
    frame_cell(m, t) = std::move(result);
    r.SP = t + 1;
}

void adjMnemonic::execute(vm_registers& r, vm_memory& m)
{
    const std::int32_t sp = wrapping_add(r.SP, boost::get<std::int32_t>(argument));
    // The cells reserved must lie inside the memory.
    if (sp > size_of(m))
        throw overflow("Stack", sp);
    r.SP = sp;
    next(r);
}

void throwMnemonic::execute(vm_registers& r, vm_memory& m)
{
    check(r, m, 1);
    std::string text = value_text(m.cells[r.SP - 1]);
    --r.SP;
    throw throw_opcode(std::move(text));
}

void existMnemonic::execute(vm_registers& r, vm_memory& m)
{
    check(r, m, 1);
    operand_variant& top = m.cells[r.SP - 1];
    top = m.externs->count(boost::get<std::string>(top)) != 0;
    next(r);
}

void undefMnemonic::execute(vm_registers& r, vm_memory& m)
{
    pop_check(r, m);
    m.externs->erase(boost::get<std::string>(m.cells[r.SP]));
    next(r);
}

void typeMnemonic::execute(vm_registers& r, vm_memory& m)
{
    const std::int32_t to = boost::get<std::int32_t>(argument);
    if (to >= -1 && to <= 3) {
        check(r, m, 1);
        operand_variant& top = m.cells[r.SP - 1];
        top = convert(top, to);
    }
    next(r);
}

void warnMnemonic::execute(vm_registers& r, vm_memory& m)
{
    check(r, m, 1);
    --r.SP;
    next(r);
}

} // namespace rzmu_detail
