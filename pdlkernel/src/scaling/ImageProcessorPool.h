#pragma once
// One image processor per image being drawn, with the caller's state value for that image, and
// the memory limits a new processor is given. The keeping of processors is built with the image
// processor (imaging), which creates them.
#include "framework/CBA_IBase.h"

#include <cstdint>
#include <map>

class QZ_I_ImageProcessor;

class ImageProcessorPool {
public:
    ImageProcessorPool();
    virtual ~ImageProcessorPool();
    ImageProcessorPool(const ImageProcessorPool&) = delete;
    ImageProcessorPool& operator=(const ImageProcessorPool&) = delete;

    // Consumes the caller's reference. 1190000 when the parameter objects cannot be made or no
    // processor is given, 0 when it has no memory receiver, else the receiver's own result. A
    // processor that offers the receiver but hands back an empty pointer throws CBA_NullObject.
    static int configureProcessor(PtrOf<CBA_IBase> processor);

    // 3 with the key's processor and state; 1 after making a new entry (state 0; the processor
    // empty when it could not be created).
    int acquireProcessor(const void* key, PtrOf<QZ_I_ImageProcessor>& processor, int32_t& state);
    // 3 stored, 6 no entry.
    int setProcessorState(const void* key, int32_t value);
    // 4 removed, 6 no entry.
    int releaseProcessor(const void* key);
    void clearProcessors();
    size_t entryCount() const { return m_entries.size(); }

private:
    struct Entry {
        PtrOf<QZ_I_ImageProcessor> processor;
        int32_t state { 0 };
    };
    std::map<const void*, Entry> m_entries;
};
