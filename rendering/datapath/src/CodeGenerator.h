/*
 * Gives the grammar small stateless function objects that work on a grammar_context, which is
 * passed to them by reference. The context tracks the record being filled and the open processor
 * and function; enter functors set these scopes and exit functors clear them. For a function the
 * order is enter, add a variable per parameter, adjust the arguments, add the local variables,
 * exit.
 */
#pragma once

// The state of one compilation and the actions the grammar runs to fill the datapath record.

#include "rzmu/DatapathInfo.h"
#include "rzmu/OpcodeExceptions.h"

#include <list>
#include <string>

namespace quorb::logging {
class ILogger;
}

// A pointer that deletes its object only when it owns it.
template <class T> class owned_pointer {
public:
    owned_pointer() = default;
    // Copying is off because two owners would delete the same object twice.
    owned_pointer(const owned_pointer&) = delete;
    owned_pointer& operator=(const owned_pointer&) = delete;
    ~owned_pointer() { reset(); }

    // Deletes the old object only if it was owned and is being replaced. Passing the pointer
    // already held just changes the ownership flag, so the object survives.
    void reset(T* p = nullptr, bool owns = false)
    {
        if (m_owns && m_ptr != p)
            delete m_ptr;
        m_ptr = p;
        m_owns = owns;
    }
    T* get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr { nullptr };
    bool m_owns { false };
};

// One compilation: the caller's record, the scope being parsed, the logger and the pipeline
// names. Discards the logger when it ends.
struct grammar_context {
    grammar_context(datapath_info& info, quorb::logging::ILogger* log);
    grammar_context(const grammar_context&) = delete;
    grammar_context& operator=(const grammar_context&) = delete;
    ~grammar_context();

    owned_pointer<datapath_info> machine;
    // Both scope pointers refer to entries inside the record and are set without ownership; null
    // means that no such scope is open.
    owned_pointer<processor_info> current_processor;
    owned_pointer<function_info> current_function;
    // May be null; messages are then dropped.
    quorb::logging::ILogger* logger;
    // Names as written, in order; they are looked up when the compilation is finalized.
    std::list<std::string> pipeline_names;
};

// One message to the compile's logger, handed over when it ends and only when not empty.
class compiler_log_message {
public:
    compiler_log_message(quorb::logging::ILogger* logger, int level);
    ~compiler_log_message();
    // Collects pieces until the object is destroyed. Used as a temporary, the message therefore
    // goes out at the end of the statement that builds it.
    template <class T> compiler_log_message& operator<<(const T& value)
    {
        m_text += to_text(value);
        // Set by any piece, even an empty string, so the flag and not the text decides whether the
        // message is sent.
        m_written = true;
        return *this;
    }

private:
    static std::string to_text(const std::string& s) { return s; }
    static std::string to_text(const char* s) { return s; }
    // Without this overload a char would reach the template below and be printed as its number, 10
    // for a newline.
    static std::string to_text(char c) { return std::string(1, c); }
    // Chosen for numbers; for strings and chars the plain overloads win, since a non-template
    // function is preferred on an equal match.
    template <class N> static std::string to_text(N n) { return std::to_string(n); }

    quorb::logging::ILogger* m_logger;
    int m_level;
    std::string m_text;
    bool m_written { false };
};

namespace datapath::functors {

using code_vector = std::vector<instruction>;

struct code_functor {
    code_vector& operator()(grammar_context& ctx) const;
};
// This and info_functor throw null_exception when their scope is not open, unlike the table
// lookups below, which fall back to another table.
struct processor_functor {
    processor_info& operator()(grammar_context& ctx) const;
};
struct info_functor {
    function_info& operator()(grammar_context& ctx) const;
};
struct processors_functor {
    name_table<std::int32_t>& operator()(grammar_context& ctx) const;
};
struct globals_functor {
    name_table<function_info>& operator()(grammar_context& ctx) const;
};
struct locals_functor {
    name_table<function_info>& operator()(grammar_context& ctx) const;
};
// Do not add through this result outside a function: the table returned there is shared by all
// compilations.
struct vars_functor {
    name_table<std::int32_t>& operator()(grammar_context& ctx) const;
};
struct global_consts_functor {
    name_table<operand_variant>& operator()(grammar_context& ctx) const;
};
struct processor_consts_functor {
    name_table<operand_variant>& operator()(grammar_context& ctx) const;
};
struct local_consts_functor {
    name_table<operand_variant>& operator()(grammar_context& ctx) const;
};
struct enter_processor_functor {
    void operator()(grammar_context& ctx, const std::string& name) const;
};
struct exit_processor_functor {
    void operator()(grammar_context& ctx) const;
};
struct id_functor {
    void operator()(processor_info& p, const std::string& text) const { p.id(text); }
};
struct name_functor {
    void operator()(processor_info& p, const std::string& text) const { p.name(text); }
};
struct enter_function_functor {
    void operator()(grammar_context& ctx, const std::string& name) const;
};
struct adjust_args_functor {
    void operator()(grammar_context& ctx) const;
};
// Clears the scope only; the function stays in its table, since the context does not own it.
struct exit_function_functor {
    void operator()(grammar_context& ctx) const { ctx.current_function.reset(); }
};
struct add_var_functor {
    std::int32_t operator()(grammar_context& ctx, const std::string& name) const;
};
struct add_const_functor {
    void operator()(grammar_context& ctx, const std::string& name, const operand_variant& value) const;
    // Wraps the int and passes it on, so an empty name is ignored here too.
    void operator()(grammar_context& ctx, const std::string& name, std::int32_t value) const
    {
        (*this)(ctx, name, operand_variant(value));
    }
};
// Does no lookup, so a pipeline can name a processor that is declared later.
struct push_pipeline_functor {
    void operator()(grammar_context& ctx, const std::string& name) const
    {
        ctx.pipeline_names.push_back(name);
    }
};
// False when at least one pipeline name has no processor.
struct finalize_functor {
    bool operator()(grammar_context& ctx) const;
};
struct address_functor {
    std::int32_t operator()(const function_info& f) const { return f.address(); }
};
struct nb_args_functor {
    std::int32_t operator()(const function_info& f) const { return f.nb_args(); }
};
// Hands out the counter itself, so the caller can change it.
struct nb_vars_functor {
    std::int32_t& operator()(function_info& f) const { return f.nb_vars(); }
};
// The caller picks the table and thereby the scope; there is no fallback to another one.
struct function_address_functor {
    std::int32_t operator()(name_table<function_info>& table, const char* name) const;
};
// The overloads taking a context append to its record and throw null_exception when it has none.
struct opcode_creator {
    void operator()(grammar_context& ctx, const code_position& at, std::uint32_t code) const;
    void operator()(grammar_context& ctx, const code_position& at, std::uint32_t code,
        std::int32_t operand) const;
    void operator()(grammar_context& ctx, const code_position& at, std::uint32_t code,
        const operand_variant& operand) const;
    // Appends to a given vector, so it needs no context.
    void operator()(code_vector& code, const code_position& at, std::uint32_t op) const
    {
        code.emplace_back(at, op);
    }
};

} // namespace datapath::functors
