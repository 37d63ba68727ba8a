#include "trux/TRUXParameter.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "plat/Text.h"
#include "trux/TRUXTables.h"

namespace {

// The value as text XML 1.0 can hold: C0 controls other than tab, line feed and carriage return
// are dropped; bytes that are not UTF-8 (the low bytes of wide text among them), surrogates and
// the non-characters U+FFFE and U+FFFF become U+FFFD.
std::string XmlText(const std::string& value)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(value.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const std::size_t size = value.size();
    for (std::size_t at = 0; at < size;) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            if (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r')
                text += static_cast<char>(lead);
            ++at;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
            : lead >= 0xF0 && lead <= 0xF4                                                          ? 4
                                                                                                    : 0;
        char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        std::size_t taken = 1;
        while (length && taken < length && at + taken < size && (bytes[at + taken] & 0xC0) == 0x80)
            code = (code << 6) | (bytes[at + taken++] & 0x3F);
        const bool shortest = (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000) || length == 2;
        const bool valid = length && taken == length && shortest && code <= 0x10FFFF
            && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
        if (valid)
            text.append(value, at, length);
        else
            text += kReplacement;
        at += valid ? length : taken;
    }
    return text;
}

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
        AppendCdata(output, XmlText(joined));
    else
        AppendEscaped(output, XmlText(joined));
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
