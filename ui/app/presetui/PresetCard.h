#pragma once
// The card of one preset family on the main dialog: layered icons, caption and title from the
// family's presenter, a click that opens the preset list and a name editor that saves the
// current settings as a custom preset. The widget belongs to the dialog pane that received it.
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/components/MainComponents.h"

class PresetHost;
class MorvuiDialog;

// A click on the card opens the family's preset list.
class ClickPresetCardCallback final : public qelan::ICallback<qelan::ItemList, qelan::ActionEvent> {
public:
    ClickPresetCardCallback(std::wstring family, PresetHost* presenter)
        : m_family(std::move(family)), m_presenter(presenter)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    std::wstring m_family;
    PresetHost* m_presenter { nullptr };
};

// A name typed into the card's editor (reason 3) saves the current settings under it: 0 saved,
// 1 refused (empty or blank name, or the model refused), 2 not handled (other reasons).
class SavePresetCallback final : public qelan::ICallback<qelan::ItemList, qelan::ChangeEvent<std::wstring>> {
public:
    SavePresetCallback(std::wstring family, PresetHost* presenter) : m_family(std::move(family)), m_presenter(presenter)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<std::wstring>* event) override;

private:
    std::wstring m_family;
    PresetHost* m_presenter { nullptr };
};

class PresetCard {
public:
    // cardId: the family's setting id (0: none). kind and style place the card on the dialog.
    PresetCard(const std::wstring& family, PresetHost* presenter, MorvuiDialog* dialog, unsigned cardId,
        std::int16_t kind, bool style, bool enabled);
    ~PresetCard();
    PresetCard(const PresetCard&) = delete;
    PresetCard& operator=(const PresetCard&) = delete;

    // The text of the widget's first item; empty without widget.
    std::wstring GetCaption() const;
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Shows {caption, icons} and offers saving when saveable.
    void Update(const std::wstring& caption, const std::vector<std::uint16_t>& icons, bool saveable);
    // The names the main presenter uses for the two above.
    std::wstring GetText() const { return GetCaption(); }
    void SetValue(const std::wstring& title, const std::vector<std::uint16_t>& values, bool flag)
    {
        Update(title, values, flag);
    }

    qelan::IPresetCard* GetComponent() const { return m_component; }

private:
    qelan::IPresetCard* m_component { nullptr };
    ClickPresetCardCallback m_clickCallback;
    SavePresetCallback m_saveCallback;
    bool m_enabled { false };
};
