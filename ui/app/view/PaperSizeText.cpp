/*
 * Builds page-size texts from the model's language and units. Custom and user-defined sizes both
 * go through FormatSizeText, which cuts each length to whole micrometres before the model formats
 * it, while standard format names come straight from FormatService.
 */
#include "view/PaperSizeText.h"

#include <cmath>
#include <climits>

#include "uimodel/Model.h"
#include "resources/ResourceManager.h"
#include "settings/CustomPageSize.h"
#include "units/FormatService.h"
#include "units/UserDefinedPageSize.h"

namespace {

// A length in micrometres cut to whole micrometres, kept within what FormatLength takes.
int WholeMicrons(double value)
{
    // Converting NaN or a value outside int's range to int is undefined, so these cases are
    // settled first. 210000.7 gives 210000, and infinity gives 0, not INT_MAX.
    if (!std::isfinite(value))
        return 0;
    const double cut = std::trunc(value);
    if (cut > INT_MAX)
        return INT_MAX;
    if (cut < INT_MIN)
        return INT_MIN;
    return static_cast<int>(cut);
}

std::wstring Text(int language, const wchar_t* key)
{
    // A missing manager or a missing key gives the empty text, so a size is still shown, without
    // its unit.
    const ResourceManager* texts = ResourceManager::GetInstance(language);
    const wchar_t* text = texts ? texts->GetText(key) : nullptr;
    return text ? text : L"";
}

} // namespace

std::wstring PaperSizeText::FormatName(int formatId, int orientation) const
{
    try {
        const StandardFormat& format = FormatService::GetFormat(formatId);
        return orientation == 0 ? format.GetPortraitText() : format.GetLandscapeText();
    } catch (const InvalidFormatID&) {
        return {};
    }
}

std::wstring PaperSizeText::FormatSizeText(const std::wstring& name, double first, double second) const
{
    const std::wstring unit
        = Text(m_model.GetLanguage(), m_model.IsMetric() ? L"text.general.mm" : L"text.general.inch");
    return name + L"<BR/>(" + m_model.FormatLength(WholeMicrons(first), 2) + L"x"
        + m_model.FormatLength(WholeMicrons(second), 2) + L" " + unit + L")";
}

std::wstring PaperSizeText::FormatDimensions(const vexa::ICustomPageSize& size, int orientation) const
{
    const std::wstring name = size.GetName() ? size.GetName() : L"";
    // A size 297000 wide and 420000 long passes 297000 first for orientation 0 and 420000 first
    // otherwise.
    if (orientation == 0)
        return FormatSizeText(name, size.GetWidth(), size.GetLength());
    return FormatSizeText(name, size.GetLength(), size.GetWidth());
}

std::wstring PaperSizeText::FormatUserDefined(const vexa::IUserDefinedPageSize& size) const
{
    return FormatSizeText(size.GetName() ? size.GetName() : L"", size.GetWidth(), size.GetLength());
}

std::uint16_t PaperSizeText::GetOrientationIcon(int orientation)
{
    const ResourceManager* texts = ResourceManager::GetInstance(17);
    // 200 is also the id that ValueIconId reads as "no image".
    if (!texts)
        return 200;
    return texts->GetIconId(orientation != 0 ? L"icon.general.landscape" : L"icon.general.portrait");
}
