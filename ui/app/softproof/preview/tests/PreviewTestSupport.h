/*
 * Test doubles stand in for the picture and the warning bubble, and keep an ordered text log that
 * tests read directly. Nothing is drawn, and the getters return fixed values or what the test put
 * in the public fields. In the picture a posting call runs its direct counterpart at once and
 * raises a counter, so both leave the same line. The bubble has no counter and marks posted calls
 * in the text instead. Calls that log nothing have empty bodies, so their use can't be seen from a
 * test.
 */
#pragma once
// A composed image and a warning bubble that write down what the preview asks of them, one line
// per call, and thumbnail files made with libtiff.
#include "toolkit/components/ComposedImage.h"
#include "toolkit/components/WarningComponent.h"
#include "toolkit/graphics/DisplayProperties.h"

#include <cstdint>
#include <string>
#include <vector>

namespace preview_test {

using qelan::RECT;

// Gives left,top,right,bottom without spaces, so a box stays one word within a logged line.
std::string Box(const RECT& r);

class RecordingImage final : public qelan::IComposedImage {
public:
    // Nothing here empties this list, so an image reused for several compositions holds the lines
    // of all of them.
    std::vector<std::string> calls;
    // This is the only trace that a call was posted, since the logged line is the same either way.
    int posted { 0 }; // calls made through the posting forms
    // Borrowed pointers, neither owned nor read here. Null is stored too, so an entry exists even
    // for an image added without properties.
    std::vector<qelan::IDisplayProperties*> properties;
    int width { 0 }, height { 0 }; // the picture's size; 0: not laid out

    void AddImageFromResource(int id, const RECT& rect, qelan::IDisplayProperties*) override;
    void AddImageFromFile(const std::wstring& path, const RECT& placement, const RECT& visible,
                          qelan::IDisplayProperties* p) override;
    void AddImageFromFile(const std::wstring& path, const RECT& placement, qelan::IDisplayProperties* p) override;
    // The direct form writes the line, so a change to the text there covers both. Work is done on
    // the calling thread before returning, with no queue and no lock.
    void PostAddImageFromResource(int id, const RECT& rect, qelan::IDisplayProperties* p) override
    {
        ++posted, AddImageFromResource(id, rect, p);
    }
    void PostAddImageFromFile(const std::wstring& path, const RECT& placement, const RECT& visible,
                              qelan::IDisplayProperties* p) override
    {
        ++posted, AddImageFromFile(path, placement, visible, p);
    }
    void PostAddImageFromFile(const std::wstring& path, const RECT& placement, qelan::IDisplayProperties* p) override
    {
        ++posted, AddImageFromFile(path, placement, p);
    }
    void AddRectangle(const RECT& rect, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border, int width) override;
    void PostAddRectangle(const RECT& rect, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border, int width) override
    {
        ++posted, AddRectangle(rect, fill, border, width);
    }
    void AddLine(int style, plat::POINT first, plat::POINT second) override;
    void PostAddLine(int style, plat::POINT first, plat::POINT second) override { ++posted, AddLine(style, first, second); }
    void AddText(const std::wstring& text, const RECT& rect) override;
    void PostAddText(const std::wstring& text, const RECT& rect) override { ++posted, AddText(text, rect); }
    void AddDimension(const std::wstring& text, const RECT& rect, int orientation) override;
    void PostAddDimension(const std::wstring& text, const RECT& rect, int orientation) override
    {
        ++posted, AddDimension(text, rect, orientation);
    }
    void AddPolygon(const std::vector<plat::POINT>& points, plat::Gdiplus::ARGB fill) override;
    void PostAddPolygon(const std::vector<plat::POINT>& points, plat::Gdiplus::ARGB fill) override
    {
        ++posted, AddPolygon(points, fill);
    }
    // Clearing is logged as an event and leaves earlier lines in place, so a test can check that
    // "clear" came first and "redraw" last.
    void ClearItems() override { calls.push_back("clear"); }
    void PostClearItems() override { ++posted, ClearItems(); }
    void Redraw() override { calls.push_back("redraw"); }
    void PostRedraw() override { ++posted, Redraw(); }
    int GetHorizontalOverflow() override { return 0; }
    int GetVerticalOverflow() override { return 0; }
    // The size is whatever the test assigned. Left at 0, it reaches the warning as "areaWidth 0"
    // and "areaHeight 0" when the composer passes the picture's size on.
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    void SetEnabled(bool) override {}
    bool IsEnabled() override { return true; }
    void SetName(const std::wstring&) override {}
    void SetVisible(bool) override {}
    void SetText(const std::wstring&) override {}

    // The calls whose line starts with the prefix.
    std::vector<std::string> Starting(const std::string& prefix) const;
};

// Tests compare the whole list for equality, so logging one more method here, or rewording a line,
// changes what they must expect.
class RecordingWarning final : public qelan::IWarningComponent {
public:
    std::vector<std::string> calls;
    // The value is not kept: the list is empty even after a value has been set.
    qelan::ItemList GetValue() override { return {}; }
    void SetValue(qelan::ItemList) override {}
    void PostValue(qelan::ItemList) override {}
    // Shares its first word with Hide and differs by the digit: "hidePosted 0" or "hidePosted 1"
    // comes from here, the bare word from Hide.
    void SetVisibleSilently(bool v) override { calls.push_back(std::string("hidePosted ") + (v ? "1" : "0")); }
    void Refresh() override { calls.push_back("refresh"); }
    void PostRefresh() override { calls.push_back("refreshPosted"); }
    void Hide() override { calls.push_back("hidePosted"); }
    void SetAnchor(plat::POINT a) override { calls.push_back("anchor " + std::to_string(a.x) + "," + std::to_string(a.y)); }
    // The label differs from the immediate form's, so a test can tell which of the two set the
    // point: 30,40 gives "anchorPosted 30,40" here and "anchor 30,40" above.
    void SetAnchorWhenCreated(plat::POINT a) override
    {
        calls.push_back("anchorPosted " + std::to_string(a.x) + "," + std::to_string(a.y));
    }
    void SetAnchorOffsetX(int) override {}
    void SetAnchorOffsetXWhenCreated(int) override {}
    void SetAnchorOffsetY(int) override {}
    void SetAnchorOffsetYWhenCreated(int) override {}
    void SetAreaWidth(int w) override { calls.push_back("areaWidth " + std::to_string(w)); }
    void SetAreaHeight(int h) override { calls.push_back("areaHeight " + std::to_string(h)); }
    void SetEnabled(bool) override {}
    bool IsEnabled() override { return true; }
    void SetName(const std::wstring&) override {}
    // Logged as 1 or 0, so hiding the bubble this way reads "visible 0" and not "hidePosted".
    void SetVisible(bool v) override { calls.push_back(std::string("visible ") + (v ? "1" : "0")); }
    void SetText(const std::wstring&) override {}
};

// An RGB TIFF of the size: four coloured quarters and a dark bar along the top edge, so a turn
// or a mirror shows.
void WriteThumbnail(const std::string& path, int width, int height);

} // namespace preview_test
