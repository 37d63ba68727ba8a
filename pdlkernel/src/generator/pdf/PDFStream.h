#pragma once
// Streams written while their data arrive, image XObjects split into strips of at most 65,535
// rows, page content streams and page resources.
#include "generator/pdf/PDFDocumentStructure.h"
#include "generator/pdf/PDFFilter.h"

#include <memory>

namespace qzpdf {

class TokenReader;
class PDFDecoderChain;

class PDFStream : public PDFDictionary {
public:
    PDFStream();
    ~PDFStream() override;
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override { return slots.write(writer); }
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;
    // A stream of an input document: its dictionary, then its raw data copied from the input.
    uint32_t copyToOutput(PDFCrossReferenceTable& writer) override;

    uint32_t attachWriter(PDFCrossReferenceTable* writer);
    uint32_t setLength(int32_t n);
    uint32_t setN(int32_t n);
    uint32_t setTypeName(const char* text);
    uint32_t setSubtypeName(const char* text);
    virtual uint32_t write(const uint8_t* data, uint32_t n);
    virtual uint32_t addFilter(int kind, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg = nullptr);
    virtual uint32_t bitsPerRow() const { return 8; }
    virtual bool isImage() const { return false; }
    virtual uint32_t endStream();
    bool isOpen() const { return m_open; }
    bool hasBegun() const { return m_open || m_ended; }
    ObjRef decodeParms() const;

    // Reading a stream of an input document: up to count decoded bytes (count becomes the
    // number produced). Decoding stops at the first filter without decoder; the rest comes as
    // it is. 64 when Length does not fit the file, 128 without Length or input.
    uint32_t read(uint8_t* buffer, uint32_t& count);
    void attachInput(TokenReader* reader, int64_t dataStart);
    int64_t inputLength() const { return m_streamLength; }

    PDFSlots slots;
    int64_t inputDataStart { -1 }; // a stream read from an input document: where its data begin

protected:
    // The dictionary and the "stream" line.
    uint32_t writeHead(PDFCrossReferenceTable& writer);
    uint32_t startReading();
    uint32_t resolveLength(bool keepResolved);

    uint32_t begin();
    uint32_t writeData(const uint8_t* data, uint32_t n);

    PDFCrossReferenceTable* m_writer { nullptr };
    qz::CompressorParams m_params {};
    bool m_hasParams { false };
    JpegEncodeSettings m_jpeg;
    bool m_open { false };
    bool m_ended { false };
    int64_t m_dataStart { 0 };
    std::vector<std::unique_ptr<PDFFilter>> m_chain; // [0] writes into the file
    // The code of filters that could not be made or attached when the data began: every later
    // data write of this stream answers it.
    uint32_t m_filtersFailed { 0 };

    // Reading side.
    TokenReader* m_source { nullptr };
    int64_t m_readPosition { 0 };
    int64_t m_streamLength { -1 };
    bool m_reading { false };
    std::unique_ptr<PDFDecoderChain> m_decoders;
    std::unique_ptr<uint8_t[]> m_work;
};

enum ColourSpaceCode {
    kDeviceGray = 1,
    kDeviceRGB = 2,
    kDeviceCMYK = 3,
    kICCBasedGray = 9,
    kICCBasedRGB = 10,
    kIndexed = 11,
};

class PDFImageXObject : public PDFStream {
public:
    PDFImageXObject();
    std::string subtypeName() const override { return "Image"; }
    std::string typeName() const override { return "XObject"; }
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override;
    uint32_t write(const uint8_t* data, uint32_t n) override;
    uint32_t addFilter(int kind, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg = nullptr) override;
    uint32_t bitsPerRow() const override;
    bool isImage() const override { return true; }
    uint32_t endStream() override;
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;

    uint32_t describe(
        uint32_t width, uint32_t height, uint16_t bits, int colourCode, uint32_t count, const uint8_t* table);
    uint32_t setHeight(uint32_t h);
    uint32_t setColourSpace(int code, uint32_t count, const uint8_t* table);
    // The kind of the colour space asked for (codes above).
    // 1 without a ColorSpace, else the kind of its ColorSpace; in PDF/A mode an ICC-based space
    // answers the code asked for (9 grey, 10 RGB).
    int colourKind();
    std::string nameText() const;
    uint32_t setName(const char* text);
    uint32_t stripCount() const { return m_strips ? m_strips->itemCount() : 0; }
    const PDFRef<PDFArray>& stripReferences() const { return m_strips; }
    uint32_t width() const;
    uint32_t lastStripRows() const { return m_lastStripRows; }

    PDFSlots imageSlots;

private:
    uint32_t bytesPerRow() const;

    int m_colourCode { 0 };
    uint32_t m_announced { 0 };
    uint32_t m_rows { 0 };
    uint32_t m_partial { 0 };
    uint32_t m_lastStripRows { 0 };
    uint16_t m_components { 1 };
    PDFRef<PDFArray> m_strips;
};

// A form XObject: only ever read from an input document.
class PDFFormXObject : public PDFStream {
public:
    PDFFormXObject();
    std::string subtypeName() const override { return "Form"; }
    std::string typeName() const override { return "XObject"; }
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override;
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;

    PDFSlots formSlots;
};

// The colour kind of a space name: 1 DeviceGray, 2 DeviceRGB, 3 DeviceCMYK, 4 CalGray, 5 CalRGB,
// 6 CalCMYK, 7 Lab, 8 ICCBased, 9 ICCBasedGray and 10 ICCBasedRGB (PDF/A mode only), 11 Indexed,
// 12 Pattern, 13 Separation, 14 DeviceN; 0 for any other text.
int colourKindOfName(const std::string& text);

class PDFResources : public PDFDictionary {
public:
    PDFResources();
    std::string typeName() const override { return "Resources"; }
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override { return slots.write(writer); }
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;
    uint32_t addProcSet(const char* name);
    // The kind of the colour space called name: the ColorSpace dictionary's entry of that name,
    // else the name itself (colourKindOfName).
    virtual int colourKindOf(const std::string& name);
    uint32_t registerXObject(PDFImageXObject& image, int& firstNumber, int& lastNumber);
    // The Helvetica font behind the content operators' "F1".
    uint32_t addStandardFont(const char* name);

    PDFSlots slots;
};

class PDFPageContents : public PDFStream {
public:
    ~PDFPageContents() override;
    uint32_t attach(PDFCrossReferenceTable* writer, const PDFRef<PDFPage>& page);
    uint32_t write(const uint8_t* data, uint32_t n) override;
    uint32_t endStream() override;

    uint32_t writeText(const std::string& text)
    {
        return write(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
    }
    uint32_t writeLine(const std::string& text);
    uint32_t writeLiteral(const char* text);
    uint32_t selectFont(const char* name, float size);
    uint32_t placeImage(float x, float y, double xResolution, double yResolution, PDFImageXObject& image);

private:
    PDFRef<PDFResources> resources();
    PDFRef<PDFPage> m_page;
};

// "%.5f" in the "C" locale.
std::string fmt5(double v);

} // namespace qzpdf
