/*
 * Passes the layer's font and text requests on to an outline text object made in the constructor.
 * That object exists only when an automate was given, so each request tests for it first and
 * otherwise answers from the process-wide abort status alone.
 */
#include "graphics/ExtendedVurnLight.h"

#include "graphics/FontAbort.h"

ExtendedVurnLight::ExtendedVurnLight(
    IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate)
    : VurnLight(displayList, std::move(memoryManager), automate)
{
    // The engine's memory comes from the kernel's memory manager through the automate.
    if (automate)
        m_outline = std::make_unique<OutlineText>(*this, *automate);
}

ExtendedVurnLight::~ExtendedVurnLight() { m_outline.reset(); }

uint32_t ExtendedVurnLight::createFontEngine(int32_t budget)
{
    if (!m_outline)
        return OutlineFont::kFailed | fontabort::flag();
    m_outline->setRasterBudget(budget);
    return fontabort::flag();
}

uint32_t ExtendedVurnLight::selectFont(
    const std::string& path, int32_t pixels, bool vertical, const uint8_t colour[3], int selector)
{
    if (!m_outline)
        return OutlineFont::kFailed | fontabort::flag();
    // The colour is set and sent even when the selection failed; the status bits of both steps are
    // ORed, so neither failure hides the other.
    uint32_t r = m_outline->select(path, pixels, vertical);
    m_outline->setColour(colour[0], colour[1], colour[2]);
    return r | m_outline->sendColour(selector);
}

uint32_t ExtendedVurnLight::drawText(const std::vector<uint16_t>& codes, float& penX, float& penY, float limit)
{
    if (!m_outline)
        return OutlineFont::kFailed | fontabort::flag();
    return m_outline->draw(codes, penX, penY, limit);
}

// With no outline text there is nothing to unload, so that case is not a failure here, unlike in
// resetFontEngine.
uint32_t ExtendedVurnLight::unloadFont() { return m_outline ? m_outline->unloadFont() : fontabort::flag(); }

uint32_t ExtendedVurnLight::resetFontEngine()
{
    return m_outline ? m_outline->resetFontEngine() : OutlineFont::kFailed | fontabort::flag();
}
