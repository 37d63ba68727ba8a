#pragma once
// The support window of the help menu: where the support pages are, with one link to the
// driver's support pages and one to the printer's, and a single Close button. What a link opens
// is the caller's: it hands one action per link.
#include "toolkit/components/DynamicText.h"
#include "toolkit/components/Widget.h"

class ResourceManager;

namespace support_ids {
inline constexpr int kStaticText = 9050;
inline constexpr int kLinkText = 9051;
inline constexpr int kCloseButton = 95;
} // namespace support_ids

// One run of the window's linked text: plain text, or a link text with the action it runs.
using SupportTextRun = qelan::DynamicTextElement;

// The placement of the window (the two rectangles) and its owner come from `anchor`. Builds the
// window, runs it modally and destroys it.
void ShowSupportWindow(ResourceManager* resources, qelan::ItemsActionCallback* driverSupportLink,
                       qelan::ItemsActionCallback* printerSupportLink, const qelan::ActionEvent& anchor);
