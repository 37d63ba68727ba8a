/*
 * Supplies the shared set-up of the decompressors, configure before setWorkMemory, and refusing
 * defaults for the two input forms.
 */
#include "codec/Decompressor.h"

namespace qz {

uint32_t Decompressor::decodeBuffer(const uint8_t*, uint32_t, uint32_t& consumed, uint32_t& produced)
{
    consumed = produced = 0;
    return kNotSupported;
}

uint32_t Decompressor::decodeStream(std::istream&, uint32_t, uint32_t& consumed, uint32_t& produced)
{
    consumed = produced = 0;
    return kNotSupported;
}

uint32_t Decompressor::setOutput(uint8_t* buffer, uint32_t length)
{
    // Added in 64 bits so that a large row size cannot wrap; row size 100 with padding 4 refuses a
    // length of 103.
    if (!buffer || (m_rowSize && uint64_t(length) < uint64_t(m_rowSize) + m_rowPadding))
        return kBadArgument;
    m_output = buffer;
    m_outputLength = length;
    return kOk;
}

uint32_t Decompressor::configure(uint32_t rowSize, uint16_t rowPadding, const LZWParams* params, uint32_t& workSize)
{
    workSize = 0;
    // Stored before acceptParameters so an override can see them; they stay changed after a
    // refusal.
    m_rowSize = rowSize;
    m_rowPadding = rowPadding;
    m_portion = rowSize;
    if (!acceptParameters(params))
        return kBadArgument;
    if (params)
        m_params = *params;
    m_workSize = getWorkSize();
    workSize = m_workSize;
    return kOk;
}

uint32_t Decompressor::setWorkMemory(uint8_t* memory, uint32_t size)
{
    if ((!memory && m_workSize) || size < m_workSize)
        return kNoMemory;
    m_work = memory;
    return start();
}

} // namespace qz
