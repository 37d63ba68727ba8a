/*
 * Carries one format's id, texts, group and size in three units, all handed in through the
 * constructor and read back through const getters. The three sizes are separate arguments, so a
 * caller picks a unit instead of converting, either directly or by passing a strategy to GetSize.
 */
#pragma once
// One row of the standard paper-format table; the table owns it and never changes it.
#include "units/FormatSize.h"

#include <string>

// A forward declaration is enough because only a reference is named here; UnitStrategy.h does the
// same for StandardFormat, so neither header has to include the other.
class UnitStrategy;

class StandardFormat {
public:
    StandardFormat(int id, std::wstring name, std::wstring portraitText, std::wstring landscapeText,
        FormatSize sizeInMicrons, FormatSize sizeInHundredthInches, FormatSize sizeInPoints, int group);

    int GetId() const { return m_id; }
    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetPortraitText() const { return m_portraitText; }
    const std::wstring& GetLandscapeText() const { return m_landscapeText; }
    // unit 1: the inch text; any other value: the millimetre text.
    const std::wstring& GetPortraitDisplayText(int unit) const;
    const std::wstring& GetLandscapeDisplayText(int unit) const;
    int GetGroup() const { return m_group; }
    FormatSize GetSize(const UnitStrategy& strategy) const;
    const FormatSize& GetSizeInMicrons() const { return m_sizeInMicrons; }
    const FormatSize& GetSizeInHundredthInches() const { return m_sizeInHundredthInches; }
    const FormatSize& GetSizeInPoints() const { return m_sizeInPoints; }

private:
    int m_id { 0 };
    std::wstring m_name;
    std::wstring m_portraitText;
    std::wstring m_landscapeText;
    std::wstring m_portraitMillimetreText;
    std::wstring m_portraitInchText;
    std::wstring m_landscapeMillimetreText;
    std::wstring m_landscapeInchText;
    FormatSize m_sizeInMicrons;
    FormatSize m_sizeInHundredthInches;
    FormatSize m_sizeInPoints;
    int m_group { 0 };
};
