#pragma once
// After a setting change or a preset, the data model may overrule other settings. The check
// tells the user which ones in a modal warning, highlights their tiles, and puts every value
// back when the user cancels.
#include <map>
#include <string>
#include <vector>

#include "toolkit/components/Widget.h"

class DialogHost;
class Model;
class MorvuiDialog;
class PresetModel;
class SettingStrategy;

class ContradictionCheck {
public:
    // Strategy -> the data model's change mark; mark 0: overruled.
    using Changes = std::map<SettingStrategy*, int>;

    // One of `changed` and `preset` is set.
    ContradictionCheck(SettingStrategy* changed, PresetModel* preset, DialogHost* presenter, MorvuiDialog* dialog,
        Model* model, Changes affected, int language);

    void Run(const qelan::ActionEvent& anchor);
    // The changed setting or one of the affected ones has the name.
    bool Concerns(const std::wstring& name) const;

    int CountOverruled() const;
    bool IsOverruled(const std::wstring& name) const;
    void MergeFoldingEntries();
    void ReassignFolderDelivery();
    std::wstring BuildMessage() const;
    std::vector<SettingStrategy*> ListOverruled(const std::vector<std::wstring>& excluded) const;
    void AppendOverruledText(const std::vector<SettingStrategy*>& list, std::wstring& message) const;
    void AddValueTexts(SettingStrategy* strategy, std::vector<std::wstring>& texts, bool previous) const;
    void RestorePreviousValues();
    static std::wstring AliasKey(const std::wstring& key);

    const Changes& GetAffected() const { return m_affected; }

private:
    // Moves the marks of the "outputDelivery" entries that pass `take` to a "folding" entry.
    template<class Take>
    void MoveDeliveryToFolding(Take take);
    std::wstring Text(const std::wstring& key) const;

    SettingStrategy* m_changed { nullptr };
    PresetModel* m_preset { nullptr };
    DialogHost* m_presenter { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    Model* m_model { nullptr };
    Changes m_affected;
    int m_language { 0 };
};
