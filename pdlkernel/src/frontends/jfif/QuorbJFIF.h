#pragma once
// The JFIF automate (language code 21): finds each JPEG image of the section, reads its header
// and scan tags, decodes it band by band, converts or inverts the bands for the device and places
// them as one image through its graphics layer.
#include "kernel/include/QzAutomateRegistry.h"

#include <cstdint>
#include <string_view>

struct QzDocumentInfo;

// The factory registered for code 21 in the kernel library.
QuorbAutomate* createQuorbJFIF(const QzAutomateArgs& args);

// Reads the scan-tag text of an image's APP15 segment: true and the document information when
// every line is present and valid, false otherwise (info untouched).
bool parseScanTags(std::string_view text, QzDocumentInfo& info);
