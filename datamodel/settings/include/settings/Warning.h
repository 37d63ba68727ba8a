#pragma once
// The warning flags of one page: a 16-bit word that the page's processing raises and clears.
// A mask counts with its low 16 bits only.
#include <cstdint>

namespace vexa {

class IWarning {
public:
    virtual void setFlags(unsigned int mask) = 0;
    virtual void clearFlags(unsigned int mask) = 0;
    virtual void clearAll() = 0;
    virtual bool hasAny() const = 0;
    // True when every bit of the mask is set; true for the mask 0.
    virtual bool hasAll(unsigned int mask) const = 0;
    virtual ~IWarning() = default;
};

class Warning : public IWarning {
public:
    explicit Warning(std::uint16_t flags = 0) : m_flags(flags) {}

    void setFlags(unsigned int mask) override { m_flags = static_cast<std::uint16_t>(m_flags | Low(mask)); }
    void clearFlags(unsigned int mask) override { m_flags = static_cast<std::uint16_t>(m_flags & ~Low(mask)); }
    void clearAll() override { m_flags = 0; }
    bool hasAny() const override { return m_flags != 0; }
    bool hasAll(unsigned int mask) const override { return (m_flags & Low(mask)) == Low(mask); }

private:
    static std::uint16_t Low(unsigned int mask) { return static_cast<std::uint16_t>(mask & 0xffffu); }

    std::uint16_t m_flags;
};

} // namespace vexa
