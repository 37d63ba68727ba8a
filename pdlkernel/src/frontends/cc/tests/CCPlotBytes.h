#pragma once
// Builds CC messages for the tests: relative command bytes on base character 0x40.
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace ccplot {

class Plot {
public:
    Plot& bytes(std::initializer_list<int> d)
    {
        for (int v : d)
            m_body += char(static_cast<unsigned char>(0x40 + v));
        return *this;
    }
    // A delta of three base-64 digits per coordinate, signs in the header; with opcode 6 first
    // when asked (character size), else a bare header (relative plot).
    Plot& delta(int x, int y, bool withOpcode6 = false)
    {
        if (withOpcode6)
            bytes({ 6 });
        bytes({ 16 + (x < 0 ? 1 : 0) + (y < 0 ? 2 : 0) });
        for (int v : { std::abs(x), std::abs(y) })
            bytes({ v / 4096, (v / 64) % 64, v % 64 });
        return *this;
    }
    // The deltas of a dash list, two lengths each.
    Plot& dashDeltas(const std::vector<int>& lengths)
    {
        for (size_t i = 0; i < lengths.size(); i += 2)
            delta(lengths[i], i + 1 < lengths.size() ? lengths[i + 1] : 0);
        return *this;
    }
    Plot& text(const std::string& s)
    {
        bytes({ 5, int(s.size()) });
        m_body += s;
        return *this;
    }
    std::string message() const { return "\x02\x40" + m_body + "\x03"; }

private:
    std::string m_body;
};

} // namespace ccplot
