#pragma once
// What the setting-window tests share: the UI library's folder with the text manager and an
// English text table, and the goldens of this folder.
#include <string>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "plat/WinUser.h"
#include "core/UiLog.h"

namespace windows_test {

// The process's UI folder (created once) with the EN_US texts the setting-window tests show.
ui_test::UiFolder& UiFolderWithTexts();

// Clicks the centre of the control of the id anywhere in the window's tree; false when there is
// none.
bool ClickControlInTree(plat::HWND root, int id);

// The picture file equals the golden NAME.png of this folder's tests (QEL_UPDATE_GOLDENS=1
// writes it instead).
void ExpectPngGolden(const std::string& png, const std::string& name);

} // namespace windows_test

#include <functional>
#include <memory>
#include <optional>

#include "device/Media.h"
#include "uimodel/Model.h"
#include "settings/IPrinterConfig.h"

namespace windows_test {

// The lines the UI library logs while the capture lives: (source, message without the
// prefix, logging level).
class LogCapture {
public:
    struct Line {
        std::wstring source, message;
        int level;
    };
    LogCapture();
    ~LogCapture();
    std::vector<Line> Lines() const;
    bool Has(const std::wstring& message, int level) const;

private:
    UiLog* m_previous;
    std::unique_ptr<UiLog> m_log;
};

// A printer configuration that answers as the one it wraps, except for what a test puts in
// place: the printer model code, the loaded custom media sizes and types.
class ConfigOverlay : public vexa::IPrinterConfig {
public:
    explicit ConfigOverlay(vexa::IPrinterConfig* inner) : m_inner(inner) { }

    std::optional<int> printerModel;
    std::optional<DynamicMediaSizes> dynamicSizes;
    std::optional<DynamicMediaTypes> dynamicTypes;
    std::optional<IntList> loadedSizes;
    std::optional<IntList> loadedTypes;

    int GetPrinterModel() override { return printerModel ? *printerModel : m_inner->GetPrinterModel(); }
    vexa::IFeeder* GetFeeder(int feederNumber) override { return m_inner->GetFeeder(feederNumber); }
    const IntList& GetMediaSizesForMediaType(int t, int f) override
    {
        return loadedSizes ? *loadedSizes : m_inner->GetMediaSizesForMediaType(t, f);
    }
    const IntList& GetMediaTypesForMediaSize(int s, int f) override
    {
        return loadedTypes ? *loadedTypes : m_inner->GetMediaTypesForMediaSize(s, f);
    }
    const DynamicMediaSizes& GetDynamicMediaSizesForMediaType(int t, int f) override
    {
        return dynamicSizes ? *dynamicSizes : m_inner->GetDynamicMediaSizesForMediaType(t, f);
    }
    const DynamicMediaTypes& GetDynamicMediaTypesForMediaSize(int s, int f) override
    {
        return dynamicTypes ? *dynamicTypes : m_inner->GetDynamicMediaTypesForMediaSize(s, f);
    }
    int GetCutSheetFeederCount() const override { return m_inner->GetCutSheetFeederCount(); }
    int GetTopMargin() const override { return m_inner->GetTopMargin(); }
    vexa::IUserConfig* GetUserConfig() override { return m_inner->GetUserConfig(); }
    vexa::IDynamicDeviceConfig* GetDynamicDeviceConfig() override { return m_inner->GetDynamicDeviceConfig(); }
    const dm::CPrinterSettings* GetPrinterSettings() const override { return m_inner->GetPrinterSettings(); }
    bool HasBackchannel() const override { return m_inner->HasBackchannel(); }
    bool GetTDTAbility() const override { return m_inner->GetTDTAbility(); }
    bool GetFoldAbility() const override { return m_inner->GetFoldAbility(); }
    bool GetFolderKindFlag() const override { return m_inner->GetFolderKindFlag(); }
    bool IsLegendAvailable() const override { return m_inner->IsLegendAvailable(); }
    const wchar_t* GetPrinterName() const override { return m_inner->GetPrinterName(); }

private:
    vexa::IPrinterConfig* m_inner;
};

// A custom media size or type of a printer, by name.
class NamedSize : public vexa::IDynamicMediaSizeDescription {
public:
    explicit NamedSize(std::wstring name) : m_name(std::move(name)) { }
    const wchar_t* getName() const override { return m_name.c_str(); }
    const wchar_t* getQjtName() const override { return m_name.c_str(); }
    std::int32_t getWidth() const override { return 0; }
    std::int32_t getLength() const override { return 0; }
    std::int32_t getIndex() const override { return 0; }
    const std::vector<std::int32_t>& getStandardCutLengths() const override { return m_lengths; }
    bool equals(const IDynamicMediaSizeDescription& other) const override { return &other == this; }

private:
    std::wstring m_name;
    std::vector<std::int32_t> m_lengths;
};

class NamedMedia : public vexa::IMedia {
public:
    explicit NamedMedia(std::wstring name) : m_name(std::move(name)) { }
    const wchar_t* getName() const override { return m_name.c_str(); }
    const wchar_t* getQjtName() const override { return m_name.c_str(); }
    bool isFoldable() const override { return false; }
    bool isTDTable() const override { return false; }
    Attributes getAttributes() const override { return {}; }
    bool equals(const IMedia& other) const override { return &other == this; }

private:
    std::wstring m_name;
};

// A discrete setting of the test's own: its values, names, custom entries and chosen entry.
class ListStrategy : public DiscreteSettingStrategy {
public:
    ListStrategy(std::wstring name, std::vector<std::pair<int, std::wstring>> values, int dynamicValue = -1)
        : DiscreteSettingStrategy(std::move(name), StrategyTraits {}), m_values(std::move(values)),
          m_dynamicValue(dynamicValue)
    {
    }
    int current { 0 };
    int previous { 0 };
    int restored { 0 };
    std::vector<DynamicValue> entries;
    DynamicValue chosen;

    int GetComputedValue() override { return current; }
    int GetPreviousValue() override { return previous; }
    void RestorePreviousValue() override
    {
        current = previous;
        ++restored;
    }
    int GetUserValue() override { return current; }
    void SetValue(int value) override { current = value; }
    std::wstring ValueToText(int value) override;
    std::vector<int> GetAllowedValues() override;
    std::vector<DynamicValue> GetDynamicValues() override { return entries; }
    DynamicValue GetComputedDynamicValue() override { return chosen; }
    bool SelectsDynamicValue(int value, bool) override { return value == m_dynamicValue; }

private:
    std::vector<std::pair<int, std::wstring>> m_values;
    int m_dynamicValue;
};

// A model of the test's own strategies over a printer configuration.
class StrategyModel : public Model {
public:
    explicit StrategyModel(vexa::IPrinterConfig* config) : Model(config) { }
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
    template<class S>
    S* Add(std::unique_ptr<S> strategy)
    {
        S* raw = strategy.get();
        File(std::move(strategy));
        return raw;
    }
};

} // namespace windows_test
