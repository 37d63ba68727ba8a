#pragma once
// One parsed HP-GL/2 command as the decoder hands it to the interpreter: the command's slot in
// the mnemonic table and its parameters (numbers, strings, single characters) in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rip {

struct CommandParameter {
    enum class Kind : std::uint8_t { Number, String, Character };
    Kind kind { Kind::Number };
    float number { 0.0f };
    std::uint32_t textOffset { 0 };
    std::uint32_t textLength { 0 };
};

class CommandRecord {
public:
    // A command with more parameters than this is refused with 0x200000 (no memory), so a
    // page file cannot make the record grow without bound.
    static constexpr std::size_t kMaxParameters = 1 << 20;
    static constexpr std::size_t kMaxText = 1 << 20;

    CommandRecord() { m_parameters.reserve(64); }

    void clear()
    {
        m_parameters.clear();
        m_text.clear();
    }
    std::uint16_t tag { 0 };

    // 0, or 0x200000 when the record is full.
    std::uint32_t addNumber(float value);
    std::uint32_t addString(std::string_view text);
    std::uint32_t addCharacter(char c);

    std::size_t size() const { return m_parameters.size(); }
    bool empty() const { return m_parameters.empty(); }
    const CommandParameter& operator[](std::size_t i) const { return m_parameters[i]; }
    std::string_view text(const CommandParameter& p) const { return std::string_view(m_text).substr(p.textOffset, p.textLength); }

private:
    std::vector<CommandParameter> m_parameters;
    std::string m_text;
};

} // namespace rip
