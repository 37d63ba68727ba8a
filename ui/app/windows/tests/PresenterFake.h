#pragma once
// A presenter over a real model that records the tile refreshes asked of it, and toggle tiles
// whose state and text the tests set and read.
#include <memory>
#include <string>
#include <vector>

#include "DataModelFixture.h"
#include "WindowTestSupport.h"
#include "presenter/MorvuiPresenter.h"
#include "view/MorvuiTile.h"

namespace windows_test {

// The toggle of a tile: its enabled state, the number of state changes, its shown text.
class FakeToggle : public qelan::IToggleTile, public qelan::Widget {
public:
    explicit FakeToggle(std::wstring text = L"") : m_items { qelan::Item(0, 0, std::move(text)) } { }
    qelan::ItemList GetValue() override { return m_items; }
    void SetValue(qelan::ItemList items) override { m_items = std::move(items); }
    void SetItem(const qelan::Item& item, int) override { m_items = { item }; }
    int GetState() override { return 0; }
    void SetText(const std::wstring& text) override { m_items = { qelan::Item(0, 0, text) }; }
    int changes { 0 };

protected:
    void OnEnabledChanged() override { ++changes; }

private:
    qelan::ItemList m_items;
};

class RecordingPresenter : public MorvuiPresenter {
public:
    struct Update {
        std::wstring name;
        bool enabled;
        bool operator==(const Update&) const = default;
    };
    RecordingPresenter(Model* model, int mode, MorvuiDialog* dialog = nullptr) : MorvuiPresenter(model, dialog, mode) { }

    int Run() override { return 0; }
    void SelectPreset(const std::wstring&, int, Anchor) override { }
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override { }
    void OnChangesApplied() override { }
    void UpdateTile(const std::wstring& name, bool enabled, bool) override { updates.push_back({ name, enabled }); }

    // A discrete tile under the name; the toggle stays the test's.
    FakeToggle& Tile(const std::wstring& name, bool enabled = true, std::wstring text = L"");
    std::vector<std::wstring> UpdatedNames() const;

    std::vector<Update> updates;

private:
    std::vector<std::unique_ptr<FakeToggle>> m_toggles;
};

// A shipped printer with its print-settings model (over a configuration a test may overlay)
// and a recording presenter; the texts of the tests are in place before anything reads one.
struct ShippedPrinter {
    explicit ShippedPrinter(const wchar_t* name, int mode = 0);
    ~ShippedPrinter();
    SettingStrategy* S(const wchar_t* name) const { return model.GetStrategy(name); }
    // Sets the value; a failure when the data model keeps another.
    void Set(const wchar_t* name, int value);
    void Run(const std::wstring& verifierName);

    ui_test::UiFolder& folder;
    ui_test::DataModelPrinter printer;
    ConfigOverlay config;
    PrintSettingsModel model;
    RecordingPresenter presenter;
};

} // namespace windows_test
