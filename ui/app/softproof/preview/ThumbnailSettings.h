#pragma once
// The plain record a page preview is drawn from, filled from the current settings, the printer
// configuration and the soft proof's current page by a chain of small objects, one per group of
// settings. Each object writes only its own fields; a setting without a strategy of the
// expected class leaves its fields at their defaults.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class Model;
class MorvuiPresenter;

namespace qelui::preview {

struct ThumbnailSettings {
    std::int32_t mediaWidth { 0 };
    std::int32_t mediaLength { 0 };
    float scaleX { 100.0f };
    float scaleY { 100.0f };
    std::int32_t alignment { 4 };
    std::int32_t rotation { 4 };
    bool mirror { false };
    std::int32_t shiftHorizontal { 0 };
    std::int32_t shiftVertical { 0 };
    std::int32_t leadingStrip { 0 };
    std::int32_t trailingStrip { 0 };
    bool sheetFed { false };
    std::int32_t printAreaWidth { 0 };
    std::int32_t printAreaLength { 0 };
    std::array<bool, 4> pageFlags {};
    bool foldingOn { false };
    bool legendOn { false };
    std::int32_t foldPackageWidth { 210000 };
    std::int32_t foldPackageLength { 297000 };
    std::int32_t topOfPacketPosition { 1 };
    bool topOfPacketFlag { false };
    bool modelGroupFlag { false };
};

// What the chain asks of the soft proof's pages and of the printer beyond the model: answered
// by the soft-proof model for the page index given.
class ThumbnailPageSource {
public:
    virtual int GetCurrentPageIndex() = 0;
    virtual std::array<bool, 4> GetPageFlags(int page) = 0;
    virtual std::int32_t GetInkedAreaWidth(int page) = 0;
    virtual std::int32_t GetInkedAreaLength(int page) = 0;
    virtual std::int32_t GetPageMediaWidth(int page) = 0;
    // The page's own page size (micrometres, first and second dimension): its custom size, or its
    // user-defined size; false when the page has none.
    virtual bool GetPagePageSize(int page, bool userDefined, std::pair<double, double>& size) = 0;
    // The page's media.
    virtual bool IsPageSheetFed(int page) = 0;
    virtual bool IsPageLandscape(int page) = 0;
    virtual int GetPageTopCode(int page) = 0;
    // The finisher flags of the printer's device configuration.
    virtual bool GetFolderFlagA() = 0;
    virtual bool GetFolderFlagB() = 0;

protected:
    ~ThumbnailPageSource() = default;
};

class thumbnailSettingsBase {
public:
    thumbnailSettingsBase(MorvuiPresenter* presenter, Model* model, ThumbnailPageSource* pages)
        : m_presenter(presenter), m_model(model), m_pages(pages)
    {
    }
    thumbnailSettingsBase(const thumbnailSettingsBase&) = delete;
    thumbnailSettingsBase& operator=(const thumbnailSettingsBase&) = delete;
    virtual ~thumbnailSettingsBase() { m_next = nullptr; }
    // Zeroes every field; the groups replace it.
    virtual void Fill(ThumbnailSettings& settings, bool flag);

    void FillChain(ThumbnailSettings& settings, bool flag);
    void SetNext(thumbnailSettingsBase* next) { m_next = next; }
    thumbnailSettingsBase* Next() const { return m_next; }

protected:
    thumbnailSettingsBase* m_next { nullptr };
    MorvuiPresenter* m_presenter { nullptr };
    Model* m_model { nullptr };
    ThumbnailPageSource* m_pages { nullptr };
};

#define QEL_THUMBNAIL_GROUP(Name)                                                                      \
    class Name final : public thumbnailSettingsBase {                                                  \
    public:                                                                                            \
        using thumbnailSettingsBase::thumbnailSettingsBase;                                            \
        void Fill(ThumbnailSettings& settings, bool flag) override;                                    \
    };
QEL_THUMBNAIL_GROUP(thumbnailMediaSource)
QEL_THUMBNAIL_GROUP(thumbnailMediaSize)
QEL_THUMBNAIL_GROUP(thumbnailPrintArea)
QEL_THUMBNAIL_GROUP(thumbnailScalingXY)
QEL_THUMBNAIL_GROUP(thumbnailAlignRotation)
QEL_THUMBNAIL_GROUP(thumbnailShiftVertHor)
QEL_THUMBNAIL_GROUP(thumbnailLeadingTrailingEdge)
QEL_THUMBNAIL_GROUP(thumbnailMirror)
QEL_THUMBNAIL_GROUP(thumbnailFoldPackageWidth)
QEL_THUMBNAIL_GROUP(thumbnailFoldPackageLength)
QEL_THUMBNAIL_GROUP(thumbnailTopOfFoldedPacketDrawingPosition)
#undef QEL_THUMBNAIL_GROUP

class ThumbnailSettingsBuilder {
public:
    ThumbnailSettingsBuilder(MorvuiPresenter* presenter, Model* model, ThumbnailPageSource* pages);
    ~ThumbnailSettingsBuilder();
    ThumbnailSettingsBuilder(const ThumbnailSettingsBuilder&) = delete;
    ThumbnailSettingsBuilder& operator=(const ThumbnailSettingsBuilder&) = delete;

    void SetDefaults(ThumbnailSettings& settings);
    void Fill(ThumbnailSettings& settings, bool flag);
    const std::vector<thumbnailSettingsBase*>& Chain() const { return m_chain; }

private:
    Model* m_model { nullptr };
    ThumbnailPageSource* m_pages { nullptr };
    std::vector<thumbnailSettingsBase*> m_chain;
};

} // namespace qelui::preview
