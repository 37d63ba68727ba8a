/*
 * Turns one scalable font face into glyph indexes, advances, boxes and bitmaps by way of FreeType.
 * The calls have an order: init makes the library, open loads the face, setSize fixes scale,
 * rotation and load flags, and only then do the glyph queries give sized results. charIndex
 * supplies the glyph number that the other queries take, and each of them loads the glyph afresh
 * into the face's single slot. Lengths inside FreeType are 26.6 fixed point, so values are
 * multiplied by 64 on the way in and shifted right by 6 on the way out.
 */
#include "frontends/fonts/OutlineFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <cmath>
#include <mutex>
#include <string>

namespace {

// The host's memory functions are process-wide: every outline font forwards to the last ones given.
struct HostMemory {
    OutlineFont::Allocate allocate { nullptr };
    OutlineFont::Reallocate reallocate { nullptr };
    OutlineFont::Free free { nullptr };
};
HostMemory g_host;
std::mutex g_hostMutex;

// Hands out a copy, so the lock covers only the reading of the pointers and is not held while the
// host's function runs.
HostMemory host()
{
    std::lock_guard<std::mutex> lock(g_hostMutex);
    return g_host;
}

// The context pointer comes from the font's own memory record, while the function is the shared
// one.
void* forwardAlloc(FT_Memory m, long size) { return host().allocate(m->user, static_cast<size_t>(size)); }
void* forwardRealloc(FT_Memory m, long cur, long size, void* block)
{
    return host().reallocate(m->user, static_cast<size_t>(cur), static_cast<size_t>(size), block);
}
void forwardFree(FT_Memory m, void* block) { host().free(m->user, block); }

} // namespace

struct OutlineFont::Impl {
    FT_Library library { nullptr };
    FT_Face face { nullptr };
    // 16.16 fixed point, where 0x10000 is 1.0: this is the identity.
    FT_Matrix rotation { 0x10000, 0, 0, 0x10000 };
    FT_Memory memory { nullptr };
    // Decides the teardown in destroy: true means that the memory record was allocated by init and
    // must be freed by hand.
    bool hostMemory { false };
    void* user { nullptr };
    std::string failure; // why the last open failed
};

OutlineFont::OutlineFont() : m_impl(std::make_unique<Impl>()) { }

OutlineFont::~OutlineFont() { destroy(); }

bool OutlineFont::hasFace() const { return m_impl->face != nullptr; }

const char* OutlineFont::failure() const { return m_impl->failure.c_str(); }

// A second call keeps the existing library. Unless all four arguments are non-null, FreeType's own
// allocator is used.
uint32_t OutlineFont::init(void* user, Allocate allocate, Reallocate reallocate, Free free)
{
    if (m_impl->library)
        return 0;
    if (user && allocate && reallocate && free) {
        // FreeType keeps this pointer for the library's lifetime, so the record comes from the
        // host's heap and is freed only after the library is gone.
        auto* memory = static_cast<FT_Memory>(allocate(user, sizeof(FT_MemoryRec_)));
        if (!memory)
            return kFailed;
        {
            std::lock_guard<std::mutex> lock(g_hostMutex);
            g_host = { allocate, reallocate, free };
        }
        memory->user = user;
        memory->alloc = forwardAlloc;
        memory->realloc = forwardRealloc;
        memory->free = forwardFree;
        m_impl->memory = memory;
        m_impl->hostMemory = true;
        m_impl->user = user;
        // FT_New_Library gives a library without font drivers or rasterizers; the default modules
        // have to be added, which FT_Init_FreeType does by itself.
        if (FT_New_Library(memory, &m_impl->library) == 0)
            FT_Add_Default_Modules(m_impl->library);
        else
            m_impl->library = nullptr;
        return 0;
    }
    return FT_Init_FreeType(&m_impl->library) ? kFailed : 0;
}

uint32_t OutlineFont::open(const char* path)
{
    // An open face is kept and the new path is ignored; call close first to change fonts.
    if (m_impl->face)
        return 0;
    if (!path)
        return kNoPath;
    const FT_Error error = m_impl->library ? FT_New_Face(m_impl->library, path, 0, &m_impl->face) : FT_Err_Ok;
    if (!m_impl->library || error) {
        m_impl->face = nullptr;
        // The font is named: a file that is not there, or one that holds no font the engine reads.
        if (error == FT_Err_Cannot_Open_Resource)
            m_impl->failure = std::string("Outline font: the font file ") + path + " is missing or cannot be read";
        else if (error)
            m_impl->failure = std::string("Outline font: the font file ") + path + " is broken or not a font (error "
                + std::to_string(error) + ")";
        return kFailed;
    }
    // A bitmap-only face is let go again, so hasFace stays false and a later open can try another
    // file.
    if (!FT_IS_SCALABLE(m_impl->face)) {
        FT_Done_Face(m_impl->face);
        m_impl->face = nullptr;
        m_impl->failure = std::string("Outline font: the font file ") + path + " holds no outline font";
        return kNotScalable;
    }
    // A font without a Unicode table, such as some symbol fonts, falls back to its first one;
    // charIndex then takes codes in that table's encoding.
    if (FT_Select_Charmap(m_impl->face, FT_ENCODING_UNICODE) && m_impl->face->num_charmaps > 0)
        FT_Set_Charmap(m_impl->face, m_impl->face->charmaps[0]);
    if (!m_impl->hostMemory)
        m_impl->memory = m_impl->face->memory;
    return 0;
}

