#pragma once
#include "trux/TRUXTag.h"

// The operation element of a command ("StartJob", "SendData", ...); takes no children.
class TRUXOperation : public TRUXTag {
public:
    explicit TRUXOperation(std::string name) : m_name(std::move(name)) {}

    bool AddChild(TRUXTag*) override { return false; }
    // False, output untouched, for an empty name.
    bool Serialize(std::string& output) override;
    const std::string& GetName() const override { return m_name; }
    bool GetFloatValue(float&) const override { return false; }
    bool GetIntValue(std::int32_t&) const override { return false; }
    bool GetStringValue(std::string& value) const override;

private:
    std::string m_name;
};
