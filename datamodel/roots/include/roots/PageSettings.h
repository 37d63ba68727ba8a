#pragma once
// The settings of one page of a spooled document, built from the page's own DEVMODE job file in
// the document's data folder.
#include <cstddef>
#include <string>
#include <vector>

#include "families/DriverSettings.h"
#include "roots/IPageSettings.h"
#include "roots/RootExceptions.h"

namespace vexa {

class DocumentSettings;
class PrinterConfig;

class PageSettings : public IPageSettings, public DriverSettings {
public:
    // Reads the page's DEVMODE file (ConversionFileToDevModeFailure, logged, when it cannot be
    // named, opened or read, or is not a DEVMODE the families may read; page numbers start at 1),
    // then builds the five families and their dependencies (PageSettingsConstructionFailure,
    // logged; nothing built stays behind). The document settings must outlive the page.
    PageSettings(DocumentSettings& document, PrinterConfig& config, int pageNumber);
    ~PageSettings() override;
    PageSettings(const PageSettings&) = delete;
    PageSettings& operator=(const PageSettings&) = delete;

    ILayoutSettings* GetLayoutSettings() override;
    ILayoutSettings* GetLayoutSettings() const override;
    IMediaSettings* GetMediaSettings() override;
    IMediaSettings* GetMediaSettings() const override;
    IOriginalSettings* GetOriginalSettings() override;
    IOriginalSettings* GetOriginalSettings() const override;
    IImageSettings* GetImageSettings() override;
    IImageSettings* GetImageSettings() const override;
    IFinishingSettings* GetFinishingSettings() override;
    IFinishingSettings* GetFinishingSettings() const override;

    IWarning* GetWarnings() override { return &m_warnings; }
    const IWarning* GetWarnings() const override { return &m_warnings; }
    IBoundingBox* GetBoundingBox() override { return &m_boundingBox; }
    const IBoundingBox* GetBoundingBox() const override { return &m_boundingBox; }
    IClippingInformation* GetClippingInformation() override { return &m_clipping; }
    const IClippingInformation* GetClippingInformation() const override { return &m_clipping; }

    void ResetToDefaults() override;
    DependencyHandler* GetDependencyHandler() const override;

    int GetPageValue() const override { return m_pageValue; }
    void SetPageValue(int value) override { m_pageValue = value; }
    bool HasPageOrientation() const override { return m_hasPageOrientation; }
    void SetHasPageOrientation(bool has) override { m_hasPageOrientation = has; }
    int GetPageOrientation() const override { return m_pageOrientation; }
    void SetPageOrientation(int orientation) override { m_pageOrientation = orientation; }

    int GetPageNumber() const { return m_pageNumber; }
    // The page's DEVMODE file and its bytes.
    const std::wstring& GetDevModePath() const { return m_devModePath; }
    const std::vector<std::byte>& GetDevMode() const { return m_devMode; }

private:
    DocumentSettings* m_document;
    int m_pageNumber;
    std::wstring m_devModePath;
    std::vector<std::byte> m_devMode;
    Warning m_warnings;
    BoundingBox m_boundingBox;
    ClippingInformation m_clipping;
    int m_pageValue { 0 };
    bool m_hasPageOrientation { false };
    int m_pageOrientation { 0 };
};

} // namespace vexa
