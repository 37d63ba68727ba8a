#pragma once
// Objects of the device configuration and a printer configuration, as small as the settings
// need them.
#include <memory>
#include <string>
#include <vector>

#include "device/DeviceExceptions.h"
#include "device/Feeder.h"
#include "device/Media.h"
#include "settings/IPrinterConfig.h"

namespace settings_test {

class TestMedia : public vexa::IMedia {
public:
    explicit TestMedia(std::wstring name) : m_name(std::move(name)) {}
    const wchar_t* getName() const override { return m_name.c_str(); }
    const wchar_t* getQjtName() const override { return m_name.c_str(); }
    bool isFoldable() const override { return true; }
    bool isTDTable() const override { return true; }
    Attributes getAttributes() const override { return {}; }
    bool equals(const vexa::IMedia& other) const override { return m_name == other.getName(); }

private:
    std::wstring m_name;
};

class TestMediaSize : public vexa::IDynamicMediaSizeDescription {
public:
    explicit TestMediaSize(std::int32_t width) : m_width(width) {}
    const wchar_t* getName() const override { return L"roll"; }
    const wchar_t* getQjtName() const override { return L"roll"; }
    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getLength() const override { return 0; }
    std::int32_t getIndex() const override { return 0; }
    const std::vector<std::int32_t>& getStandardCutLengths() const override { return m_lengths; }
    bool equals(const vexa::IDynamicMediaSizeDescription& other) const override { return m_width == other.getWidth(); }

private:
    std::int32_t m_width;
    std::vector<std::int32_t> m_lengths;
};

class TestFoldProgram : public vexa::IFoldProgram {
public:
    explicit TestFoldProgram(std::wstring name) : m_name(std::move(name)) {}
    const wchar_t* getName() const override { return m_name.c_str(); }

private:
    std::wstring m_name;
};

class TestPrinterConfig : public vexa::IPrinterConfig {
public:
    explicit TestPrinterConfig(int model) : m_model(model) {}

    // A roll feeder for the media source, loaded with a medium of that type and name.
    void AddFeeder(int source, int mediaType, const std::wstring& mediaTypeName = L"")
    {
        auto feeder = std::make_unique<vexa::Feeder>(0, source);
        feeder->setMediaType(mediaType);
        feeder->setMediaTypeText(mediaTypeName);
        m_feeders.push_back(std::move(feeder));
    }

    vexa::IFeeder* GetFeeder(int feederNumber) override
    {
        for (const auto& feeder : m_feeders) {
            if (feeder->getMediaSource() == feederNumber)
                return feeder.get();
        }
        throw vexa::ObjectNotFoundInCollection();
    }
    int GetPrinterModel() override { return m_model; }

private:
    int m_model;
    std::vector<std::unique_ptr<vexa::Feeder>> m_feeders;
};

} // namespace settings_test
