#pragma once
// The fields of a configurable object as a table of named, typed attributes with their defaults
// and accepted ranges.
#include "generator/QZ_Attribute.h"

#include <functional>
#include <string>
#include <vector>

class AttributeTable {
public:
    struct Field {
        Field(std::string n, int32_t t, QZ_Attribute v, std::function<bool(const QZ_Attribute&)> a = {})
            : name(std::move(n)), type(t), value(std::move(v)), accepts(std::move(a))
        {
        }
        std::string name;
        int32_t type;
        QZ_Attribute value;
        std::function<bool(const QZ_Attribute&)> accepts; // range test; empty: any value
        bool readable { true };
        bool wrongTypeAnswersZero { false };
        uint32_t maxElements { 1 };
    };

    void add(Field field) { m_fields.push_back(std::move(field)); }

    // 0; 16 unknown name (status 1); 32 wrong type (status 2); 64 out of range (status 3).
    uint32_t set(QZ_Attribute& attribute);
    uint32_t get(QZ_Attribute& attribute) const;

    const QZ_Attribute& field(const std::string& name) const;
    int32_t getInt(const std::string& name) const;
    uint32_t getUInt(const std::string& name) const;
    double getDouble(const std::string& name) const;
    std::string getString(const std::string& name) const;
    bool getBool(const std::string& name) const;

private:
    Field* find(const std::string& name);
    const Field* find(const std::string& name) const;

    std::vector<Field> m_fields;
};
