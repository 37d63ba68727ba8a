#pragma once
// Which print contents, print qualities and resolutions a printer model offers on a medium:
// fixed tables for two model families keyed by media type, and the media the printer reported
// by name. One instance per process.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vexa {

class IPropertiesMapping {
public:
    using List = std::vector<std::int32_t>;

    virtual ~IPropertiesMapping() = default;
    virtual List getPrintContents(std::int32_t printerModel, std::int32_t mediaType) const = 0;
    virtual List getPrintQualities(std::int32_t printerModel, std::int32_t mediaType,
        std::int32_t printContent) const = 0;
    virtual List getResolutionsForMedium(std::int32_t printerModel, const std::wstring& medium,
        std::int32_t printContent, std::int32_t printQuality) const = 0;
    virtual List getResolutions(std::int32_t printerModel, std::int32_t mediaType, std::int32_t printContent,
        std::int32_t printQuality) const = 0;
    virtual std::int32_t findResolutionForMedium(std::int32_t printerModel, const std::wstring& medium,
        std::int32_t printContent, std::int32_t printQuality) const = 0;
    virtual std::int32_t findResolution(std::int32_t printerModel, std::int32_t mediaType, std::int32_t printContent,
        std::int32_t printQuality) const = 0;
    virtual List getResolutionsForQuality(std::int32_t printQuality) const = 0;
    virtual std::int32_t findResolutionForQuality(std::int32_t printQuality) const = 0;
};

class PropertiesMapping : public virtual IPropertiesMapping {
public:
    // Print-content text -> quality text -> resolution text, as the printer's media catalog has it.
    using PropertyMap = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

    static PropertiesMapping* instance();

    List getPrintContents(std::int32_t printerModel, std::int32_t mediaType) const override;
    List getPrintQualities(std::int32_t printerModel, std::int32_t mediaType, std::int32_t printContent) const override;
    List getResolutionsForMedium(std::int32_t printerModel, const std::wstring& medium, std::int32_t printContent,
        std::int32_t printQuality) const override;
    List getResolutions(std::int32_t printerModel, std::int32_t mediaType, std::int32_t printContent,
        std::int32_t printQuality) const override;
    std::int32_t findResolutionForMedium(std::int32_t printerModel, const std::wstring& medium,
        std::int32_t printContent, std::int32_t printQuality) const override;
    std::int32_t findResolution(std::int32_t printerModel, std::int32_t mediaType, std::int32_t printContent,
        std::int32_t printQuality) const override;
    List getResolutionsForQuality(std::int32_t printQuality) const override;
    std::int32_t findResolutionForQuality(std::int32_t printQuality) const override;

    List getPrintContentsForMedium(std::int32_t printerModel, const std::wstring& medium) const;
    List getPrintQualitiesForMedium(const std::wstring& medium, std::int32_t printContent) const;
    // The first mapping of a name stays for the life of the process.
    void addMediumMapping(const std::wstring& medium, const PropertyMap& properties);
    // The same, under the name the device configuration uses.
    void addMediaProperties(const std::wstring& medium, const PropertyMap& properties)
    {
        addMediumMapping(medium, properties);
    }

    PropertiesMapping();

private:
    using QualityTable = std::map<std::int32_t, List>;
    using ContentTable = std::map<std::int32_t, QualityTable>;
    using ModelTable = std::map<std::int32_t, ContentTable>;

    const ModelTable& tableFor(std::int32_t printerModel) const;

    ModelTable m_empty;
    ModelTable m_table1;
    ModelTable m_table2;
    // The medium table grows while devices connect; reads and writes of it are serialised.
    mutable std::mutex m_mediumMutex;
    std::map<std::wstring, ContentTable> m_media;
    QualityTable m_qualityDefaults;
};

} // namespace vexa
