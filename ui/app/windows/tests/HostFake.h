#pragma once
// A dialog host over a real model that records the tile refreshes asked of it, and toggle tiles
// whose state and text the tests set and read.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataModelFixture.h"
#include "WindowTestSupport.h"
#include "toolkit/components/MainComponents.h"
#include "view/MorvuiTile.h"
#include "windows/DialogHost.h"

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

// The tiles the test made, no preset cards, the model's folding and printer-defaults values;
// the dependency rules of a setting run over the host itself.
class RecordingHost : public DialogHost {
public:
    struct Update {
        std::wstring name;
        bool enabled;
        bool operator==(const Update&) const = default;
    };
    RecordingHost(Model* model, int mode) : m_model(model), m_mode(mode) { }

    int GetMode() const override { return m_mode; }
    MorvuiTile* FindTile(const std::wstring& name) const override;
    std::wstring ResolveTileAlias(const std::wstring& name) const override { return name; }
    void UpdateTile(const std::wstring& name, bool enabled, bool) override { updates.push_back({ name, enabled }); }
    bool DisablePresetCard(const std::wstring&) override { return false; }
    void RefreshPresetTile(const std::wstring&) override { }
    void RefreshLayoutPreset() override { }
    void UpdatePrinterLink() override { }
    void HandleSettingChange(const std::wstring&, int, Anchor, int, const wchar_t*, int, const wchar_t*) override { }
    void ToggleBooleanSetting(const std::wstring&, Anchor) override { }
    void OpenComposedSettingWindow(const std::wstring&, const std::vector<std::wstring>&, Anchor) override { }
    void OpenDiscreteSettingWindow(int, const std::wstring&, Anchor) override { }
    bool IsFoldingActive() const override;
    bool IsFolderAssistantActive() const override;
    bool IsUsePrinterDefaultsOn() const override;
    int GetConnectOption2() const override { return 0; }
    void VerifyDependencies(const std::wstring& name) override;
    void SyncPresetOfSetting(const std::wstring&) override { }
    void HighlightTile(const std::wstring& name) override;
    void OnSettingWindowApplied() override { ++windowApplied; }

    // A discrete tile under the name; the toggle stays the test's.
    FakeToggle& Tile(const std::wstring& name, bool enabled = true, std::wstring text = L"");
    std::vector<std::wstring> UpdatedNames() const;

    std::vector<Update> updates;
    int windowApplied { 0 };

private:
    Model* m_model;
    int m_mode;
    std::vector<std::unique_ptr<FakeToggle>> m_toggles;
    std::map<std::wstring, std::unique_ptr<MorvuiTile>> m_tiles;
};

// A shipped printer with its print-settings model (over a configuration a test may overlay)
// and a recording host; the texts of the tests are in place before anything reads one.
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
    RecordingHost host;
};

} // namespace windows_test
