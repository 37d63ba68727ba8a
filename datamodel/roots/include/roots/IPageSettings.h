#pragma once
// The settings of one page of a spooled document: the five per-page families (the job family is
// the document's), and what the page's processing finds out about it: warnings, the inked area,
// clipping and three indicators of the layout decision.
#include <cstdint>

#include "settings/Warning.h"

namespace vexa {

class DependencyHandler;
class IFinishingSettings;
class IImageSettings;
class ILayoutSettings;
class IMediaSettings;
class IOriginalSettings;

// The inked area of a page, in micrometres.
class IBoundingBox {
public:
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetLength() const = 0;
    virtual std::int32_t GetOffsetWidth() const = 0;
    virtual std::int32_t GetOffsetHeight() const = 0;
    // Each setter logs the new value.
    virtual void SetWidth(std::int32_t width) = 0;
    virtual void SetLength(std::int32_t length) = 0;
    virtual void SetOffsetWidth(std::int32_t offset) = 0;
    virtual void SetOffsetHeight(std::int32_t offset) = 0;
    virtual ~IBoundingBox() = default;
};

// Which edges of the page's image are clipped: top, bottom, left, right.
class IClippingInformation {
public:
    virtual bool GetClipTop() const = 0;
    virtual bool GetClipBottom() const = 0;
    virtual bool GetClipLeft() const = 0;
    virtual bool GetClipRight() const = 0;
    virtual void SetClipTop(bool clipped) = 0;
    virtual void SetClipBottom(bool clipped) = 0;
    virtual void SetClipLeft(bool clipped) = 0;
    virtual void SetClipRight(bool clipped) = 0;
    virtual ~IClippingInformation() = default;
};

class BoundingBox : public IBoundingBox {
public:
    std::int32_t GetWidth() const override { return m_width; }
    std::int32_t GetLength() const override { return m_length; }
    std::int32_t GetOffsetWidth() const override { return m_offsetWidth; }
    std::int32_t GetOffsetHeight() const override { return m_offsetHeight; }
    void SetWidth(std::int32_t width) override;
    void SetLength(std::int32_t length) override;
    void SetOffsetWidth(std::int32_t offset) override;
    void SetOffsetHeight(std::int32_t offset) override;

private:
    std::int32_t m_width { 0 };
    std::int32_t m_length { 0 };
    std::int32_t m_offsetWidth { 0 };
    std::int32_t m_offsetHeight { 0 };
};

class ClippingInformation : public IClippingInformation {
public:
    bool GetClipTop() const override { return m_top; }
    bool GetClipBottom() const override { return m_bottom; }
    bool GetClipLeft() const override { return m_left; }
    bool GetClipRight() const override { return m_right; }
    void SetClipTop(bool clipped) override { m_top = clipped; }
    void SetClipBottom(bool clipped) override { m_bottom = clipped; }
    void SetClipLeft(bool clipped) override { m_left = clipped; }
    void SetClipRight(bool clipped) override { m_right = clipped; }

private:
    bool m_top { false };
    bool m_bottom { false };
    bool m_left { false };
    bool m_right { false };
};

class IPageSettings {
public:
    // Pointers into families the page owns; never deleted by the caller. A missing family throws
    // ObjectNotFoundInCollection.
    // The const getters return the same objects.
    virtual ILayoutSettings* GetLayoutSettings() = 0;
    virtual ILayoutSettings* GetLayoutSettings() const = 0;
    virtual IMediaSettings* GetMediaSettings() = 0;
    virtual IMediaSettings* GetMediaSettings() const = 0;
    virtual IOriginalSettings* GetOriginalSettings() = 0;
    virtual IOriginalSettings* GetOriginalSettings() const = 0;
    virtual IImageSettings* GetImageSettings() = 0;
    virtual IImageSettings* GetImageSettings() const = 0;
    virtual IFinishingSettings* GetFinishingSettings() = 0;
    virtual IFinishingSettings* GetFinishingSettings() const = 0;

    virtual IWarning* GetWarnings() = 0;
    virtual const IWarning* GetWarnings() const = 0;
    virtual IBoundingBox* GetBoundingBox() = 0;
    virtual const IBoundingBox* GetBoundingBox() const = 0;
    virtual IClippingInformation* GetClippingInformation() = 0;
    virtual const IClippingInformation* GetClippingInformation() const = 0;

    // The document's job family first, then this page's layout, media, original, image and
    // finishing family.
    virtual void ResetToDefaults() = 0;
    virtual DependencyHandler* GetDependencyHandler() const = 0;

    // Three values the layout decision leaves for the job ticket, stored without a check:
    // the fold indicator (0 none, 1 or 2) ...
    virtual int GetPageValue() const = 0;
    virtual void SetPageValue(int value) = 0;
    // ... whether a tray sheet was chosen (the page orientation is then meaningful) ...
    virtual bool HasPageOrientation() const = 0;
    virtual void SetHasPageOrientation(bool has) = 0;
    // ... and whether that sheet is fed turned (non-zero: landscape).
    virtual int GetPageOrientation() const = 0;
    virtual void SetPageOrientation(int orientation) = 0;

    virtual ~IPageSettings() = default;
};

} // namespace vexa
