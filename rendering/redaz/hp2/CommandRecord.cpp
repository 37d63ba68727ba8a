/*
 * Collects a command's parameters in order, with all text in one shared buffer; a full record
 * returns kBufferFull and stays unchanged.
 */
#include "redaz/hp2/CommandRecord.h"

#include "redaz/hp2/EngineResult.h"

namespace rip {

std::uint32_t CommandRecord::addNumber(float value)
{
    if (m_parameters.size() >= kMaxParameters)
        return result::kBufferFull;
    m_parameters.push_back({ CommandParameter::Kind::Number, value, 0, 0 });
    return 0;
}

std::uint32_t CommandRecord::addString(std::string_view text)
{
    if (m_parameters.size() >= kMaxParameters || m_text.size() + text.size() > kMaxText)
        return result::kBufferFull;
    // The offset is read before the append: after 3 stored bytes, a 2-byte string gets offset 3.
    m_parameters.push_back({ CommandParameter::Kind::String, 0.0f, static_cast<std::uint32_t>(m_text.size()),
        static_cast<std::uint32_t>(text.size()) });
    m_text.append(text);
    return 0;
}

std::uint32_t CommandRecord::addCharacter(char c)
{
    const std::uint32_t r = addString(std::string_view(&c, 1));
    // Retagging is valid only after a successful add.
    if (r == 0)
        m_parameters.back().kind = CommandParameter::Kind::Character;
    return r;
}

} // namespace rip
