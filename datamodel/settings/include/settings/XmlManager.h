#pragma once
// The printer model's settings document (the driver's data file, root "printerSettings") of one
// printer, loaded once, and the values derived from it that the printer configuration, the device
// configuration and the setting observers ask for again and again.
//
// The data file is looked up for each construction on its own: a printer whose data file cannot
// be found loads nothing (XmlManagerConstructionFailure), never the document of a printer looked
// up before.
#include <string>
#include <vector>

#include "LtXmlLib20/Base.h"
#include "dm/Binding.h"
#include "plat/WinTypes.h"
#include "settings/Exceptions.h"

namespace vexa {

class XmlManagerConstructionFailure : public ConstructionFailure {
public:
    const char* what() const noexcept override { return "XmlManager construction failure"; }
};

// The data file of the printer's driver (level 2 driver information): through the handle when
// there is one, otherwise by opening the printer by name. Empty when the name is empty and there
// is no handle, or when the printer cannot be opened or its driver information read.
std::wstring lookupDriverDataFile(const wchar_t* printerName, plat::HANDLE printer);

// Settings documents larger than this are refused unread (the shipped ones are a few dozen KiB).
inline constexpr std::size_t MaxSettingsDocumentBytes = 4u * 1024 * 1024;

// Reads the settings document at `path` into a new root. A document the XML kit refuses (or an
// empty path, or one over MaxSettingsDocumentBytes) is logged with the kit's message (component "XmlManager", level 2) and gives
// XmlManagerConstructionFailure; nothing of it is kept.
LtXmlLib20::CSmartPtr<dm::CPrinterSettings> loadPrinterSettings(const std::wstring& path);

class XmlManager {
public:
    using FormatIds = std::vector<dm::CEnumerations::FORMAT_ID_ENUM>;
    using MediaTypes = std::vector<dm::CEnumerations::MEDIA_TYPE_ENUM>;
    using Orientations = std::vector<dm::CEnumerations::ORIENTATION_ENUM>;

    // A settings document given by its path.
    struct DataFile {
        std::wstring path;
    };

    // The document of the printer's driver, looked up by handle, or by name without one (a null
    // name counts as empty).
    // Throws XmlManagerConstructionFailure when the data file cannot be found or loaded.
    XmlManager(const wchar_t* printerName, plat::HANDLE printer);
    // The document at a known path; throws XmlManagerConstructionFailure.
    explicit XmlManager(const DataFile& dataFile);
    ~XmlManager();
    XmlManager(const XmlManager&) = delete;
    XmlManager& operator=(const XmlManager&) = delete;

    // The root as a new reference, which the caller releases.
    LtXmlLib20::CSmartPtr<dm::CPrinterSettings> getPrinterSettings() const { return m_printerSettings; }
    // Releases the root early (the destructor does it otherwise); the values read from it stay,
    // and the document lists are empty from then on. References handed out stay valid.
    void releasePrinterSettings() { m_printerSettings.Reset(); }

    int maxCutLengthInMicrons() const { return m_maxCutLengthInMicrons; }
    int minCutLengthInMicrons() const { return m_minCutLengthInMicrons; }
    int topMarginInMicrons() const { return m_topMarginInMicrons; }
    int bottomMarginInMicrons() const { return m_bottomMarginInMicrons; }
    int leftMarginInMicrons() const { return m_leftMarginInMicrons; }
    int rightMarginInMicrons() const { return m_rightMarginInMicrons; }
    // The foldable width when the document has one, else the printer width.
    int maxWidthInInch() const { return m_maxWidthInInch; }
    // 0 when the width in inches does not convert.
    int maxWidthInMicrons() const { return m_maxWidthInMicrons; }
    int numberOfRolls() const { return m_numberOfRolls; }
    int numberOfTrays() const { return m_numberOfTrays; }
    int printerModel() const { return m_printerModel; }
    // Empty when the document has none.
    const std::wstring& printerModelURL() const { return m_printerModelURL; }
    int backchannelProtocol() const { return m_backchannelProtocol; }
    int pivtrayNaming() const { return m_pivtrayNaming; }
    // The fixed setting when present, else the default media deposit of the finishing settings.
    int fallbackFinisherOnFoldOff() const { return m_fallbackFinisherOnFoldOff; }
    const std::vector<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>& optionalFinishers() const { return m_optionalFinishers; }
    const std::vector<dm::CEnumerations::FOLD_DEPOSIT_ENUM>& optionalFoldDeposits() const
    {
        return m_optionalFoldDeposits;
    }
    const std::vector<dm::CEnumerations::BINDING_ENUM>& optionalBindingElements() const
    {
        return m_optionalBindingElements;
    }
    bool foldProgramsSupport() const { return m_foldProgramsSupport; }

    // Each query builds its list anew and hands it over: the document is only read, so threads
    // sharing one manager (the job's processor and its soft-proof window) may ask at once.
    // The page orientations of "original", in document order.
    Orientations getSupportedOrientations() const;
    // The media sizes of "media" without "ANY", "ANY_LOADED" and "CUSTOM", filtered by
    // checkMediaSize.
    FormatIds getSupportedMediaSizes(int sizeCheck) const;
    // The media types of "media" without "ANY" and "CUSTOM".
    MediaTypes getSupportedMediaTypes() const;

    bool isWidthPrintable(int widthInMicrons) const { return widthInMicrons <= m_maxWidthInMicrons; }
    // Whether a standard format is at most the maximum width wide; an id that names no standard
    // format fits.
    bool fitsMaxWidth(int formatId) const;
    bool acceptsAnySize(int formatId) const;
    // sizeCheck 1: fitsMaxWidth; 2: acceptsAnySize; anything else: true.
    bool checkMediaSize(int formatId, int sizeCheck) const;
    // Not among the document's non-foldable (non-TDT-able) media types; true without that list.
    bool isFoldableMediaType(int mediaType) const;
    bool isTDTableMediaType(int mediaType) const;

private:
    void load(const std::wstring& path);
    void readValues();

    LtXmlLib20::CSmartPtr<dm::CPrinterSettings> m_printerSettings;
    int m_maxCutLengthInMicrons { 0 };
    int m_minCutLengthInMicrons { 0 };
    int m_topMarginInMicrons { 0 };
    int m_bottomMarginInMicrons { 0 };
    int m_leftMarginInMicrons { 0 };
    int m_rightMarginInMicrons { 0 };
    int m_maxWidthInInch { 0 };
    int m_maxWidthInMicrons { 0 };
    int m_numberOfRolls { 0 };
    int m_numberOfTrays { 0 };
    int m_printerModel { 0 };
    std::wstring m_printerModelURL;
    int m_backchannelProtocol { 0 };
    int m_pivtrayNaming { 0 };
    int m_fallbackFinisherOnFoldOff { 0 };
    std::vector<dm::CEnumerations::MEDIA_DEPOSIT_ENUM> m_optionalFinishers;
    std::vector<dm::CEnumerations::FOLD_DEPOSIT_ENUM> m_optionalFoldDeposits;
    std::vector<dm::CEnumerations::BINDING_ENUM> m_optionalBindingElements;
    bool m_foldProgramsSupport { false };
};

} // namespace vexa
