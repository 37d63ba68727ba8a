#include "trux/TRUXParameter.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "plat/Text.h"
#include "trux/TRUXTables.h"

namespace {

// A "]]>" would end the section early: it is split over two sections, the reader joins them.
void AppendCdata(std::string& output, const std::string& value)
{
    output += "<![CDATA[";
    std::size_t from = 0;
    for (std::size_t at = value.find("]]>"); at != std::string::npos; at = value.find("]]>", from)) {
        output.append(value, from, at + 2 - from);
        output += "]]><![CDATA[";
        from = at + 2;
    }
    output.append(value, from);
    output += "]]>";
}

void AppendEscaped(std::string& output, const std::string& value)
{
    for (const char c : value) {
        switch (c) {
        case '&': output += "&amp;"; break;
        case '<': output += "&lt;"; break;
        case '>': output += "&gt;"; break;
        default: output += c;
        }
    }
}

} // namespace

TRUXParameter::TRUXParameter(std::string name, std::string value) : m_name(std::move(name))
{
    const std::int32_t maximum = trux::MaximumValueLength(m_name);
    if (maximum > 0 && value.size() > static_cast<std::size_t>(maximum))
        value.resize(static_cast<std::size_t>(maximum));
    m_values.push_back(std::move(value));
}

TRUXParameter::TRUXParameter(std::string name, const wchar_t* value) : m_name(std::move(name))
{
    m_values.push_back(plat::ToUtf8(value ? value : L""));
}

bool TRUXParameter::Serialize(std::string& output)
{
    const char* prefix = m_name == "jkey1" ? "vyq:" : "trux:";
    const bool cdata = trux::MaximumValueLength(m_name) > 0;
    std::string joined;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += m_values[i];
    }
    output = std::string("<") + prefix + m_name + ">";
    if (cdata)
        AppendCdata(output, joined);
    else
        AppendEscaped(output, joined);
    output += std::string("</") + prefix + m_name + ">";
    return true;
}

bool TRUXParameter::GetIntValue(std::int32_t& value) const
{
    if (m_values.empty() || m_values.front().empty())
        return false;
    const char* text = m_values.front().c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

bool TRUXParameter::GetFloatValue(float& value) const
{
    if (m_values.empty() || m_values.front().empty())
        return false;
    const char* text = m_values.front().c_str();
    char* end = nullptr;
    errno = 0;
    const float number = std::strtof(text, &end);
    if (end == text || errno == ERANGE)
        return false;
    value = number;
    return true;
}

bool TRUXParameter::GetStringValue(std::string& value) const
{
    if (m_values.empty() || m_values.front().empty())
        return false;
    value = m_values.front();
    return true;
}
