#pragma once
// The preset UI's tests: a folder that plays the UI library's (the built text manager, the
// English texts and the UI definition beside it), a printer of a shipped model with the data model loaded by path, and
// the model of its default print settings.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataModelFixture.h"
#include "device/Feeder.h"
#include "settings/IPrinterConfig.h"
#include "UiTestSupport.h"
#include "core/UiLog.h"
#include "uimodel/Model.h"

namespace preset_test {

constexpr int kEnglish = 17;

// The printer configuration of a printer with feeders the test loads: every operation is the
// printer's, but the feeders and the media sizes offered per media type.
class FeederConfig final : public vexa::IPrinterConfig {
public:
    explicit FeederConfig(vexa::IPrinterConfig* printer) : m_printer(printer) {}
    // A feeder of the kind (0 roll, 1 cut sheet, 2 manual) at the media source, loaded with
    // size and type.
    vexa::Feeder& Load(int source, int kind, int size, int type, int state = 0, int orientation = 0);
    void Unload(int source) { m_feeders.erase(source); }
    // The media sizes the printer offers with a media type.
    void Offer(int type, IntList sizes) { m_sizesForType[type] = std::move(sizes); }

    vexa::IFeeder* GetFeeder(int source) override;
    const IntList& GetMediaSizesForMediaType(int type, int flags) override;

