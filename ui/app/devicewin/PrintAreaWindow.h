#pragma once
// The print-area window: a dual-pane settings dialog with the margins choice in its document
// pane and the print-area and preserve-content choices in its printout pane. Each pane shows a
// picture of the combination chosen; the radios keep pictures, enabled states and narrations in
// step.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/components/ImageDialogComponent.h"
#include "toolkit/components/Widget.h"
#include "toolkit/windows/SettingsDialog.h"

class PrintAreaWindow;
class ResourceManager;

class PrintAreaRadioCallback final : public qelan::ItemsChangedCallback {
public:
    enum Group { Margins = 0, PrintArea = 1, PreserveContent = 2 };

    PrintAreaRadioCallback(PrintAreaWindow* window, Group group, ResourceManager* resources, std::wstring narration,
                           std::wstring otherNarration)
        : m_window(window), m_group(group), m_resources(resources), m_narration(std::move(narration)),
          m_otherNarration(std::move(otherNarration))
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    PrintAreaWindow* m_window { nullptr };
    Group m_group { Margins };
    ResourceManager* m_resources { nullptr };
    std::wstring m_narration;
    std::wstring m_otherNarration;
};

class PrintAreaWindow {
public:
    using ValueTexts = std::map<int, std::wstring>;

    // Component ids.
    static constexpr int kMarginsOn = 4001, kMarginsOff = 4000, kMarginsInfo = 4003;
    static constexpr int kInkedArea = 5004, kFullSize = 5002, kPrintAreaInfo = 5003;
    static constexpr int kPreserveYes = 6004, kPreserveNo = 6002;
    static constexpr int kQuestion = 9002, kPreserveQuestion = 9004;
    static constexpr int kDocumentPicture = 9000, kPrintoutPicture = 9001;

    // topMargin: the printer's top margin in whole millimetres. printAreaEnabled false keeps the
    // print-area and preserve-content radios disabled.
    PrintAreaWindow(const std::wstring& title, ValueTexts printAreas, int printArea, ValueTexts margins, int margin,
                    ValueTexts preserveContents, int preserveContent, int topMargin, const qelan::ActionEvent& anchor,
                    int language, bool printAreaEnabled);
    ~PrintAreaWindow();
    PrintAreaWindow(const PrintAreaWindow&) = delete;
    PrintAreaWindow& operator=(const PrintAreaWindow&) = delete;

    // 0 OK, 1 Cancel, 2 without a dialog.
    int Run();
    // The value of the selected radio of each group; -1 when none is selected.
    int GetPrintArea() const { return Selected(m_printAreaGroup); }
    int GetMargins() const { return Selected(m_marginsGroup); }
    int GetPreserveContent() const { return Selected(m_preserveGroup); }

    qelan::IDualPaneSettingsDialog* GetDialog() const { return m_dialog.get(); }
    // The icon keys the two pictures show.
    const std::wstring& GetDocumentPictureKey() const { return m_documentKey; }
    const std::wstring& GetPrintoutPictureKey() const { return m_printoutKey; }
    // The radio of an id, null when it was not created.
    qelan::IRadioButtonDialogComponent* GetRadio(int id) const;

    // The radio callbacks' handlers.
    void OnRadioClicked(PrintAreaRadioCallback::Group group, qelan::IStatefulWidget<qelan::ItemList>* source,
                        const qelan::ItemList& items, const std::wstring& narration, const std::wstring& otherNarration);

private:
    using Group = std::vector<qelan::IRadioButtonDialogComponent*>;
    static int Selected(const Group& group);

    void BuildDocumentPane();
    void BuildPrintoutPane();
    qelan::IRadioButtonDialogComponent* AddRadio(qelan::IPane* pane, int id, Group& group,
                                                 PrintAreaRadioCallback::Group kind, int value,
                                                 const std::wstring& text, bool first, bool selected,
                                                 const wchar_t* ownKey, const wchar_t* otherKey);
    std::wstring RadioText(const std::wstring& narration, bool selected) const;
    void ShowDocumentPicture(const std::wstring& key);
    void ShowPrintoutPicture(const std::wstring& key);
    // The printout picture of a preserve-content choice; sets the preserve radios' state.
    std::wstring CombinationPicture(int preserve, int margins, int printArea);
    // The printout picture without preserve-content choice.
    static std::wstring PrintAreaPicture(bool printAreaChosen, bool marginsChosen);
    bool IsFirstSelected(const Group& group) const;

    std::unique_ptr<qelan::DualPaneSettingsDialog> m_dialog;
    Group m_marginsGroup, m_printAreaGroup, m_preserveGroup;
    std::map<int, qelan::IRadioButtonDialogComponent*> m_radios;
    std::vector<std::unique_ptr<PrintAreaRadioCallback>> m_callbacks;
    ResourceManager* m_resources { nullptr };
    std::unique_ptr<qelan::ItemsActionCallback> m_okAction, m_cancelAction, m_helpCallback;
    std::wstring m_marginsInfo, m_printAreaInfo;
    ValueTexts m_printAreas, m_margins, m_preserveContents;
    int m_printArea { -1 }, m_margin { -1 }, m_preserveContent { -1 };
    qelan::IImageDialogComponent* m_documentPicture { nullptr };
    qelan::IImageDialogComponent* m_printoutPicture { nullptr };
    qelan::IPane* m_printoutPane { nullptr };
    std::wstring m_documentKey, m_printoutKey;
    int m_language { 0 };
    bool m_printAreaEnabled { true };
};
