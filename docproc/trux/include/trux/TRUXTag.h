#pragma once
// The elements of one XML command document: the abstract tag, the operation, the parameter and
// the command that owns them and writes the whole document.
#include <cstdint>
#include <string>

class TRUXTag {
public:
    virtual ~TRUXTag() = default;
    // True when the child was taken (and is owned from then on).
    virtual bool AddChild(TRUXTag* child) = 0;
    virtual bool Serialize(std::string& output) = 0;
    virtual const std::string& GetName() const = 0;
    virtual bool GetFloatValue(float& value) const = 0;
    virtual bool GetIntValue(std::int32_t& value) const = 0;
    virtual bool GetStringValue(std::string& value) const = 0;
};
