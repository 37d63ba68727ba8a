#pragma once
// The support window of the help menu: where the support pages are, with one link to the
// driver's support pages and one to the printer's, and a single Close button. What a link opens
// is the caller's: it hands one action per link.
#include <array>
#include <string>
#include <utility>

#include "toolkit/components/DynamicText.h"
#include "toolkit/components/Widget.h"

class ResourceManager;

namespace support_ids {
inline constexpr int kStaticText = 9050;
inline constexpr int kLinkText = 9051;
inline constexpr int kCloseButton = 95;
} // namespace support_ids

// One run of the window's linked text: plain text, or a link text with the action it runs
// (callbacks not owned). The toolkit reads the text, link text and callbacks; its indent stays off,
// so the link line starts where the static text does.
struct SupportTextRun : qelan::DynamicTextElement {
    SupportTextRun(std::wstring text, bool isLink) : qelan::DynamicTextElement(std::move(text), false), isLink(isLink)
    {
    }
    SupportTextRun(std::wstring linkText, qelan::ItemsActionCallback* callback, bool isLink)
        : qelan::DynamicTextElement(std::move(linkText), callback, false), isLink(isLink)
    {
    }

    bool isLink { false };
};

// The four runs of the link line, segments 0 to 3: the link label with ": ", the driver-support
// link, the printer-support link, one blank.
std::array<SupportTextRun, 4> BuildSupportTextRuns(ResourceManager* resources,
    qelan::ItemsActionCallback* driverSupportLink, qelan::ItemsActionCallback* printerSupportLink);

// The placement of the window (the two rectangles) and its owner come from `anchor`. Builds the
// window, runs it modally and destroys it.
void ShowSupportWindow(ResourceManager* resources, qelan::ItemsActionCallback* driverSupportLink,
                       qelan::ItemsActionCallback* printerSupportLink, const qelan::ActionEvent& anchor);
