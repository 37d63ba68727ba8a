#pragma once
// The finishing family ("finishingPreset"). The printer's fold programs are its dynamic entries:
// choosing one switches folding on with that program. On a printer whose list offers folded
// delivery and no top delivery every other delivery is shown as flat delivery without fold.
// While folding is on, the card shows a picture composed of fold method, direction and binding.
#include "presetui/PresetPresenter.h"

class FinishingPresetPresenter final : public PresetPresenter {
public:
    FinishingPresetPresenter(PresetModel* presetModel, int language, Model* model);

    std::wstring GetCardCaption() override;
    const std::vector<std::uint16_t>& GetCardIcons() override;
    std::wstring GetEntryCaption(int id) override;
    std::uint16_t GetEntryIcon(int id) override;
    const std::map<std::wstring, int>& GetEntryComputedValues(int id) override;
    const std::map<std::wstring, DynamicValue>& GetEntryDynamicValues(int id) override;
    bool ChecksFollowedPresets() override { return true; }
    bool SelectsDynamicPreset() override;

    // Whether a preset value is shown as flat delivery without fold (see the class comment).
    bool IsFlatNoFold(int value) const;

protected:
    void AddDynamicEntries(int& nextId) override;
    bool TryDynamicEntryCaption(int id, std::wstring& out) override;
    bool TryDynamicEntryIcon(int id, std::uint16_t& out) override;
    bool IsDynamicSelected() override;

private:
    // The composed fold picture's key; empty when a fold strategy is missing.
    std::wstring FoldIconKey() const;

    Model* m_model { nullptr };
    std::map<int, std::map<std::wstring, int>> m_dynamicEntryComputedValues;
    std::map<int, std::map<std::wstring, DynamicValue>> m_dynamicEntryDynamicValues;
};
