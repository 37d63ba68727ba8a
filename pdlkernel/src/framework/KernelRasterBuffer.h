#pragma once
// Memory somebody else owns, presented as an IRasterBuffer. Embedded by value in its owner: it
// allocates nothing, registers no id, and its last release leaves it alive.
#include "framework/CBA_BaseComponent.h"
#include "framework/IRasterBuffer.h"

class KernelRasterBuffer : public IRasterBuffer, public CBA_BaseComponent {
public:
    KernelRasterBuffer() = default;

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { }

    int fill(unsigned char* data, int lines, int components, int bitsPerComponent, int pixelsPerLine,
        int bytesPerLine, int interleaving);

    // The format code is the colour mode, the state the band flags (as for every IRasterBuffer).
    void SetFormatCode(int colorMode) override { m_colorMode = colorMode; }
    int SetGeometry(int, int, int, int, int, int) override { return 0; }
    void SetState(int bandFlags) override { m_bandFlags = bandFlags; }
    int SetPosition(int pixel, int line) override;
    int GetOrganisation() override { return m_interleaving; }
    int GetFormatCode() override { return m_colorMode; }
    int GetState() override { return m_bandFlags; }
    int GetComponents() override { return m_components; }
    int GetLines() override { return m_lines; }
    int GetPixelsPerLine() override { return m_pixelsPerLine; }
    int GetBitsPerComponent() override { return m_bitsPerComponent; }
    void GetPosition(int* pixel, int* line) override;
    int GetBytesPerLine() override { return m_bytesPerLine; }
    unsigned char* GetData() override { return m_data; }
    int GetLength() override { return m_bytesPerLine * m_lines; }

private:
    int m_bandFlags { 0 };
    int m_colorMode { 0 };
    int m_originPixel { 0 };
    int m_originLine { 0 };
    int m_interleaving { 0 };
    int m_components { 0 };
    int m_lines { 0 };
    int m_pixelsPerLine { 0 };
    int m_bitsPerComponent { 0 };
    int m_bytesPerLine { 0 };
    unsigned char* m_data { nullptr };
};
