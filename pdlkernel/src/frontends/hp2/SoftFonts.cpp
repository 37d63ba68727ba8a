#include "frontends/hp2/SoftFonts.h"

#include <algorithm>

namespace {

constexpr size_t kHeaderFields = 68;  // through the resolution of format 20
constexpr size_t kCharacterHead = 16; // format, continuation and the 14-byte descriptor

} // namespace

void SoftFonts::beginHeader()
{
    m_header.clear();
    beginCharacter();
}

void SoftFonts::downloadFontHeader(const uint8_t* data, size_t size, bool last, int32_t rasterResolution)
{
    const size_t take = std::min(size, kHeaderFields - std::min(kHeaderFields, m_header.size()));
    m_header.insert(m_header.end(), data, data + take);
    if (!last)
        return;
    // Byte 2 is the format: 0 and 20 are bitmap fonts, others are not kept.
    const size_t n = m_header.size();
    if (n < 3 || (m_header[2] != 0 && m_header[2] != 20))
        return;
    Font font;
    font.format = m_header[2];
    font.xResolution = font.yResolution = rasterResolution > 0 ? rasterResolution : 300;
    if (font.format == 20 && n >= 68) {
        const int32_t x = word(&m_header[64]), y = word(&m_header[66]);
        if (x > 0 && y > 0)
            font.xResolution = x, font.yResolution = y;
    }
    if (n >= 12)
        font.cellHeight = word(&m_header[10]);
    if (n >= 18)
        font.pitch = word(&m_header[16]);
    // A header again under the same identifier replaces the font and its characters.
    m_fonts[m_fontId] = std::move(font);
    if (m_lastFont == m_fontId)
        m_lastFont = -1;
}

void SoftFonts::beginCharacter()
{
    m_descriptor.clear();
    m_target = nullptr;
    m_skip = false;
}

void SoftFonts::downloadCharacterData(const uint8_t* data, size_t size, bool last)
{
    size_t i = 0;
    while (i < size && !m_skip && !m_target) {
        m_descriptor.push_back(data[i++]);
        if (m_descriptor.size() == 2 && m_descriptor[0] == 4 && m_descriptor[1] != 0) {
            // A continuation: more rows of the character the last block went to.
            if (const auto f = m_fonts.find(m_lastFont); f != m_fonts.end())
                if (const auto c = f->second.characters.find(m_lastCode); c != f->second.characters.end())
                    m_target = &c->second;
            m_skip = !m_target;
        } else if (m_descriptor.size() == 2 && m_descriptor[0] != 4) {
            m_skip = true; // not a bitmap character
        } else if (m_descriptor.size() == kCharacterHead) {
            const uint8_t* d = m_descriptor.data();
            const auto f = m_fonts.find(m_fontId);
            // Class 1: uncompressed bitmap rows.
            if (f == m_fonts.end() || d[3] != 1) {
                m_skip = true;
                break;
            }
            Character c;
            c.left = signedWord(d + 6);
            c.top = signedWord(d + 8);
            c.width = word(d + 10);
            c.height = word(d + 12);
            c.deltaX = signedWord(d + 14);
            m_target = &(f->second.characters[m_code] = std::move(c));
            m_lastFont = m_fontId;
            m_lastCode = m_code;
            m_nextIndex = 0;
            m_lastIndex = int64_t(m_target->height) * m_target->rowBytes() - 1;
        }
    }
    if (m_target) {
        // Data bytes by index; those past the last index are not the character's.
        for (; i < size && m_nextIndex <= m_lastIndex; ++i, ++m_nextIndex)
            m_target->bits.push_back(data[i]);
        if (m_nextIndex > m_lastIndex)
            m_lastFont = m_lastCode = -1;
    }
    if (last) {
        m_target = nullptr;
        m_skip = false;
        m_descriptor.clear();
    }
}

const SoftFonts::Font* SoftFonts::font(int32_t id) const
{
    const auto f = m_fonts.find(id);
    return f == m_fonts.end() ? nullptr : &f->second;
}

void SoftFonts::clear()
{
    m_fonts.clear();
    m_lastFont = m_lastCode = -1;
    m_header.clear();
    beginCharacter();
}
