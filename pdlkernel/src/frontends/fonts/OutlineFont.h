/*
 * Declares an outline font whose FreeType handles stay behind m_impl, and an owning reference that
 * forwards each call to it when one exists. Status results are 0 on success and one of the font's
 * constants otherwise. A font is used in the order init, open, setSize, then the queries; close
 * lets another file be opened on the same library, while destroy ends the library too.
 */
#pragma once
// Scalable outline fonts through FreeType: size, resolution and rotation, glyph metrics in whole
// pixels, one glyph rendered at a time into the caller's buffer. FreeType stays out of this header.
#include <cstddef>
#include <cstdint>
#include <memory>

class OutlineFont {
public:
    static constexpr uint32_t kFailed = 0x1000000;
    // Answered by open for a null path only; a file that cannot be read gives kFailed.
    static constexpr uint32_t kNoPath = 0x40000;
    static constexpr uint32_t kNotScalable = 1;

    using Allocate = void* (*)(void* user, size_t size);
    using Reallocate = void* (*)(void* user, size_t oldSize, size_t newSize, void* block);
    using Free = void (*)(void* user, void* block);

    OutlineFont();
    // Defined in the source file, because unique_ptr can delete Impl only where that type is
    // complete.
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    uint32_t init(void* user, Allocate allocate, Reallocate reallocate, Free free);
    uint32_t open(const char* path);
    uint32_t setSize(int32_t pixels, uint32_t hres, uint32_t vres, float degrees, int32_t vertical, int32_t grey);
    uint32_t charIndex(uint16_t code) const;
    void glyphAdvance(uint32_t glyph, int32_t& x, int32_t& y) const;
    void kerning(uint32_t left, uint32_t right, int32_t& x, int32_t& y) const;
    // The box order is xMin, xMax, yMin, yMax.
    uint32_t glyphBox(uint32_t glyph, int32_t penX, int32_t penY, int32_t (&box)[4]) const;
    uint32_t metrics(int32_t& em, int32_t& ascender, int32_t& descender, int32_t& height) const;
    uint32_t renderGlyph(uint32_t glyph, int32_t rows, int32_t originX, int32_t originY, int32_t penX, int32_t penY,
        uint8_t* buffer) const;
    void close();
    // Closes the face and the library with its memory record.
    void destroy();

    bool hasFace() const;
    // Why the last open failed, naming the font file ("" when it did not).
    const char* failure() const;
    int32_t rotated() const { return m_rotated; }
    // 1 packs eight pixels to a byte, 2 gives one byte per pixel with 256 grey levels; setSize
    // picks 2 only when grey is 1.
    int32_t renderMode() const { return m_renderMode; }

private:
    struct Impl;
    // Written by setSize alone and read by the const queries, so a change there affects each later
    // glyph load.
    int32_t m_hasKerning { 0 }, m_rotated { 0 }, m_vertical { 0 }, m_loadFlags { 8 };
    std::unique_ptr<Impl> m_impl;
    int32_t m_renderMode { 1 };
};

// An owning reference that may be empty; every operation on an empty one answers without effect.
class OutlineFontRef {
public:
    // Replaces and thereby destroys a font already held. The new one has no library until init.
    void create() { m_font = std::make_unique<OutlineFont>(); }
    // Ends the library but keeps the object, which can be initialised again; release deletes the
    // object itself.
    void destroy()
    {
        if (m_font)
            m_font->destroy();
    }
    void release() { m_font.reset(); }
    uint32_t init(void* user, OutlineFont::Allocate a, OutlineFont::Reallocate r, OutlineFont::Free f)
    {
        return m_font ? m_font->init(user, a, r, f) : OutlineFont::kFailed;
    }
    uint32_t open(const char* path) { return m_font ? m_font->open(path) : OutlineFont::kFailed; }
    const char* failure() const { return m_font ? m_font->failure() : ""; }
    uint32_t setSize(int32_t pixels, uint32_t hres, uint32_t vres, float degrees, int32_t vertical, int32_t grey)
    {
        return m_font ? m_font->setSize(pixels, hres, vres, degrees, vertical, grey) : OutlineFont::kFailed;
    }
    uint32_t charIndex(uint16_t code) const { return m_font ? m_font->charIndex(code) : 0; }
    // An empty reference leaves x and y as they were, unlike kerning, which sets both to 0 first.
    void query(uint32_t glyph, int32_t& x, int32_t& y) const
    {
        if (m_font)
            m_font->glyphAdvance(glyph, x, y);
    }
    void kerning(uint32_t left, uint32_t right, int32_t& x, int32_t& y) const
    {
        x = y = 0;
        if (m_font)
            m_font->kerning(left, right, x, y);
    }
    uint32_t glyphBox(uint32_t glyph, int32_t penX, int32_t penY, int32_t (&box)[4]) const
    {
        return m_font ? m_font->glyphBox(glyph, penX, penY, box) : OutlineFont::kFailed;
    }
    uint32_t metrics(int32_t& em, int32_t& ascender, int32_t& descender, int32_t& height) const
    {
        return m_font ? m_font->metrics(em, ascender, descender, height) : OutlineFont::kFailed;
    }
    uint32_t renderGlyph(uint32_t glyph, int32_t rows, int32_t ox, int32_t oy, int32_t px, int32_t py, uint8_t* buffer) const
    {
        return m_font ? m_font->renderGlyph(glyph, rows, ox, oy, px, py, buffer) : OutlineFont::kFailed;
    }
    void close()
    {
        if (m_font)
            m_font->close();
    }
    // Null when empty. Ownership stays here, so the pointer dies with the next create or release.
    OutlineFont* get() const { return m_font.get(); }

private:
    std::unique_ptr<OutlineFont> m_font;
};
