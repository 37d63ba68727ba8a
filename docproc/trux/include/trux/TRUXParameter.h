#pragma once
#include <vector>

#include "trux/TRUXTag.h"

// One parameter element. A narrow value is cut to the parameter's maximum length; a wide value
// is stored as UTF-8, whole. Values of limited parameters are written inside CDATA (a "]]>" in
// them split over two sections); other values have "&", "<" and ">" escaped.
class TRUXParameter : public TRUXTag {
public:
    TRUXParameter(std::string name, std::string value);
    TRUXParameter(std::string name, const wchar_t* value);

    bool AddChild(TRUXTag*) override { return false; }
    // Always true.
    bool Serialize(std::string& output) override;
    const std::string& GetName() const override { return m_name; }
    // The first value read as a decimal number (leading blanks, sign, digits, rest ignored);
    // false when it is missing, empty, starts with no number or does not fit.
    bool GetFloatValue(float& value) const override;
    bool GetIntValue(std::int32_t& value) const override;
    bool GetStringValue(std::string& value) const override;

private:
    std::string m_name;
    std::vector<std::string> m_values;
};