uint32_t OutlineFont::setSize(int32_t pixels, uint32_t hres, uint32_t vres, float degrees, int32_t vertical, int32_t grey)
{
    FT_Face face = m_impl->face;
    if (!face)
        return kFailed;
    m_hasKerning = FT_HAS_KERNING(face) ? 1 : 0;
    // FreeType reads the size as points at the given resolution: 10 goes in as 640 and gives 10
    // pixels per em at 72 dpi, 20 at 144 dpi.
    if (FT_Set_Char_Size(face, pixels * 64, pixels * 64, hres, vres))
        return kFailed;
    if (degrees != 0) {
        const double a = degrees * 3.14159 / 180;
        // Counter-clockwise with y up. The casts truncate: 90 degrees gives { 0, -65535, 65535, 0
        // }.
        m_impl->rotation = { static_cast<FT_Fixed>(std::cos(a) * 65536), static_cast<FT_Fixed>(-std::sin(a) * 65536),
            static_cast<FT_Fixed>(std::sin(a) * 65536), static_cast<FT_Fixed>(std::cos(a) * 65536) };
        m_rotated = 1;
    }
    if (vertical) {
        if (FT_HAS_VERTICAL(face))
            m_loadFlags |= FT_LOAD_VERTICAL_LAYOUT;
        // Set even when the face lacks vertical metrics; glyphAdvance and metrics then use the
        // line height instead.
        m_vertical = 1;
    }
    m_renderMode = grey == 1 ? 2 : 1;
    return 0;
}

// 0 is also FreeType's index for a missing glyph, so having no face looks the same as an unmapped
// code.
uint32_t OutlineFont::charIndex(uint16_t code) const
{
    return m_impl->face ? FT_Get_Char_Index(m_impl->face, code) : 0;
}

// On failure x and y keep their values, and y is written only in vertical mode, so the caller must
// preset both.
void OutlineFont::glyphAdvance(uint32_t glyph, int32_t& x, int32_t& y) const
{
    FT_Face face = m_impl->face;
    if (!face || FT_Load_Glyph(face, glyph, m_loadFlags))
        return;
    x = static_cast<int32_t>(face->glyph->advance.x >> 6);
    if (m_vertical)
        y = static_cast<int32_t>(FT_HAS_VERTICAL(face) ? face->glyph->advance.y >> 6 : face->size->metrics.height >> 6);
}

void OutlineFont::kerning(uint32_t left, uint32_t right, int32_t& x, int32_t& y) const
{
    x = y = 0;
    FT_Vector k;
    // m_hasKerning is filled by setSize; before that call each pair gets 0, 0.
    if (!m_hasKerning || !m_impl->face || FT_Get_Kerning(m_impl->face, left, right, FT_KERNING_DEFAULT, &k))
        return;
    x = static_cast<int32_t>(k.x >> 6);
    y = static_cast<int32_t>(k.y >> 6);
}

uint32_t OutlineFont::glyphBox(uint32_t glyph, int32_t penX, int32_t penY, int32_t (&box)[4]) const
{
    FT_Face face = m_impl->face;
    FT_Glyph g;
    // FT_Get_Glyph makes a copy that can be transformed without touching the slot, and that must
    // be released with FT_Done_Glyph.
    if (!face || FT_Load_Glyph(face, glyph, m_loadFlags) || FT_Get_Glyph(face->glyph, &g))
        return kFailed;
    FT_Vector pen { penX * 64, penY * 64 };
    uint32_t r = 0;
    if (m_rotated) {
        // The pen is given along the unrotated baseline, so it turns with the glyph: (10, 0) at 90
        // degrees becomes (0, 10).
        FT_Vector_Transform(&pen, &m_impl->rotation);
        r = FT_Glyph_Transform(g, &m_impl->rotation, &pen) ? kFailed : 0;
    } else {
        r = FT_Glyph_Transform(g, nullptr, &pen) ? kFailed : 0;
    }
    FT_BBox b;
    // Minima round down and maxima up to whole pixels: 70 to 130 in 26.6 units gives 1 to 3.
    FT_Glyph_Get_CBox(g, FT_GLYPH_BBOX_PIXELS, &b);
    FT_Done_Glyph(g);
    box[0] = static_cast<int32_t>(b.xMin);
    box[1] = static_cast<int32_t>(b.xMax);
    box[2] = static_cast<int32_t>(b.yMin);
    box[3] = static_cast<int32_t>(b.yMax);
    return r;
}

