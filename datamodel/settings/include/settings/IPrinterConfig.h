#pragma once
// What the settings and the other deliverables ask of the printer configuration; the printer
// configuration implements every operation.
//
// Operations beyond GetFeeder and GetPrinterModel have neutral bodies here (empty lists, zero,
// false, null) so that small stand-ins need not spell out what they do not use.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plat/WinTypes.h"

namespace dm {
class CPrinterSettings;
}

namespace vexa {

class IAccountingConfig;
class IDynamicDeviceConfig;
class IDynamicMediaSizeDescription;
class IFeeder;
class IInkSettings;
class IMedia;
class IPrinterStatus;
class IPropertiesMapping;
class IUserConfig;

class IPrintSystemConfig {
public:
    // The printer's maximum printable width in whole inches.
    virtual std::int32_t getMaximumPrinterWidth() const = 0;
    virtual ~IPrintSystemConfig() = default;
};

class IPrinterConfig {
public:
    using IntList = std::vector<std::int32_t>;
    using DynamicMediaSizes = std::vector<IDynamicMediaSizeDescription*>;
    using DynamicMediaTypes = std::vector<IMedia*>;

    // Micrometres.
    virtual int GetMaxCutLength() const { return 0; }
    virtual int GetMinCutLength() const { return 0; }
    // The document's media sizes without ANY, ANY_LOADED and CUSTOM; sizeFilter 1 keeps only
    // the sizes that fit the maximum foldable width.
    virtual IntList GetSupportedMediaSizes(int /*sizeFilter*/) { return {}; }

