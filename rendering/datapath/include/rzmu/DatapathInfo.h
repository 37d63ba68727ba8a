/*
 * Holds the result of a compilation: one flat code vector plus the name tables that lead into it.
 * A datapath_info owns its processors and global functions, a processor_info its own functions and
 * constants, and a function_info its local slots. Functions are referred to by their index in the
 * code vector and processors by their index in processor_list.
 */
#pragma once

#include "rzmu/Instruction.h"

#include <boost/spirit/home/qi/string/symbols.hpp>

#include <ostream>
#include <string>
#include <vector>

// Name tables are the parser's symbol tables: the grammar matches identifiers against them.
// Copies share a table; assignment copies its contents.
template <class T> using name_table = boost::spirit::qi::symbols<char, T>;

class RZMU_API function_info {
public:
    function_info();
    explicit function_info(std::int32_t address);
    function_info(const function_info& other);
    function_info& operator=(const function_info& other);
    ~function_info();

    std::int32_t address() const { return m_address; }
    std::int32_t nb_args() const { return m_nb_args; }
    // Returns a reference so that the code generator can hand out slots by incrementing it.
    std::int32_t& nb_vars() { return m_nb_vars; }

    // Index of the first instruction in the code vector.
    std::int32_t m_address { 0 };
    std::int32_t m_nb_args { 0 };
    std::int32_t m_nb_vars { 0 };
    // Parameters have negative slots once the parameter list is closed; variables count up from 0.
    name_table<std::int32_t> locals;
    name_table<operand_variant> consts;
};

class RZMU_API processor_info {
public:
    processor_info();
    explicit processor_info(const std::string& name);
    processor_info(const processor_info& other);
    processor_info& operator=(const processor_info& other);
    ~processor_info();

    void id(const std::string& text);
    void name(const std::string& text);
    const std::string& id() const { return m_id; }
    const std::string& name() const { return m_name; }
    // The node label of the pipeline graph.
    void create_graphviz(std::ostream& out) const;

    std::string m_id;
    std::string m_name;
    // This and the next two are entry addresses, filled in when the processor's declaration ends.
    // 0 means the processor has no function of that name.
    std::int32_t enabler { 0 };
    std::int32_t input { 0 };
    std::int32_t output { 0 };
    name_table<function_info> functions;
    name_table<operand_variant> consts;
};

class RZMU_API datapath_info {
public:
    // Holds the boot code: call 0, jump -1.
    datapath_info();
    datapath_info(const datapath_info& other);
    datapath_info& operator=(const datapath_info& other);
    ~datapath_info();

    void name(const std::string& text);
    const std::string& name() const { return m_name; }
    // The pipeline as a Graphviz graph text.
    void create_graphviz(std::ostream& out) const;

    std::string m_name;
    std::string spare_text;
    // Indexes into processor_list, in pipeline order.
    std::vector<std::int32_t> pipeline;
    // Growing this vector moves its elements, so a pointer to one lasts only until the next is
    // added.
    std::vector<processor_info> processor_list;
    std::vector<instruction> code;
    name_table<function_info> functions;
    name_table<std::int32_t> processors;
    name_table<operand_variant> consts;

private:
    void create_bootvector();
};
