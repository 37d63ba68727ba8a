/*
 * Holds one paper format with its sizes in three units and its texts for both orientations. The
 * constructor builds the millimetre and inch display texts once, so the getters can return
 * references to members. GetSize leaves the choice of unit to the strategy, which calls back into
 * the format's own size getters.
 */
#include "units/StandardFormat.h"

#include "units/UnitStrategy.h"

#include <locale>
#include <sstream>
#include <utility>

namespace {

// "name (AxB unit)" with the numbers in the stream's default notation (6 significant digits).
std::wstring SizeText(const std::wstring& name, double first, double second, const wchar_t* unit)
{
    std::wostringstream out;
    // The classic locale keeps a point as decimal separator and adds no digit grouping, whatever
    // the global locale is.
    out.imbue(std::locale::classic());
    out << name << L" (" << first << L'x' << second << L' ' << unit << L')';
    return out.str();
}

} // namespace

StandardFormat::StandardFormat(int id, std::wstring name, std::wstring portraitText, std::wstring landscapeText,
    FormatSize sizeInMicrons, FormatSize sizeInHundredthInches, FormatSize sizeInPoints, int group)
    : m_id(id)
    , m_name(std::move(name))
    , m_portraitText(std::move(portraitText))
    , m_landscapeText(std::move(landscapeText))
    , m_sizeInMicrons(sizeInMicrons)
    , m_sizeInHundredthInches(sizeInHundredthInches)
    , m_sizeInPoints(sizeInPoints)
    , m_group(group)
{
    // The texts below use m_name because the name parameter has been moved from. A width of 215900
    // microns gives 215.9.
    const FormatSize mm { m_sizeInMicrons.width / 1000.0, m_sizeInMicrons.length / 1000.0 };
    const FormatSize in { m_sizeInHundredthInches.width / 100.0, m_sizeInHundredthInches.length / 100.0 };
    m_portraitMillimetreText = SizeText(m_name, mm.width, mm.length, L"mm");
    m_landscapeMillimetreText = SizeText(m_name, mm.length, mm.width, L"mm");
    m_portraitInchText = SizeText(m_name, in.width, in.length, L"in");
    m_landscapeInchText = SizeText(m_name, in.length, in.width, L"in");
}

const std::wstring& StandardFormat::GetPortraitDisplayText(int unit) const
{
    // Every unit other than 1 gives millimetres.
    return unit == 1 ? m_portraitInchText : m_portraitMillimetreText;
}

const std::wstring& StandardFormat::GetLandscapeDisplayText(int unit) const
{
    return unit == 1 ? m_landscapeInchText : m_landscapeMillimetreText;
}

FormatSize StandardFormat::GetSize(const UnitStrategy& strategy) const { return strategy.SizeOf(*this); }