uint32_t OutlineFont::metrics(int32_t& em, int32_t& ascender, int32_t& descender, int32_t& height) const
{
    FT_Face face = m_impl->face;
    if (!face || !face->size)
        return kFailed;
    const FT_Size_Metrics& m = face->size->metrics;
    if (m_vertical)
        em = FT_HAS_VERTICAL(face) ? m.y_ppem : static_cast<int32_t>(m.height >> 6);
    else
        em = m.x_ppem;
    ascender = static_cast<int32_t>(m.ascender >> 6);
    descender = static_cast<int32_t>(m.descender >> 6);
    height = static_cast<int32_t>(m.height >> 6);
    return 0;
}

// The caller sizes the buffer, and nothing here clears it. A row is as wide as box[1] - box[0]
// from glyphBox for the same pen.
uint32_t OutlineFont::renderGlyph(uint32_t glyph, int32_t rows, int32_t originX, int32_t originY, int32_t penX,
    int32_t penY, uint8_t* buffer) const
{
    FT_Face face = m_impl->face;
    if (!face || !buffer || FT_Load_Glyph(face, glyph, m_loadFlags) || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return kFailed;
    const FT_Outline& src = face->glyph->outline;
    FT_Outline outline;
    // Works on a copy, since the steps below move the points. FT_Outline_Copy needs equal point
    // and contour counts on both sides.
    if (FT_Outline_New(m_impl->library, src.n_points, src.n_contours, &outline))
        return kFailed;
    uint32_t result = 0;
    if (FT_Outline_Copy(&src, &outline)) {
        FT_Outline_Done(m_impl->library, &outline);
        return kFailed;
    }
    FT_Vector pen { penX * 64, penY * 64 };
    if (m_rotated) {
        FT_Vector_Transform(&pen, &m_impl->rotation);
        FT_Outline_Transform(&outline, &m_impl->rotation);
    }
    FT_Outline_Translate(&outline, pen.x, pen.y);
    FT_BBox b;
    FT_Outline_Get_CBox(&outline, &b);
    // Widens the box to whole pixels: 70 goes down to 64, 130 up to 192.
    b.xMin &= ~63;
    b.yMin &= ~63;
    b.xMax = (b.xMax + 63) & ~63;
    b.yMax = (b.yMax + 63) & ~63;
    // Puts the box's lower left corner at (-originX, -originY), so a glyph can be rendered in
    // bands: originY 8 with rows 8 gives pixel rows 8 to 15 above the box's bottom.
    FT_Outline_Translate(&outline, -b.xMin - originX * 64, -b.yMin - originY * 64);
    FT_Bitmap bitmap {};
    bitmap.width = static_cast<unsigned>((b.xMax - b.xMin) >> 6);
    bitmap.rows = rows ? static_cast<unsigned>(rows) : static_cast<unsigned>((b.yMax - b.yMin) >> 6);
    if (m_renderMode == 2) {
        bitmap.num_grays = 256;
        bitmap.pitch = static_cast<int>(bitmap.width);
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    } else {
        // Eight pixels to a byte, rounded up: width 10 takes 2 bytes. A positive pitch stores the
        // top row first.
        bitmap.pitch = static_cast<int>((bitmap.width + 7) >> 3);
        bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    }
    bitmap.buffer = buffer;
    result = FT_Outline_Get_Bitmap(m_impl->library, &outline, &bitmap) ? kFailed : 0;
    FT_Outline_Done(m_impl->library, &outline);
    return result;
}

void OutlineFont::close()
{
    if (m_impl->face)
        FT_Done_Face(m_impl->face);
    m_impl->face = nullptr;
}

// The face goes before its library, and the host's memory record last, because FreeType still
// frees through it. With no library left, a repeated call does nothing, so the destructor may
// follow an explicit destroy.
void OutlineFont::destroy()
{
    close();
    if (!m_impl->library)
        return;
    if (m_impl->hostMemory) {
        FT_Done_Library(m_impl->library);
        host().free(m_impl->user, m_impl->memory);
    } else {
        FT_Done_FreeType(m_impl->library);
    }
    m_impl->library = nullptr;
    m_impl->memory = nullptr;
    m_impl->hostMemory = false;
}
