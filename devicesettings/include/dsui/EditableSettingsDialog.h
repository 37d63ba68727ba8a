#pragma once
// The "Editable Settings" dialog over the Config tree (template 1019 of the
// library's pack): one control per bound control, binders that write every
// change into the tree, and the layout compacted once to what the tree holds.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dsui/ConfigTree.h"
#include "dsui/EditableControls.h"
#include "plat/mfc/AfxDialog.h"

namespace EditableDeviceSettings {

class Dialog : public plat::mfc::CDialogEx, public ChangeListener {
public:
    explicit Dialog(dsui::ConfigTree& tree, plat::mfc::CWnd* parent = nullptr);
    ~Dialog() override;

    bool OnInitDialog() override;
    void DoDataExchange(plat::mfc::CDataExchange* dx) override;
    void OnControlChanged(int id) override;

    // The help topic at a point in screen coordinates; empty outside the three
    // areas.
    std::wstring HelpTopicAt(plat::POINT screen) const;
    void OnPaint();
    plat::LRESULT OnContextMenu(plat::WPARAM window, plat::LPARAM point);
    plat::LRESULT OnHelp(plat::WPARAM, plat::LPARAM info);

    struct Grid {
        int left { 0 }, top { 0 }, right { 0 }, headerLine { 0 }, bottom { 0 };
    };
    const Grid& grid() const { return m_grid; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    struct Row {
        StaticText* name;
        ComboBox* type;
        ComboBox* size;
        ComboBox* orientation;
    };

    StaticText& Static(int id);
    ComboBox& Combo(int id);
    CheckBox& Check(int id);
    template <typename M, typename... A> M* Bind(Control& control, A&&... arguments);
    void AddDependents(const dsui::ConfigTree& dependencies, Control& dependent);

    void BindSectionHead(dsui::ConfigTree& section, int group, int icon, int text);
    void BuildMedia();
    void BuildFinishers();
    void BuildFolder();
    void BuildFoldPrograms();
    void CompactLayout();

    plat::RECT Placement(int id) const;
    void Move(int id, int top, int bottom, int left, int right);
    bool Shown(int id) const;

    dsui::ConfigTree& m_tree;
    std::map<int, std::unique_ptr<StaticText>> m_statics;
    std::map<int, std::unique_ptr<ComboBox>> m_combos;
    std::map<int, std::unique_ptr<CheckBox>> m_checks;
    List m_list { this };
    std::map<int, Row> m_rows;
    std::map<int, int> m_feederKinds;
    std::map<int, CheckBox*> m_finishers;
    std::vector<ControlManager*> m_binders;
    std::map<std::wstring, CheckBox*> m_masters;
    std::map<CheckBox*, std::vector<Control*>> m_dependents;
    Grid m_grid;
    plat::RECT m_mediaArea {}, m_finisherArea {}, m_foldProgramArea {};
    std::wstring m_mediaHelp, m_finisherHelp, m_foldProgramHelp;
    bool m_orientationColumn { false };
    bool m_feedPreferenceFilled { true };
};

} // namespace EditableDeviceSettings
