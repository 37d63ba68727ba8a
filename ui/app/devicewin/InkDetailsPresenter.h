#pragma once
// The ink details window: the printer's ink levels and the media of its feeders as the back
// channel reported them when the dialog opened. It only shows; its one button closes it.
#include <vector>

#include "toolkit/components/Widget.h"
#include "toolkit/controls/InkDetailsControl.h"
#include "windows/SettingWindowHelper.h"

class Model;
class MorvuiPresenter;
class ResourceManager;

class InkDetailsPresenter {
public:
    static constexpr int kInkDetailsId = 8001;

    InkDetailsPresenter(ResourceManager* resources, Model* model, MorvuiPresenter* presenter,
                        const qelan::ActionEvent& anchor);
    InkDetailsPresenter(const InkDetailsPresenter&) = delete;
    InkDetailsPresenter& operator=(const InkDetailsPresenter&) = delete;

    // 0 confirmed, 2 without a window.
    int Run();
    // The alignment is written back on 0; true when it changed.
    bool Apply(int result);
    // Builds, runs and applies the window (anchor null: no control).
    static bool Open(MorvuiPresenter& presenter, ResourceManager* resources, const qelan::ActionEvent* anchor);

    // What the window shows.
    const qelan::InkLevels& GetInks() const { return m_inks; }
    const std::vector<qelan::InkDetailsEntry>& GetFeederEntries() const { return m_entries; }
    bool IsSymbolicBlack() const { return m_symbolicBlack; }
    SettingWindowHelper& Window() { return m_window; }

private:
    void BuildInks();
    void BuildFeederEntries();

    MorvuiPresenter* m_presenter { nullptr };
    ResourceManager* m_resources { nullptr };
    Model* m_model { nullptr };
    SettingWindowHelper m_window;
    bool m_changed { false };
    int m_alignment { 4 };
    qelan::ActionEvent m_anchor;
    qelan::InkLevels m_inks;
    std::vector<qelan::InkDetailsEntry> m_entries;
    bool m_symbolicBlack { false };
};
