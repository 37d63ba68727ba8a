#include "trux/TRUXOperation.h"

bool TRUXOperation::Serialize(std::string& output)
{
    if (m_name.empty())
        return false;
    output = "<trux:operation>" + m_name + "</trux:operation>";
    return true;
}

bool TRUXOperation::GetStringValue(std::string& value) const
{
    if (m_name.empty())
        return false;
    value = m_name;
    return true;
}
