#pragma once
// The media family ("mediaPreset"): besides predefined and custom presets, one dynamic entry per
// distinct medium loaded in a roll or cut-sheet feeder (size, type and source ANY in one step,
// with the printer's name of a custom size or type). The card shows the current medium as size
// and type text. Follows the layout and finishing families.
#include "presetui/PresetPresenter.h"

namespace vexa {
class IPrinterConfig;
}

class MediaPresetPresenter final : public PresetPresenter {
public:
    MediaPresetPresenter(PresetModel* presetModel, int language, Model* model);
    ~MediaPresetPresenter() override;

    std::wstring GetCardCaption() override;
    const std::vector<std::uint16_t>& GetCardIcons() override;
    bool IsEntrySelected(int id) override;
    bool IsDynamicEntry(int id) override;
    int GetEntryValue(int id) override;
    const std::map<std::wstring, int>& GetEntryComputedValues(int id) override;
    bool ChecksFollowedPresets() override { return true; }
    bool CanSaveCustomPreset() override;
    bool SelectsDynamicPreset() override;
    bool GetEntryMediaType(int id, int& value, std::wstring& name) override;
    bool GetEntryMediaSize(int id, int& value, std::wstring& name) override;

    // Whether the printer offers this media size (FORMAT_ID_ENUM) with this media type.
    bool IsMediaCombinationSupported(int size, int type);
    bool IsKnownDynamicMediaSize(const DynamicValue& value) const;
    bool IsKnownDynamicMediaType(const DynamicValue& value) const;
    // Whether an existing dynamic entry already stands for this medium.
    bool FindDuplicateEntry(int size, int type, bool namedSizeFound, bool namedTypeFound,
        const std::wstring& namedSize, const std::wstring& namedType) const;

protected:
    void AddDynamicEntries(int& nextId) override;
    bool TryDynamicEntryCaption(int id, std::wstring& out) override;
    bool TryDynamicEntryIcon(int id, std::uint16_t& out) override;

private:
    // The current values name a supported size and type, as set, from source ANY.
    bool CurrentMediumMatches();
    // A size or type text: the key's text, the key taken as a name when it is no key.
    std::wstring SizeText(int size) const;
    std::wstring TypeText(int type) const;

    std::map<int, std::map<std::wstring, int>> m_dynamicEntryValues;
    std::map<int, DynamicValue> m_dynamicMediaSizes;
    vexa::IPrinterConfig* m_printerConfig { nullptr };
    Model* m_model { nullptr };
};