    // Media lists over all feeders; the Loaded variants over loaded feeders only. A returned list
    // is the printer configuration's own buffer: valid until the next call that refills it.
    virtual const IntList& GetMediaSizesForDynamicMediaType(const IMedia* /*media*/, int /*flags*/)
    {
        return EmptyInts();
    }
    virtual const IntList& GetMediaSizesForMediaType(int /*mediaType*/, int /*flags*/) { return EmptyInts(); }
    virtual const IntList& GetMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* /*size*/,
        int /*flags*/)
    {
        return EmptyInts();
    }
    virtual const IntList& GetMediaTypesForMediaSize(int /*mediaSize*/, int /*flags*/) { return EmptyInts(); }
    virtual const DynamicMediaSizes& GetDynamicMediaSizesForDynamicMediaType(const IMedia* /*media*/, int /*flags*/)
    {
        return EmptySizes();
    }
    virtual const DynamicMediaSizes& GetDynamicMediaSizesForMediaType(int /*mediaType*/, int /*flags*/)
    {
        return EmptySizes();
    }
    virtual const DynamicMediaTypes& GetDynamicMediaTypesForDynamicMediaSize(
        const IDynamicMediaSizeDescription* /*size*/, int /*flags*/)
    {
        return EmptyTypes();
    }
    virtual const DynamicMediaTypes& GetDynamicMediaTypesForMediaSize(int /*mediaSize*/, int /*flags*/)
    {
        return EmptyTypes();
    }
    virtual const IntList& GetLoadedMediaSizesForDynamicMediaType(const IMedia* /*media*/, int /*flags*/)
    {
        return EmptyInts();
    }
    virtual const IntList& GetLoadedMediaSizesForMediaType(int /*mediaType*/, int /*flags*/) { return EmptyInts(); }
    virtual const IntList& GetLoadedMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* /*size*/,
        int /*flags*/)
    {
        return EmptyInts();
    }
    virtual const IntList& GetLoadedMediaTypesForMediaSize(int /*mediaSize*/, int /*flags*/) { return EmptyInts(); }
    virtual const DynamicMediaTypes& GetLoadedDynamicMediaTypesForDynamicMediaSize(
        const IDynamicMediaSizeDescription* /*size*/, int /*flags*/)
    {
        return EmptyTypes();
    }
    virtual const DynamicMediaTypes& GetLoadedDynamicMediaTypesForMediaSize(int /*mediaSize*/, int /*flags*/)
    {
        return EmptyTypes();
    }
    virtual const DynamicMediaSizes& GetLoadedDynamicMediaSizesForDynamicMediaType(const IMedia* /*media*/,
        int /*flags*/)
    {
        return EmptySizes();
    }
    virtual const DynamicMediaSizes& GetLoadedDynamicMediaSizesForMediaType(int /*mediaType*/, int /*flags*/)
    {
        return EmptySizes();
    }

    // The printer model (PRINTER_MODEL_ENUM) of the printer's settings document.
    virtual int GetPrinterModel() = 0;
    virtual int GetCutSheetFeederCount() const { return 0; }
    // Points; the widest page the loaded media allow.
    virtual double GetMaxPageWidth() { return 0; }
    // Micrometres.
    virtual int GetTopMargin() const { return 0; }
    virtual int GetBottomMargin() const { return 0; }
    virtual int GetLeftMargin() const { return 0; }
    virtual int GetRightMargin() const { return 0; }
    // The first feeder of the device configuration whose media source is feederNumber (a
    // MEDIA_SOURCE_ENUM value); throws vexa::ObjectNotFoundInCollection when there is none.
    virtual IFeeder* GetFeeder(int feederNumber) = 0;
    // formatId is loaded in some feeder.
    virtual bool IsMediaSizeAvailable(int /*formatId*/) { return false; }
    // Null when there is none.
    virtual IUserConfig* GetUserConfig() { return nullptr; }
    virtual IDynamicDeviceConfig* GetDynamicDeviceConfig() { return nullptr; }
    virtual IPrintSystemConfig* GetPrintSystemConfig() { return nullptr; }
    // The printer model's settings document, owned by the printer configuration; null when
    // there is none.
    virtual const dm::CPrinterSettings* GetPrinterSettings() const { return nullptr; }
    virtual bool IsLegendAvailable() const { return false; }
    virtual bool GetFolderKindFlag() const { return false; }
    // A feeder other than an empty one was listed.
    virtual bool GetNonEmptyFeederSeen() const { return false; }
    // The printer's name, and its accounting configuration (null when there is none).
    virtual const wchar_t* GetPrinterName() const { return L""; }
    virtual IAccountingConfig* GetAccountingConfig() const { return nullptr; }
    virtual ~IPrinterConfig() = default;
    // After the destructor: slots before it keep their places.
    virtual bool HasBackchannel() const { return false; }
    virtual bool GetTDTAbility() const { return false; }
    virtual bool GetFoldAbility() const { return false; }
    // The printer's page-size entries of one format family; empty when it offers none.
    virtual const IntList& GetPageSizeEntries(int /*formatGroup*/) const { return EmptyInts(); }
    // The printer's status as the last connection left it; null when there is none.
    virtual const IPrinterStatus* GetPrinterStatus() const { return nullptr; }
    // The printer model's name (PRINTER_MODEL_ENUM's name); throws for a model without one.
    virtual std::wstring GetPrinterModelName() { return {}; }
    // The number of media in the printer's catalog as the last connection left it.
    virtual int GetMediaCatalogSize() const { return 0; }
    // How job tickets name the user (the printer settings' QJTUserNameConvention).
    virtual unsigned GetQJTUserNameConvention() const { return 0; }
    // Which print contents, qualities and resolutions the printer model offers on a medium;
    // null when there is none.
    virtual IPropertiesMapping* GetPropertiesMapping() const { return nullptr; }
    // The output the device falls back to when folding is switched off (MEDIA_DEPOSIT_ENUM):
    // CDT (6) only while the device reports the CDT ability, else BACK_OUTPUT (1).
    virtual int GetFallbackFinisherOnFoldOff() const { return 1; }
    // The connect options given when the configuration was created: connect the accounting,
    // and wait for its download.
    virtual bool GetConnectOption1() const { return false; }
    virtual bool GetConnectOption2() const { return false; }
    // The first standard paper format, by format id, that a roll of that width (micrometres)
    // serves: its width in whole millimetres equals the roll's or is one less. False, with
    // formatId untouched, when none does.
    virtual bool FindFormatByWidth(int /*widthInMicrons*/, int& /*formatId*/) const { return false; }
    // The printer's destination mode, its fixed setting "destinationMode": 0 direct printing
    // forced, 1 the Pivtray forced, 2 as in the ticket, 3 the inbox switched off.
    virtual int GetDeviceState() const { return 2; }
    // The Pivtray naming of the printer's fixed settings (PIVTRAY_NAMING_ENUM; 0 not applicable).
    virtual unsigned GetPivtrayNaming() const { return 0; }
    // A request to read the printer's status again: nothing to do here, the device
    // configuration is refreshed when it is connected.
    virtual void RefreshStatus(int /*first*/, int /*second*/, int /*third*/) {}
    // The two finisher flags that place the top of a folded packet: the folder-kind flag, and
    // the legend flag (cleared whenever the folder-kind flag is set).
    virtual bool GetFolderFlagA() const { return false; }
    virtual bool GetFolderFlagB() const { return false; }

    // The document's supported media types without ANY and ANY_LOADED, and its orientations.
    virtual IntList GetSupportedMediaTypes() { return {}; }
    virtual IntList GetSupportedOrientations() { return {}; }
    virtual bool HasPageSizeEntries(int formatGroup) const { return !GetPageSizeEntries(formatGroup).empty(); }
    // The fixed setting "printerModelURL"; the empty text when the document has none.
    virtual const wchar_t* GetPrinterModelURL() const { return L""; }
    // Feeders of the device configuration by kind: continuous rolls (0).
    virtual int GetRollFeederCount() const { return 0; }
    virtual int GetNumberOfRolls() const { return 0; }
    virtual int GetNumberOfTrays() const { return 0; }
    // DESTINATION_MODE_ENUM: 0 direct printing forced, 1 the Pivtray forced, 2 as in the ticket,
    // 3 the inbox switched off.
    virtual int GetDestinationMode() const { return GetDeviceState(); }
    // Connects the device configuration (to hostName when it is not null) and creates the
    // accounting configuration; UseXmlDeviceConfig switches the device configuration to the
    // values of the settings document.
    virtual void connect(const wchar_t* /*hostName*/) { }
    virtual void UseXmlDeviceConfig() { }
    virtual void Reserved() { }
    virtual plat::HANDLE GetPrinterHandle() const { return nullptr; }
    // The second forms of the configuration getters; by default each answers as the other.
    virtual IAccountingConfig* GetAccountingConfig() { return std::as_const(*this).GetAccountingConfig(); }
    virtual const IUserConfig* GetUserConfig() const { return const_cast<IPrinterConfig*>(this)->GetUserConfig(); }
    virtual const IDynamicDeviceConfig* GetDynamicDeviceConfig() const
    {
        return const_cast<IPrinterConfig*>(this)->GetDynamicDeviceConfig();
    }
    virtual const IPrintSystemConfig* GetPrintSystemConfig() const
    {
        return const_cast<IPrinterConfig*>(this)->GetPrintSystemConfig();
    }
    // The device reports no fold program.
    virtual bool HasNoFoldPrograms() const { return true; }
    // The fixed settings "optionalFinishers", "optionalFoldDeposits", "optionalBindingElements"
    // and "foldProgramsSupport" (0 when the document has none).
    virtual IntList GetOptionalFinishers() const { return {}; }
    virtual IntList GetOptionalFoldDeposits() const { return {}; }
    virtual IntList GetOptionalBindingElements() const { return {}; }
    virtual int GetFoldProgramsSupport() const { return 0; }
    // The printer reported a folder of model number 3 or 4.
    virtual bool GetFolderModelFlag() const { return false; }
    // widthMicrons is at most the maximum foldable width.
    virtual bool IsWidthFoldable(int /*widthMicrons*/) const { return false; }
    // The ink settings of the device configuration; null when there is none.
    virtual const IInkSettings* GetInkSettings() const { return nullptr; }

private:
    static const IntList& EmptyInts()
    {
        static const IntList empty;
        return empty;
    }
    static const DynamicMediaSizes& EmptySizes()
    {
        static const DynamicMediaSizes empty;
        return empty;
    }
    static const DynamicMediaTypes& EmptyTypes()
    {
        static const DynamicMediaTypes empty;
        return empty;
    }
};

} // namespace vexa
