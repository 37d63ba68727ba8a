// The generator's side of the families that write through an output buffer.
#include "generator/QZ_PDLGenerator.h"
#include "generator/writers/PDLG_CALSWriters.h"
#include "generator/writers/PDLG_HP2VectorWriters.h"
#include "generator/writers/PDLG_HP2Writers.h"
#include "generator/writers/PDLG_JFIFWriters.h"
#include "generator/writers/PDLG_SunRasterWriters.h"

#include <new>

// Makes the writers for language 2, 4, 5 or 6, then opens the document on the stream. Another
// language, or an allocation that gave null, answers 1, and members replaced by then stay
// replaced. Only language 2 sets m_shapeWriter and m_textWriter; the others leave both untouched.
uint32_t QZ_PDLGenerator::beginBufferedFamily(int language, std::ostream* stream)
{
    switch (language) {
    case 2: {
        auto* document = new (std::nothrow) PDLG_HP2DocumentWriter();
        if (!document)
            return 1;
        m_document.reset(document);
        m_pageWriter.reset(new (std::nothrow) PDLG_HP2PageWriter());
        m_shapeWriter.reset(new (std::nothrow) PDLG_HP2GeometricShapeWriter());
        m_textWriter.reset(new (std::nothrow) PDLG_HP2TextWriter());
        // The image writer is built on the document writer's commands, so the document has to
        // exist first and is held here under its own type.
        m_imageWriter.reset(new (std::nothrow) PDLG_HP2ImageWriter(document->commands()));
        if (!m_pageWriter || !m_shapeWriter || !m_textWriter || !m_imageWriter)
            return 1;
        break;
    }
    case 4: {
        m_document.reset(new (std::nothrow) PDLG_CALSDocumentWriter());
        auto* page = new (std::nothrow) PDLG_CALSPageWriter();
        m_pageWriter.reset(page);
        // Tested before the image writer is made, as that takes a reference to the page.
        if (!m_document || !page)
            return 1;
        m_imageWriter.reset(new (std::nothrow) PDLG_CALSImageWriter(*page));
        break;
    }
    case 5:
        m_document.reset(new (std::nothrow) PDLG_JFIFDocumentWriter());
        m_pageWriter.reset(new (std::nothrow) PDLG_JFIFPageWriter());
        m_imageWriter.reset(new (std::nothrow) PDLG_JFIFImageWriter());
        break;
    case 6:
        m_document.reset(new (std::nothrow) PDLG_SunRasterDocumentWriter());
        m_pageWriter.reset(new (std::nothrow) PDLG_SunRasterPageWriter());
        m_imageWriter.reset(new (std::nothrow) PDLG_SunRasterImageWriter());
        break;
    default: return 1;
    }
    // Catches the image writer of language 4 and all three writers of 5 and 6, which were not
    // tested above.
    if (!m_document || !m_pageWriter || !m_imageWriter)
        return 1;
    // A document writer that refuses the document leaves the generator idle, with its code.
    return beginBufferedDocument(stream);
}
