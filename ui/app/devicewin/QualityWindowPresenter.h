#pragma once
// The quality window: print content, print quality and resolution in up to three combo boxes.
// On printers whose resolutions follow the medium, content and quality, a change of content or
// quality rebuilds the resolution list from the printer's properties mapping and selects the
// default of the new combination. Nothing is written before OK.
#include <memory>
#include <vector>

#include "callbacks/MorvuiComboBoxCallback.h"
#include "toolkit/components/Widget.h"
#include "windows/DiscreteChoice.h"
#include "windows/SettingWindowHelper.h"

class MediaTypeStrategy;
class Model;
class MorvuiPresenter;
class QualityWindowPresenter;
class ResourceManager;

// A content or quality combo box: keeps the choice, then has the window rebuild its resolutions
// for the default of the new combination.
class QualityWindowComboBoxCallback final : public MorvuiComboBoxCallback {
public:
    QualityWindowComboBoxCallback(std::vector<DiscreteChoice*> entries, ResourceManager* resources,
                                  QualityWindowPresenter* window)
        : MorvuiComboBoxCallback(std::move(entries), resources, nullptr), m_window(window)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    QualityWindowPresenter* m_window { nullptr };
};

class QualityWindowPresenter {
public:
    static constexpr int kContentId = 8200;
    static constexpr int kResolutionId = 8201;
    static constexpr int kQualityId = 8203;
    // The requested resolution that asks for the default of the combination (RES_NOT_APPLICABLE).
    static constexpr int kDefaultResolution = 5;

    QualityWindowPresenter(ResourceManager* resources, Model* model, MorvuiPresenter* presenter,
                           const qelan::ActionEvent& anchor);
    QualityWindowPresenter(const QualityWindowPresenter&) = delete;
    QualityWindowPresenter& operator=(const QualityWindowPresenter&) = delete;

    // 0 confirmed, 2 without a window.
    int Show();
    // On 0 writes the values picked while the window was open; true when one was written.
    bool Apply(int result);
    // Builds, shows and applies the window of the "quality" tile (anchor null: no control).
    static bool Open(MorvuiPresenter& presenter, ResourceManager* resources, const qelan::ActionEvent* anchor);

    // Recomputes the allowed resolutions for the current content, quality and medium and refills
    // the resolution box, keeping `requested` selected when the list holds it (5: the default).
    void RefreshResolutionList(int requested);
    void FillResolutionList(const std::vector<int>& resolutions, int requested);
    // The enumeration value of the current printer-reported medium's base type; false (logged)
    // when there is none.
    bool CheckDynamicMediaType(MediaTypeStrategy& strategy, int& mediaType);

    SettingWindowHelper& Window() { return m_window; }
    bool IsResolutionUndecided() const { return m_resolutionUndecided; }
    bool HasResolutionRules() const { return m_resolutionRules; }
    // The combo boxes' entries (empty for a box that was not built).
    const DiscreteChoices& ContentEntries() const { return m_contentEntries; }
    const DiscreteChoices& QualityEntries() const { return m_qualityEntries; }
    const DiscreteChoices& ResolutionEntries() const { return m_resolutionEntries; }

private:
    void BuildChoiceCombo(const wchar_t* name, int id, const std::wstring& label, DiscreteChoices& entries,
                          std::unique_ptr<MorvuiComboBoxCallback>& callback);
    void BuildResolutionCombo();
    std::wstring Text(const std::wstring& key) const;

    MorvuiPresenter* m_presenter { nullptr };
    ResourceManager* m_resources { nullptr };
    Model* m_model { nullptr };
    SettingWindowHelper m_window;
    bool m_changed { false };
    std::unique_ptr<MorvuiComboBoxCallback> m_contentCallback;
    std::unique_ptr<MorvuiComboBoxCallback> m_qualityCallback;
    std::unique_ptr<ResolutionComboBoxCallback> m_resolutionCallback;
    DiscreteChoices m_contentEntries, m_qualityEntries, m_resolutionEntries;
    qelan::ActionEvent m_anchor;
    bool m_resolutionUndecided { false };
    bool m_resolutionRules { false };
    bool m_gapAdded { false };
};
