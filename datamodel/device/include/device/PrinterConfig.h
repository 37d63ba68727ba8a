/*
 * Gathers everything the data model asks about one printer behind the IPrinterConfig interface.
 * Much of the class is inline forwarding: model data comes from the fixed half of the device
 * configuration, while feeders, margins, status and finishing equipment come from the dynamic
 * half. A small companion class reads one width from the printer's settings document when it is
 * built and keeps it. The sub-configurations live as members and are handed out by pointer, so
 * such a pointer is good only as long as the printer configuration itself.
 */
#pragma once
// The data model's picture of one printer: what its model can do (settings document), what is
// loaded now (device configuration), the user's configuration, the print-system and accounting
// configurations, and the properties mapping.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounting/AccountingConfig.h"
#include "device/DeviceConfig.h"
#include "device/PropertiesMapping.h"
#include "device/UserConfig.h"
#include "settings/IPrinterConfig.h"

namespace vexa {

// The width is read in the constructor and there is no refresh, so a later change of the settings
// document shows only in a newly built object.
class PrintSystemConfig : public IPrintSystemConfig {
public:
    // Reads the maximum printer width (inches) of the printer's own settings document under
    // the printer-settings mutex; throws ConstructionFailure when it cannot be loaded.
    PrintSystemConfig(const wchar_t* printerName, plat::HANDLE printerHandle);
    std::int32_t getMaximumPrinterWidth() const override { return m_maximumPrinterWidth; }

private:
    // Inches, while the cut lengths and IsWidthFoldable work in microns. Convert before comparing:
    // 24 here is 24 x 25400 = 609600 microns.
    std::int32_t m_maximumPrinterWidth { 0 };
};

class PrinterConfig : public IPrinterConfig {
public:
    using IntList = std::vector<std::int32_t>;

    // Throws what its parts throw (XmlManagerConstructionFailure among them).
    PrinterConfig(const wchar_t* printerName, plat::HANDLE printerHandle, bool connectDevice, bool connectAccounting,
        bool waitForAccounting);
    ~PrinterConfig() override;
    // Callers hold addresses of members (user, device and print-system configuration), and a copy
    // would have different ones. The accounting configuration has a single owner as well. With
    // copying deleted and a destructor declared, there is no implicit move either.
    PrinterConfig(const PrinterConfig&) = delete;
    PrinterConfig& operator=(const PrinterConfig&) = delete;

    // IPrinterConfig, with the operations marked override below.
    int GetPrinterModel() override { return m_device.fixedDeviceConfig().printerModel(); }
    IFeeder* GetFeeder(int feederNumber) override;
    int GetMaxCutLength() const override { return m_device.fixedDeviceConfig().maxCutLengthInMicrons(); }
    int GetMinCutLength() const override { return m_device.fixedDeviceConfig().minCutLengthInMicrons(); }
    // sizeFilter 1: only sizes that fit the maximum foldable width.
    IntList GetSupportedMediaSizes(int sizeFilter) override;
    IntList GetSupportedMediaTypes() override;
    IntList GetSupportedOrientations() override;
    const IntList& GetPageSizeEntries(int formatGroup) const override;
    // Does the whole lookup and tests its list, so whatever GetPageSizeEntries does for an unknown
    // group happens here too.
    bool HasPageSizeEntries(int formatGroup) const override { return !GetPageSizeEntries(formatGroup).empty(); }

