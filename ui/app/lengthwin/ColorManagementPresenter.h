#pragma once
// The colour-management window of the "colorMode" tile: the colour mode and, while it is
// COLOR, the colour feel, RGB input profile and rendering intent. Without a choice among the
// advanced options the opener's plain colour-mode list opens instead (driver dialog only).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "callbacks/MorvuiComboBoxCallback.h"
#include "presenter/MorvuiPresenter.h"
#include "windows/DynamicPresenter.h"
#include "windows/HandlingPresenter.h"
#include "windows/SettingWindowHelper.h"

class DiscreteSettingStrategy;
class Model;
class ResourceManager;

class ColorManagementPresenter final : public HandlingPresenter, public DynamicPresenter {
public:
    enum ControlId {
        kColorMode = 8000,
        kColorFeel = 8001,
        kAdvancedLabel = 8002,
        kRgbProfile = 8003,
        kRenderingIntent = 8004,
        kAdvancedGap = 8005,
        kClosingGap = 8006,
    };

    // The opener builds the window with the flag 1; the window keeps it.
    ColorManagementPresenter(
        ResourceManager* resources, Model* model, MorvuiPresenter* opener, Anchor anchor, int flag);
    int GetFlag() const { return m_flag; }
    ~ColorManagementPresenter() override;

    int SelectKind() override;
    int BuildWindow() override;
    int OpenSimpleList() override;
    int ShowWindow() override;
    void Handle() override { UpdateControls(); }

    // Writes the settings whose combo box the user picked from, the colour mode last; true
    // when it wrote one. Only result 0 writes.
    bool ApplyResult(int result);

    bool HasAdvancedChoices() const;
    SettingWindowHelper& Frame() { return *m_frame; }

private:
    // The four lists, in the order colour mode, colour feel, RGB profile, rendering intent.
    struct List {
        const wchar_t* name { nullptr };
        int control { 0 };
        std::vector<std::unique_ptr<DiscreteChoice>> entries;
        DiscreteChoice* current { nullptr };
        std::unique_ptr<MorvuiComboBoxCallback> callback;
    };

    void Build(bool modeChangeable);
    void UpdateControls();
    void AddValueEntry(List& list, DiscreteSettingStrategy& strategy, int value, int current);
    void AddNotApplicableEntry(List& list);
    // The value the user picked in the list, else the setting's value (0 without strategy).
    int ShownValue(const List& list) const;
    void ReleaseLists();

    MorvuiPresenter* m_opener { nullptr };
    ResourceManager* m_resources { nullptr };
    Model* m_model { nullptr };
    std::unique_ptr<SettingWindowHelper> m_frame;
    Anchor m_anchor { nullptr };
    int m_flag { 0 };
    std::array<List, 4> m_lists;
};
