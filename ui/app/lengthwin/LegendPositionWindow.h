#pragma once
// The legend-position window of the driver dialog's legend link: a check box that switches
// the legend position on (a corner) or off (DONT_CARE, 0) and a 3 x 3 table whose four corners
// choose the corner. OK writes the value to "legendPosition"; Cancel writes nothing.
#include <array>
#include <memory>
#include <string>

#include "presenter/MorvuiPresenter.h"
#include "windows/SettingWindowHelper.h"

class LegendPositionWindow;
class Model;
class ResourceManager;

class LegendPositionButtonCallback final : public qelan::ItemsActionCallback {
public:
    LegendPositionButtonCallback(LegendPositionWindow* window, int kind) : m_window(window), m_kind(kind) {}
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    LegendPositionWindow* m_window { nullptr };
    int m_kind { 0 };
};

class LegendPositionCheckboxCallback final : public qelan::ItemsChangedCallback {
public:
    explicit LegendPositionCheckboxCallback(LegendPositionWindow* window) : m_window(window) {}
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    LegendPositionWindow* m_window { nullptr };
    // The working value when the box was last cleared.
    int m_saved { 0 };
};

class LegendPositionOKAction final : public qelan::ItemsActionCallback {
public:
    explicit LegendPositionOKAction(LegendPositionWindow* window) : m_window(window) {}
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    LegendPositionWindow* m_window { nullptr };
};

// Cancel writes nothing; the action only says that it ran.
class LegendPositionCancelAction final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;
};

class LegendPositionWindow {
public:
    enum ControlId {
        kInfoArea = 4003,
        kCheckBox = 9100,
        kTable = 9105, // the button of legend value v is 9099 + v
    };
    static constexpr int kDontCare = 0;
    static constexpr int kTopLeft = 2;
    static constexpr int kBottomRight = 5;
    static constexpr int kSelectedState = 1;
    static constexpr int kUnselectedState = 5;

    LegendPositionWindow(MorvuiPresenter* presenter, Model* model, const std::wstring& title, int initialValue,
                         const qelan::ActionEvent& placement, int language);
    ~LegendPositionWindow();
    LegendPositionWindow(const LegendPositionWindow&) = delete;
    LegendPositionWindow& operator=(const LegendPositionWindow&) = delete;

    // 0 OK, 1 Cancel, 2 no window.
    int Run() { return m_frame->ShowModal(); }
    int GetWorkingValue() const { return m_working; }
    SettingWindowHelper& Frame() { return *m_frame; }

    // The operations of the callbacks.
    void SelectCorner(int kind);
    // Returns the working value before the box changed.
    int OnCheckChanged(bool checked, int saved);
    void Confirm();

    static int ButtonId(int kind) { return 9099 + kind; }

private:
    void BuildContent();
    // The 3 x 3 table (9105) with the four corner buttons, each in its initial look.
    void BuildPositionTable();
    // The descriptions of the corner buttons, in the order top left, top right, bottom right,
    // bottom left.
    std::vector<SettingWindowHelper::TableButton> AddPositionButtons();
    void SetButtonsEnabled(bool enabled);
    void ShowCorner(int kind);
    void Narrate(qelan::IStatefulWidget<qelan::ItemList>* box, bool checked) const;

    ResourceManager* m_texts { nullptr };
    Model* m_model { nullptr };
    MorvuiPresenter* m_presenter { nullptr };
    int m_initial { 0 };
    int m_working { 0 };
    LegendPositionOKAction m_okAction { this };
    LegendPositionCancelAction m_cancelAction;
    LegendPositionCheckboxCallback m_checkCallback { this };
    std::array<LegendPositionButtonCallback, 4> m_buttonCallbacks {
        LegendPositionButtonCallback { this, 2 }, LegendPositionButtonCallback { this, 3 },
        LegendPositionButtonCallback { this, 4 }, LegendPositionButtonCallback { this, 5 } };
    std::unique_ptr<DiscreteChoice> m_checkEntry;
    std::unique_ptr<SettingWindowHelper> m_frame;

    friend class LegendPositionCheckboxCallback;
};