    // Media lists over all feeders; the Loaded variants over loaded feeders (state 1) only.
    const IntList& GetMediaSizesForDynamicMediaType(const IMedia* media, int flags) override;
    // The list comes back by reference, unlike the one from GetSupportedMediaTypes, which the
    // caller receives as its own. Copy it if the values must outlast this configuration.
    const IntList& GetMediaSizesForMediaType(int mediaType, int flags) override;
    const IntList& GetMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* size, int flags) override;
    const IntList& GetMediaTypesForMediaSize(int mediaSize, int flags) override;
    // Copying this vector copies only the pointers; the size descriptions themselves stay with
    // their owner, and the caller must not delete them.
    const std::vector<IDynamicMediaSizeDescription*>& GetDynamicMediaSizesForDynamicMediaType(const IMedia* media,
        int flags) override;
    const std::vector<IDynamicMediaSizeDescription*>& GetDynamicMediaSizesForMediaType(int mediaType,
        int flags) override;
    const std::vector<IMedia*>& GetDynamicMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* size,
        int flags) override;
    const std::vector<IMedia*>& GetDynamicMediaTypesForMediaSize(int mediaSize, int flags) override;
    // Takes the same arguments as its counterpart above but looks at fewer feeders. With one
    // feeder in state 1 and another in a different state, the counterpart considers both and this
    // one only the first.
    const IntList& GetLoadedMediaSizesForDynamicMediaType(const IMedia* media, int flags) override;
    const IntList& GetLoadedMediaSizesForMediaType(int mediaType, int flags) override;
    const IntList& GetLoadedMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* size, int flags) override;
    const IntList& GetLoadedMediaTypesForMediaSize(int mediaSize, int flags) override;
    const std::vector<IMedia*>& GetLoadedDynamicMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* size,
        int flags) override;
    const std::vector<IMedia*>& GetLoadedDynamicMediaTypesForMediaSize(int mediaSize, int flags) override;
    const std::vector<IDynamicMediaSizeDescription*>& GetLoadedDynamicMediaSizesForDynamicMediaType(
        const IMedia* media, int flags) override;
    const std::vector<IDynamicMediaSizeDescription*>& GetLoadedDynamicMediaSizesForMediaType(int mediaType,
        int flags) override;

    const IPrinterStatus* GetPrinterStatus() const override { return &dynamicConfig().getPrinterStatus(); }
    const wchar_t* GetPrinterModelURL() const override
    {
        return m_device.fixedDeviceConfig().printerModelURL().c_str();
    }
    // Throws the enumeration's invalid-value exception for an unknown model.
    std::wstring GetPrinterModelName() override;
    int GetMediaCatalogSize() const override { return static_cast<int>(dynamicConfig().getMedia().size()); }
    // The argument picks the feeder kind: 0 for rolls, 1 for cut sheets. These counts come from
    // the dynamic configuration, whereas GetNumberOfRolls and GetNumberOfTrays ask the fixed one,
    // so do not use one pair in place of the other.
    int GetRollFeederCount() const override { return dynamicConfig().countFeeders(0); }
    int GetCutSheetFeederCount() const override { return dynamicConfig().countFeeders(1); }
    int GetNumberOfRolls() const override { return m_device.fixedDeviceConfig().numberOfRolls(); }
    int GetNumberOfTrays() const override { return m_device.fixedDeviceConfig().numberOfTrays(); }
    int GetDestinationMode() const override { return dynamicConfig().getDestinationMode(); }
    // The same number as the destination mode. The call is virtual, so overriding
    // GetDestinationMode in a derived class changes this result too.
    int GetDeviceState() const override { return GetDestinationMode(); }
    unsigned GetPivtrayNaming() const override;
    unsigned GetQJTUserNameConvention() const override;
    // Points; the widest page the loaded media allow, at most the document's page width.
    double GetMaxPageWidth() override;
    void connect(const wchar_t* hostName) override;
    void UseXmlDeviceConfig() override { dynamicConfig().useXmlDeviceConfig(); }
    void Reserved() override { }
    int GetTopMargin() const override { return dynamicConfig().getTopMargin(); }
    int GetBottomMargin() const override { return dynamicConfig().getBottomMargin(); }
    int GetLeftMargin() const override { return dynamicConfig().getLeftMargin(); }
    int GetRightMargin() const override { return dynamicConfig().getRightMargin(); }
    const wchar_t* GetPrinterName() const override { return m_printerName.c_str(); }
    plat::HANDLE GetPrinterHandle() const override { return m_printerHandle; }
    bool IsMediaSizeAvailable(int formatId) override { return m_device.isMediaSizeAvailable(formatId); }
    // Null when no accounting configuration is held, so check before use. Even this const overload
    // gives a modifiable object, because a const unique_ptr does not make its target const; the
    // user and device configurations do keep constness.
    IAccountingConfig* GetAccountingConfig() const override { return m_accountConfig.get(); }
    IAccountingConfig* GetAccountingConfig() override { return m_accountConfig.get(); }
    UserConfig* GetUserConfig() override { return &m_userConfig; }
    const UserConfig* GetUserConfig() const override { return &m_userConfig; }
    DynamicDeviceConfig* GetDynamicDeviceConfig() override { return &m_device.dynamicDeviceConfig(); }
    const DynamicDeviceConfig* GetDynamicDeviceConfig() const override { return &m_device.dynamicDeviceConfig(); }
    IPrintSystemConfig* GetPrintSystemConfig() override { return &m_printSystemConfig; }
    const IPrintSystemConfig* GetPrintSystemConfig() const override { return &m_printSystemConfig; }
    const dm::CPrinterSettings* GetPrinterSettings() const override
    {
        return m_device.fixedDeviceConfig().getPrinterSettings().Ptr();
    }
    bool GetTDTAbility() const override { return dynamicConfig().getTDTAbility(); }
    bool GetFoldAbility() const override { return dynamicConfig().getFoldAbility(); }
    bool HasNoFoldPrograms() const override { return dynamicConfig().getFoldPrograms().empty(); }
    IntList GetOptionalFinishers() const override;
    IntList GetOptionalFoldDeposits() const override;
    IntList GetOptionalBindingElements() const override;
    // The interface wants an int, hence 1 or 0. This asks the fixed model data, while
    // HasNoFoldPrograms tests the dynamic list, so neither answer implies the other.
    int GetFoldProgramsSupport() const override { return m_device.fixedDeviceConfig().foldProgramsSupport() ? 1 : 0; }
    int GetFallbackFinisherOnFoldOff() const override;
    // Both numbered options concern accounting: this one is the connect flag, option 2 the wait
    // flag. Neither reports on the device connection.
    bool GetConnectOption1() const override { return m_connectAccounting; }
    bool GetConnectOption2() const override { return m_waitForAccounting; }
    bool FindFormatByWidth(int widthInMicrons, int& formatId) const override;
    bool IsLegendAvailable() const override { return dynamicConfig().isLegendSupported(); }
    bool GetFolderKindFlag() const override { return dynamicConfig().isFolderVarnfoldType(); }
    bool GetFolderModelFlag() const override { return dynamicConfig().isFolderSecondKind(); }
    // A second name for GetFolderKindFlag. Flag B below is the legend flag, not GetFolderModelFlag
    // as the pairing might suggest.
    bool GetFolderFlagA() const override { return GetFolderKindFlag(); }
    bool GetFolderFlagB() const override { return IsLegendAvailable(); }
    // Only protocol value 4 means no backchannel; every other value, even an unexpected one, gives
    // true.
    bool HasBackchannel() const override { return m_device.fixedDeviceConfig().backchannelProtocol() != 4; }
    // Passes on the device's flag for a non-standard feeder; it does not test whether a feeder is
    // empty.
    bool GetNonEmptyFeederSeen() const override { return m_device.getNonStandardFeederSeen(); }
    // Decided by the fixed configuration's printable-width check alone. A true result does not say
    // that a folder is present; GetFoldAbility answers that.
    bool IsWidthFoldable(int widthMicrons) const override
    {
        return m_device.fixedDeviceConfig().isWidthPrintable(widthMicrons);
    }
    // Taken from a static accessor rather than a member, so it is not tied to this printer.
    IPropertiesMapping* GetPropertiesMapping() const override { return PropertiesMapping::instance(); }
    const IInkSettings* GetInkSettings() const override { return &dynamicConfig().getInkSettings(); }

    // Outside the interface, for callers that hold the concrete type and need the modifiable
    // device, such as PresetConfig::UpdateAvailability, which takes a DeviceConfig reference.
    DeviceConfig& deviceConfig() { return m_device; }
    std::uint32_t getLinesThickeningThreshold() const { return m_linesThickeningThreshold; }

    // The Windows user name (at most 260 characters); throws PrinterInfoFailure.
    static std::wstring getUserName() { return GetWindowsUserName(); }
    // The user principal name, or the Windows user name when the user has none; throws
    // PrinterInfoFailure when neither can be read.
    static std::wstring getUserPrincipalName();
    // The printer's name as the spooler gives it for the handle; the empty text when there is
    // no handle or the spooler cannot answer.
    static std::wstring getPrinterNameFromHandle(plat::HANDLE printer);

