// The pool's keeping of processors per image.
#include "imaging/ComponentFactories.h"
#include "imaging/ImagingInterfaces.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "scaling/ImageProcessorPool.h"

ImageProcessorPool::ImageProcessorPool() = default;
ImageProcessorPool::~ImageProcessorPool() { clearProcessors(); }

int ImageProcessorPool::acquireProcessor(const void* key, PtrOf<QZ_I_ImageProcessor>& processor, int32_t& state)
{
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        processor = it->second.processor;
        state = it->second.state;
        return 3;
    }
    Entry entry;
    PtrOf<CBA_IBase> part;
    if (createComponent(QZ_C_ImageProcessor::classId(), QZ_I_ImageProcessor::iid(), part) == 1)
        entry.processor = interfaceCast<QZ_I_ImageProcessor>(part);
    processor = entry.processor;
    state = 0;
    m_entries.emplace(key, std::move(entry));
    return 1;
}

int ImageProcessorPool::setProcessorState(const void* key, int32_t value)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return 6;
    it->second.state = value;
    return 3;
}

int ImageProcessorPool::releaseProcessor(const void* key)
{
    return m_entries.erase(key) == 1 ? 4 : 6;
}

void ImageProcessorPool::clearProcessors() { m_entries.clear(); }
