/*
 * Points a raster buffer at memory that belongs to somebody else: fill takes the pointer and
 * geometry as given and neither copies nor allocates.
 */
#include "framework/KernelRasterBuffer.h"

int KernelRasterBuffer::fill(unsigned char* data, int lines, int components, int bitsPerComponent, int pixelsPerLine,
    int bytesPerLine, int interleaving)
{
    m_data = data;
    m_lines = lines;
    m_components = components;
    m_bitsPerComponent = bitsPerComponent;
    m_pixelsPerLine = pixelsPerLine;
    m_bytesPerLine = bytesPerLine;
    m_interleaving = interleaving;
    return 1;
}

int KernelRasterBuffer::SetPosition(int pixel, int line)
{
    m_originPixel = pixel;
    m_originLine = line;
    return 1;
}

// Either pointer may be null when only one coordinate is wanted.
void KernelRasterBuffer::GetPosition(int* pixel, int* line)
{
    if (pixel)
        *pixel = m_originPixel;
    if (line)
        *line = m_originLine;
}