    int GetMaxCutLength() const override { return m_printer->GetMaxCutLength(); }
    int GetMinCutLength() const override { return m_printer->GetMinCutLength(); }
    IntList GetSupportedMediaSizes(int filter) override { return m_printer->GetSupportedMediaSizes(filter); }
    const IntList& GetMediaSizesForDynamicMediaType(const vexa::IMedia* m, int f) override
    {
        return m_printer->GetMediaSizesForDynamicMediaType(m, f);
    }
    const IntList& GetMediaTypesForDynamicMediaSize(const vexa::IDynamicMediaSizeDescription* s, int f) override
    {
        return m_printer->GetMediaTypesForDynamicMediaSize(s, f);
    }
    const IntList& GetMediaTypesForMediaSize(int s, int f) override { return m_printer->GetMediaTypesForMediaSize(s, f); }
    const DynamicMediaSizes& GetDynamicMediaSizesForDynamicMediaType(const vexa::IMedia* m, int f) override
    {
        return m_printer->GetDynamicMediaSizesForDynamicMediaType(m, f);
    }
    const DynamicMediaSizes& GetDynamicMediaSizesForMediaType(int t, int f) override
    {
        return m_printer->GetDynamicMediaSizesForMediaType(t, f);
    }
    const DynamicMediaTypes& GetDynamicMediaTypesForDynamicMediaSize(const vexa::IDynamicMediaSizeDescription* s,
        int f) override
    {
        return m_printer->GetDynamicMediaTypesForDynamicMediaSize(s, f);
    }
    const DynamicMediaTypes& GetDynamicMediaTypesForMediaSize(int s, int f) override
    {
        return m_printer->GetDynamicMediaTypesForMediaSize(s, f);
    }
    const IntList& GetLoadedMediaSizesForDynamicMediaType(const vexa::IMedia* m, int f) override
    {
        return m_printer->GetLoadedMediaSizesForDynamicMediaType(m, f);
    }
    const IntList& GetLoadedMediaSizesForMediaType(int t, int f) override
    {
        return m_printer->GetLoadedMediaSizesForMediaType(t, f);
    }
    const IntList& GetLoadedMediaTypesForDynamicMediaSize(const vexa::IDynamicMediaSizeDescription* s, int f) override
    {
        return m_printer->GetLoadedMediaTypesForDynamicMediaSize(s, f);
    }
    const IntList& GetLoadedMediaTypesForMediaSize(int s, int f) override
    {
        return m_printer->GetLoadedMediaTypesForMediaSize(s, f);
    }
    const DynamicMediaTypes& GetLoadedDynamicMediaTypesForDynamicMediaSize(const vexa::IDynamicMediaSizeDescription* s,
        int f) override
    {
        return m_printer->GetLoadedDynamicMediaTypesForDynamicMediaSize(s, f);
    }
    const DynamicMediaTypes& GetLoadedDynamicMediaTypesForMediaSize(int s, int f) override
    {
        return m_printer->GetLoadedDynamicMediaTypesForMediaSize(s, f);
    }
    const DynamicMediaSizes& GetLoadedDynamicMediaSizesForDynamicMediaType(const vexa::IMedia* m, int f) override
    {
        return m_printer->GetLoadedDynamicMediaSizesForDynamicMediaType(m, f);
    }
    const DynamicMediaSizes& GetLoadedDynamicMediaSizesForMediaType(int t, int f) override
    {
        return m_printer->GetLoadedDynamicMediaSizesForMediaType(t, f);
    }
    int GetPrinterModel() override { return m_printer->GetPrinterModel(); }
    int GetCutSheetFeederCount() const override { return m_printer->GetCutSheetFeederCount(); }
    double GetMaxPageWidth() override { return m_printer->GetMaxPageWidth(); }
    int GetTopMargin() const override { return m_printer->GetTopMargin(); }
    int GetBottomMargin() const override { return m_printer->GetBottomMargin(); }
    int GetLeftMargin() const override { return m_printer->GetLeftMargin(); }
    int GetRightMargin() const override { return m_printer->GetRightMargin(); }
    bool IsMediaSizeAvailable(int f) override { return m_printer->IsMediaSizeAvailable(f); }
    vexa::IUserConfig* GetUserConfig() override { return m_printer->GetUserConfig(); }
    vexa::IDynamicDeviceConfig* GetDynamicDeviceConfig() override { return m_printer->GetDynamicDeviceConfig(); }
    vexa::IPrintSystemConfig* GetPrintSystemConfig() override { return m_printer->GetPrintSystemConfig(); }
    const dm::CPrinterSettings* GetPrinterSettings() const override { return m_printer->GetPrinterSettings(); }
    bool IsLegendAvailable() const override { return m_printer->IsLegendAvailable(); }
    bool GetFolderKindFlag() const override { return m_printer->GetFolderKindFlag(); }
    bool GetNonEmptyFeederSeen() const override { return m_printer->GetNonEmptyFeederSeen(); }
    const wchar_t* GetPrinterName() const override { return m_printer->GetPrinterName(); }
    vexa::IAccountingConfig* GetAccountingConfig() const override { return m_printer->GetAccountingConfig(); }
    bool HasBackchannel() const override { return m_printer->HasBackchannel(); }
    bool GetTDTAbility() const override { return m_printer->GetTDTAbility(); }
    bool GetFoldAbility() const override { return m_printer->GetFoldAbility(); }
    const IntList& GetPageSizeEntries(int g) const override { return m_printer->GetPageSizeEntries(g); }
    const vexa::IPrinterStatus* GetPrinterStatus() const override { return m_printer->GetPrinterStatus(); }
    std::wstring GetPrinterModelName() override { return m_printer->GetPrinterModelName(); }
    int GetMediaCatalogSize() const override { return m_printer->GetMediaCatalogSize(); }

private:
    vexa::IPrinterConfig* m_printer;
    std::map<int, vexa::Feeder> m_feeders;
    std::map<int, IntList> m_sizesForType;
};

class PresetUi {
public:
    // feeders: the model reads the printer configuration through a FeederConfig. host: the
    // printer is connected to that fixture printer of the back-channel stand-in. beforeLoad: run
    // on the installed printer before the data model is loaded (without host).
    explicit PresetUi(const std::wstring& printerModel = L"QW7000", bool feeders = false, const std::wstring& host = L"",
        const ui_test::DataModelPrinter::BeforeLoad& beforeLoad = {});
    ~PresetUi();

    Model& model() { return *m_model; }
    ui_test::DataModelPrinter& printer() { return *m_printer; }
    FeederConfig& feeders() { return *m_feeders; }
    static std::wstring Text(const wchar_t* key);
    static std::uint16_t Icon(const std::wstring& key);

private:
    ui_test::UiFolder m_folder { true };
    std::unique_ptr<ui_test::DataModelPrinter> m_printer;
    std::unique_ptr<FeederConfig> m_feeders;
    std::unique_ptr<PrintSettingsModel> m_model;
};

// The lines the UI log writes while the object lives.
class LogLines {
public:
    LogLines();
    ~LogLines();
    std::vector<std::wstring> Take();
    // How many lines hold the text.
    int Count(const std::wstring& text) const;

private:
    UiLog* m_previous;
    std::unique_ptr<UiLog> m_log;
};

} // namespace preset_test
