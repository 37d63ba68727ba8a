#pragma once
// The preview of one page: the record it is drawn from and the owner of the element tree. The
// owner keeps the root for the life of the composed image and builds the other elements anew
// for every page shown.
#include "softproof/preview/PreviewElements.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qelui::preview {

struct PagePreviewRecord {
    int mediaLength { 0 };
    int mediaWidth { 0 };
    float scaleX { 100.0f };
    float scaleY { 100.0f };
    int alignment { 4 };
    int rotation { 0 };
    bool mirror { false };
    int shiftX { 0 };
    int shiftY { 0 };
    int leadingStrip { 0 };
    int trailingStrip { 0 };
    bool sheetMedia { false };
    int imageLength { 0 };
    int imageWidth { 0 };
    bool clipLeadingEdge { false };
    bool clipTrailingEdge { false };
    bool clipFirstSide { false };
    bool clipSecondSide { false };
    bool foldActive { false };
    int packetWidth { 0 };
    int packetLength { 0 };
    int packetCorner { 0 };
    bool packetVisible { false };
    bool noRotation { false };
};

// The scale (pixels per micrometre) at which the page's paper and the page on it fill a picture
// `pictureWidth` pixels wide: one scale for both axes, the paper's width and the page across
// within the visible band, the paper's length and the page along it, with the side label and a
// margin, within the width. 0 when there is nothing to fit or no width.
float FitScale(const PagePreviewRecord& record, int pictureWidth);

class PagePreview {
public:
    PagePreview(qelan::IComposedImage* image, qelan::IWarningComponent* warning);
    ~PagePreview();
    PagePreview(const PagePreview&) = delete;
    PagePreview& operator=(const PagePreview&) = delete;

    // Clears the picture, drops the previous page's elements, builds and draws this page. A
    // thumbnail file that is missing or unsafe to decode is left out; the rest is drawn.
    void ShowPage(const std::wstring& thumbnailPath, const PagePreviewRecord& record, int language, bool metric,
                  int widestMediaWidth, bool fromWorker);
    // The two halves of ShowPage after Clear: the page's elements, laid out, and their drawing.
    // The page fills the composed image as far as its width allows (FitScale); while the image
    // has no width yet, the printer's widest media spans the printer.
    void Build(const std::wstring& thumbnailPath, const PagePreviewRecord& record, int language, bool metric,
               int widestMediaWidth);
    void DrawAll(bool fromWorker) { m_container.DrawAll(fromWorker); }
    // Clears the picture and drops the page's elements.
    void Clear(bool fromWorker);

    HelperPreviewContainer& Container() { return m_container; }
    // The elements of the page shown, in building order (printer first); empty before a page.
    HelperPrinter* Printer() const { return m_printer; }
    HelperMedia* Media() const { return m_media; }
    HelperPrintableArea* PrintableArea() const { return m_area; }
    HelperThumbnail* Thumbnail() const { return m_thumbnail; }

private:
    void DropPage();

    qelan::IComposedImage* m_image { nullptr };
    HelperPreviewContainer m_container;
    std::vector<std::unique_ptr<HelperElement>> m_elements;
    HelperPrinter* m_printer { nullptr };
    HelperMedia* m_media { nullptr };
    HelperPrintableArea* m_area { nullptr };
    HelperThumbnail* m_thumbnail { nullptr };
};

} // namespace qelui::preview
