#pragma once
// A feeder of the printer and the medium loaded in it.
#include <cstdint>
#include <string>

namespace vexa {

class IFeeder {
public:
    virtual std::int32_t getKind() const = 0;
    virtual std::int32_t getState() const = 0;
    virtual void setState(std::int32_t state) = 0;
    virtual std::int32_t getCondition() const = 0;
    virtual void setCondition(std::int32_t condition) = 0;
    virtual std::int32_t getMediaSource() const = 0;
    virtual void setMediaSource(std::int32_t source) = 0;
    virtual std::int32_t getMediaType() const = 0;
    virtual void setMediaType(std::int32_t type) = 0;
    virtual std::int32_t getMediaSize() const = 0;
    virtual void setMediaSize(std::int32_t size) = 0;
    virtual const wchar_t* getMediaTypeText() const = 0;
    virtual void setMediaTypeText(const std::wstring& text) = 0;
    virtual const wchar_t* getMediaQjtName() const = 0;
    virtual void setMediaQjtName(const std::wstring& name) = 0;
    virtual const wchar_t* getMediaSizeName() const = 0;
    virtual void setMediaSizeName(const std::wstring& name) = 0;
    virtual const wchar_t* getMediaSizeQjtName() const = 0;
    virtual void setMediaSizeQjtName(const std::wstring& name) = 0;
    virtual std::int32_t getMediaSizeWidth() const = 0;
    virtual void setMediaSizeWidth(std::int32_t width) = 0;
    virtual std::int32_t getMediaLength() const = 0;
    virtual void setMediaLength(std::int32_t length) = 0;
    virtual std::int32_t getIndex() const = 0;
    virtual void setIndex(std::int32_t index) = 0;
    virtual std::int32_t getOrientation() const = 0;
    virtual void setOrientation(std::int32_t orientation) = 0;
    virtual bool isSheetFed() const = 0;
    virtual ~IFeeder() = default;
};

// Kinds: 0 roll, 1 cut sheet, 2 manual feed. The media source (MEDIA_SOURCE_ENUM) names the
// feeder: 1-6 rolls, 7 manual feed, 8-10 trays.
class Feeder : public IFeeder {
public:
    explicit Feeder(std::int32_t kind, std::int32_t mediaSource = 0) : m_mediaSource(mediaSource), m_kind(kind) { }

    std::int32_t getKind() const override { return m_kind; }
    std::int32_t getState() const override { return m_state; }
    void setState(std::int32_t state) override { m_state = state; }
    std::int32_t getCondition() const override { return m_condition; }
    void setCondition(std::int32_t condition) override { m_condition = condition; }
    std::int32_t getMediaSource() const override { return m_mediaSource; }
    void setMediaSource(std::int32_t source) override { m_mediaSource = source; }
    std::int32_t getMediaType() const override { return m_mediaType; }
    void setMediaType(std::int32_t type) override { m_mediaType = type; }
    std::int32_t getMediaSize() const override { return m_mediaSize; }
    void setMediaSize(std::int32_t size) override { m_mediaSize = size; }
    const wchar_t* getMediaTypeText() const override { return m_mediaTypeText.c_str(); }
    void setMediaTypeText(const std::wstring& text) override { m_mediaTypeText = text; }
    const wchar_t* getMediaQjtName() const override { return m_mediaQjtName.c_str(); }
    void setMediaQjtName(const std::wstring& name) override { m_mediaQjtName = name; }
    const wchar_t* getMediaSizeName() const override { return m_mediaSizeName.c_str(); }
    void setMediaSizeName(const std::wstring& name) override { m_mediaSizeName = name; }
    const wchar_t* getMediaSizeQjtName() const override { return m_mediaSizeQjtName.c_str(); }
    void setMediaSizeQjtName(const std::wstring& name) override { m_mediaSizeQjtName = name; }
    std::int32_t getMediaSizeWidth() const override { return m_mediaSizeWidth; }
    void setMediaSizeWidth(std::int32_t width) override { m_mediaSizeWidth = width; }
    std::int32_t getMediaLength() const override { return m_mediaLength; }
    void setMediaLength(std::int32_t length) override { m_mediaLength = length; }
    std::int32_t getIndex() const override { return m_index; }
    void setIndex(std::int32_t index) override { m_index = index; }
    std::int32_t getOrientation() const override { return m_orientation; }
    void setOrientation(std::int32_t orientation) override { m_orientation = orientation; }
    bool isSheetFed() const override { return false; }

private:
    std::int32_t m_state { 0 };
    std::int32_t m_condition { 0 };
    std::int32_t m_mediaSource { 0 };
    std::int32_t m_mediaType { 0 };
    std::int32_t m_mediaSize { 0 };
    std::wstring m_mediaTypeText;
    std::wstring m_mediaSizeName;
    std::wstring m_mediaQjtName;
    std::wstring m_mediaSizeQjtName;
    std::int32_t m_mediaSizeWidth { 0 };
    std::int32_t m_mediaLength { 0 };
    std::int32_t m_index { -1 };
    std::int32_t m_kind { 0 };
    std::int32_t m_orientation { 0 };
};

class ContinuousRollFeeder : public Feeder {
public:
    ContinuousRollFeeder() : Feeder(0) { }
};

class CutSheet : public Feeder {
public:
    CutSheet() : Feeder(1) { }
    bool isSheetFed() const override { return true; }
};

class ManualFeeder : public Feeder {
public:
    ManualFeeder() : Feeder(2, 7) { }
    bool isSheetFed() const override { return true; }
};

} // namespace vexa