private:
    DynamicDeviceConfig& dynamicConfig() { return m_device.dynamicDeviceConfig(); }
    const DynamicDeviceConfig& dynamicConfig() const { return m_device.dynamicDeviceConfig(); }

    std::wstring m_printerName;
    plat::HANDLE m_printerHandle { nullptr };
    // Members are built in the order declared here, whatever the initialiser list says, and
    // destroyed in reverse. Moving one changes what already exists when the next is constructed.
    UserConfig m_userConfig;
    DeviceConfig m_device;
    std::unique_ptr<AccountingConfig> m_accountConfig;
    bool m_connectAccounting { false };
    bool m_waitForAccounting { false };
    // Its constructor can throw ConstructionFailure. The members declared above are then
    // destroyed, but the PrinterConfig destructor does not run, so cleanup must not depend on that
    // destructor's body.
    PrintSystemConfig m_printSystemConfig;
    std::uint32_t m_linesThickeningThreshold { 0 };
    // Const methods such as GetPageSizeEntries cannot use operator[] on this map, since it may
    // insert; look keys up with find or at.
    std::map<int, IntList> m_pageSizeGroups;
    // Points, 72 to the inch, as in GetMaxPageWidth: a 36-inch page is 2592 here but 914400 in
    // microns.
    double m_pageWidthInPoints { 0 };
};

} // namespace vexa
