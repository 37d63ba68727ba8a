#pragma once
// The regional settings window: units, language of the user interface and the groups of
// standard page sizes that the page-size lists offer. Nothing is stored before OK; the
// filter then applies to the open dialog at once, language and units from its next opening.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "callbacks/MorvuiCheckBoxCallback.h"
#include "callbacks/MorvuiComboBoxCallback.h"
#include "callbacks/MorvuiRadioCallbackEx.h"
#include "windows/SettingWindowHelper.h"

class Model;
class MorvuiPresenter;
class ResourceManager;

namespace regional_ids {
inline constexpr int kMillimetres = 8200;
inline constexpr int kInches = 8201;
inline constexpr int kLanguage = 8202;
inline constexpr int kFilterTitle = 8209;
// The check box of page-size group g is kFirstGroup + g.
inline constexpr int kFirstGroup = 8250;
inline constexpr int kGroupCount = 11;
} // namespace regional_ids

// Destroys the entries of [first, last), skipping null ones; the pointers stay as they are.
void DestroyChoiceEntries(DiscreteChoice* const* first, DiscreteChoice* const* last);

class RegionalSettingsPresenter {
public:
    // The check box of one page-size group: keeps the group's flag and at least one group checked.
    class PageSizeFilteringCheckBoxCallback : public MorvuiCheckBoxCallback {
    public:
        PageSizeFilteringCheckBoxCallback(bool* flag, ResourceManager* texts, RegionalSettingsPresenter* presenter);
        int Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                    qelan::ChangeEvent<qelan::ItemList>* event) override;

    private:
        RegionalSettingsPresenter* m_presenter { nullptr };
    };

    // One row of the language list: the language's own name and its language index.
    struct LanguageChoice {
        const wchar_t* name { nullptr };
        int language { 0 };
    };
    using LanguageChoiceTable = std::array<LanguageChoice, 19>;
    static const LanguageChoiceTable kLanguageChoices;

    // A group of standard page sizes: its index in the user's page-size filter, its check box
    // (8250 + index) and the key of its text.
    struct PageSizeGroup {
        int index { 0 };
        int checkBoxId { 0 };
        const wchar_t* textKey { nullptr };
    };
    static const std::array<PageSizeGroup, regional_ids::kGroupCount> kPageSizeGroups;

    RegionalSettingsPresenter(ResourceManager* texts, Model* model, MorvuiPresenter* opener,
                              const qelan::ActionEvent& placement);
    ~RegionalSettingsPresenter();
    RegionalSettingsPresenter(const RegionalSettingsPresenter&) = delete;
    RegionalSettingsPresenter& operator=(const RegionalSettingsPresenter&) = delete;

    // 0 OK, 1 Cancel, 2 no window.
    int ShowModal();
    // Stores the choices when `result` is 0; releases entries and callbacks whatever the result.
    bool Close(int result);
    // With exactly one offered group checked its box is disabled; otherwise every box is enabled.
    void UpdateFilterCheckBoxes();
    // The same two under the names the window's content building knows them by.
    bool Apply(int result) { return Close(result); }
    void UpdatePageSizeGroupChecks() { UpdateFilterCheckBoxes(); }

    SettingWindowHelper& Window() { return m_window; }
    // The position in the language list of a stored language index; -1 when it has none.
    static int LanguagePosition(int language);

private:
    void BuildContent();
    void Release();

    Model* m_model { nullptr };
    MorvuiPresenter* m_opener { nullptr };
    ResourceManager* m_texts { nullptr };
    SettingWindowHelper m_window;
    std::vector<ListEntry*> m_unitEntries;
    std::vector<ListEntry*> m_languageEntries;
    // One per shown group, parallel to m_groupCells and m_groupCallbacks.
    std::vector<ListEntry*> m_groupEntries;
    // The two unit radios, in creation order.
    std::vector<qelan::IStatefulWidget<qelan::ItemList>*> m_unitRadios;
    std::unique_ptr<MorvuiRadioCallbackEx> m_unitCallback;
    std::unique_ptr<MorvuiComboBoxCallback> m_languageCallback;
    std::vector<std::unique_ptr<PageSizeFilteringCheckBoxCallback>> m_groupCallbacks;
    int m_metric { -1 };
    bool m_groupFlags[regional_ids::kGroupCount] {};
    // The flags of the shown groups, in group order.
    std::vector<bool*> m_groupCells;
};
