#pragma once
// Document writer of the JFIF, Sun raster and CALS families: nothing but the identity page matrix
// and the final flush of the output buffer.
#include "generator/PDLG_Writer.h"

#include <ostream>

class PDLG_RasterDocumentWriter : public PDLG_DocumentWriter {
public:
    uint32_t beginDocument(const AttributeTable&) override { return 0; }
    uint32_t endDocument() override { return output ? output->flush() : 0; }
    uint32_t beginPage(const QZ_PageGeometry&) override { return 0; }
    uint32_t endPage() override { return 0; }
    uint32_t preparePage(const QZ_PageGeometry&) override { return prepareIdentityPage(); }
};

// The stream's put position plus the bytes waiting in the buffer; a stream without positions
// counts from 0.
inline int64_t logicalPosition(PDLG_OutputBuffer& out)
{
    const int64_t put = static_cast<int64_t>(out.stream().tellp());
    return (put < 0 ? 0 : put) + out.fill();
}
