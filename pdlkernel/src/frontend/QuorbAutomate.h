#pragma once
// The frame of every language front-end: the section's input, the kernel's memory manager, the
// host request protocol (code, then a 520-byte answer area), the drain callback and the
// virtual operations the kernel's interpreter drives.
#include "frontend/OutputMessage.h"
#include "graphics/AffinMatrix.h"
#include "graphics/GrowableBuffer.h"
#include "graphics/PolygonBuffer.h"
#include "framework/IMemoryManager.h"

#include <cstdint>
#include <vector>

class IDisplayList;

// Step result bits.
namespace qzstep {
constexpr uint32_t kMoreInput = 0x1;
constexpr uint32_t kMemory = 0x6;
constexpr uint32_t kWrongStream = 0x8;
constexpr uint32_t kMessage = 0x100;
constexpr uint32_t kFull = 0x200;
constexpr uint32_t kNotHandled = 0x400;
constexpr uint32_t kImageCorrupted = 0x1000;
constexpr uint32_t kDisplayListDenied = 0x2000;
constexpr uint32_t kMissingParameter = 0x10000;
constexpr uint32_t kWrongKind = 0x20000;
constexpr uint32_t kOutOfRange = 0x40000;
constexpr uint32_t kUnsupported = 0x800000;
constexpr uint32_t kErrorMask = 0xC70000;
constexpr uint32_t kNoMemory = 0x200000;
constexpr uint32_t kNotAnswered = 0x1000000;
constexpr uint32_t kNothingFreed = 0x80000; // the drain's answer when nothing could be freed
} // namespace qzstep

// The section's data as the front-end reads it.
class QzInputStream {
public:
    // 0 and the byte, or 1 when nothing is buffered.
    virtual int getByte(uint8_t& byte) = 0;
    // Bytes available up to n; -1 at the end of the section.
    virtual int32_t available(int32_t n) = 0;
    // Moves back over bytes already read: 0 done, else refused.
    virtual int pushBack(int32_t count) = 0;
    // getByte without a call for the bytes of the window a stream keeps open (a reader of
    // every byte, the HP-GL/2 decoder, reads through it).
    int nextByte(uint8_t& byte)
    {
        if (m_windowNext < m_windowEnd) {
            byte = *m_windowNext++;
            return 0;
        }
        return getByte(byte);
    }

protected:
    ~QzInputStream() = default;
    // Bytes a stream lets nextByte take without asking it: from m_windowNext up to m_windowEnd.
    // The stream counts what was taken (the window's start it set and m_windowNext) in every
    // operation of its own, and closes the window before its bytes stop being the next ones.
    const uint8_t* m_windowNext { nullptr };
    const uint8_t* m_windowEnd { nullptr };
};

// A section the host can seek (a file): reading goes through a buffered window; a seek inside the
// window only moves the read position, any other refills the window from the host.
class QzSeekableInputStream : public QzInputStream {
public:
    // Told of the seeks others make through the stream.
    class SeekListener {
    public:
        // relative: offset from the read position before the seek; else the new file position.
        virtual void onInputSeek(int64_t offset, bool relative) = 0;

    protected:
        ~SeekListener() = default;
    };

    // origin 0 from the start, 1 from the read position, 2 from the end: 0 done, 0x40000 refused
    // (the read position stays).
    virtual uint32_t seek(int64_t offset, int origin) = 0;
    // The file position of the next byte read.
    virtual int64_t tell() = 0;
    // The next byte read in the window; available() gives how many follow it there.
    virtual const uint8_t* bufferPosition() = 0;
    // Moves the read position by n (at most what available() gave) without reading.
    virtual void skip(int32_t n) = 0;
    virtual void setSeekListener(SeekListener* listener) = 0;

protected:
    ~QzSeekableInputStream() = default;
};

struct HostRequest {
    int32_t code { 0 };
    alignas(8) uint8_t answer[520] {};

    int32_t word(int n) const; // answer word n, counted from 1
    void setWord(int n, int32_t value);
    float floatWord(int n) const;
    void setFloatWord(int n, float value);
    void* pointer() const;
    void setPointer(const void* p);
};

// 0 when the answer area was filled, 0x1000000 when the kernel has no answer.
using HostCallback = uint32_t (*)(void* user, HostRequest* request, intptr_t first, intptr_t second);
using DrainCallback = uint32_t (*)(void* user);

namespace fp {
QZ_FRONTEND_API float length(const FloatPoint& p);
QZ_FRONTEND_API float angle(const FloatPoint& p);
QZ_FRONTEND_API float dot(const FloatPoint& a, const FloatPoint& b);
QZ_FRONTEND_API FloatPoint transform(const FloatPoint& p, const AffinMatrix& m);
QZ_FRONTEND_API FloatPoint transformLinear(const FloatPoint& p, const float (&m)[4]);
QZ_FRONTEND_API FloatPoint negate(const FloatPoint& p);
QZ_FRONTEND_API void add(FloatPoint& p, const FloatPoint& v);
QZ_FRONTEND_API FloatPoint subtract(const FloatPoint& a, const FloatPoint& b);
QZ_FRONTEND_API void subtract(FloatPoint& p, const FloatPoint& v);
QZ_FRONTEND_API FloatPoint multiply(const FloatPoint& a, const FloatPoint& b);
QZ_FRONTEND_API FloatPoint divide(const FloatPoint& a, const FloatPoint& b);
QZ_FRONTEND_API FloatPoint scale(const FloatPoint& p, float s);
QZ_FRONTEND_API FloatPoint divideBy(const FloatPoint& p, float s);
QZ_FRONTEND_API bool equals(const FloatPoint& a, const FloatPoint& b);
} // namespace fp

class QZ_FRONTEND_API QuorbAutomate : public OutputMessage {
public:
    // Block-list form.
    QuorbAutomate(QzInputStream* blocks, PtrOf<IMemoryManager> memoryManager, HostCallback host,
        QzMessageRecord* record, void* user, DrainCallback drain);
    // File form: a section the kernel has only as a random-access file; no block list.
    QuorbAutomate(QzSeekableInputStream& file, PtrOf<IMemoryManager> memoryManager, HostCallback host,
        QzMessageRecord* record, void* user, DrainCallback drain);
    virtual ~QuorbAutomate();
    QuorbAutomate(const QuorbAutomate&) = delete;
    QuorbAutomate& operator=(const QuorbAutomate&) = delete;

    virtual uint32_t checkIntegrity() { return 0; }
    virtual uint32_t setDisplayList(IDisplayList*) { return 0; }
    virtual uint32_t setHostCallback(HostCallback callback);
    virtual uint32_t setNextImageOffset(int32_t) { return 0; }
    virtual QzInputStream* inputStream() { return m_blocks ? m_blocks : m_file; }
    virtual QzInputStream* fileInputStream() { return m_file; }
    virtual uint32_t step() = 0;
    virtual uint32_t run();
    virtual uint32_t runSteps(uint32_t n);
    virtual uint32_t notify(int32_t event, intptr_t first, intptr_t second) = 0;
    virtual int32_t hasRasterContent() { return 1; }
    virtual uint32_t languagePartitionSize(int32_t& size)
    {
        (void)size;
        return 1024;
    }
    virtual void setLanguagePartition(int32_t) { }

    // Host requests: the status is returned as is; the caller's variable changes only on 0.
    uint32_t getColourMode(int32_t& out);
    uint32_t getWorkDirectory(const char*& out);
    uint32_t getPixelSize(float& x, float& y);
    uint32_t getStep(float& out);
    uint32_t getDefaultLimits(float (&out)[4]);
    uint32_t getScaling(float& x, float& y);
    uint32_t getAsciiFlag(int16_t& out);
    uint32_t getReservedFlag(uint16_t& out);
    uint32_t getOrigin(int32_t& out);
    uint32_t getPenTable(const void*& out);
    uint32_t getPatternSet(const void*& out);
    uint32_t getHalftoneDescription(const void*& out);
    uint32_t getPixelTranslationTable(const void*& out);
    uint32_t getResolutionX(uint16_t& out);
    uint32_t getResolutionY(uint16_t& out);
    uint32_t getNativeResolutionX(uint16_t& out);
    uint32_t getNativeResolutionY(uint16_t& out);
    uint32_t getNativeResolution(int32_t& out);
    uint32_t getMaxImageLineBytes(int32_t& out);
    uint32_t getPenPriority(int32_t& out);
    uint32_t getPsType(uint8_t& out);
    uint32_t getFusion(int32_t& out);
    uint32_t getLineAttributesSupported(int32_t& out);
    uint32_t getMerge(int32_t& out);
    uint32_t getEmulationLevel(int32_t& out);
    uint32_t growBuffer(GrowableBuffer& descriptor);
    uint32_t releaseBuffer(void* buffer);
    uint32_t exchangePointer(void*& pointer);
    uint32_t getRasterDitheringAtInterpretation(int32_t& out);
    uint32_t getVectorLanguageFlag(int32_t& out);
    uint32_t getValue53(int32_t& out);
    uint32_t getValue55(int32_t& out);
    uint32_t getColourPlotRendering(int32_t& out);
    // Request 7: a count (word 1) and that many 16-bit values (from byte 8) appended to `out`.
    uint32_t getValueList(std::vector<uint16_t>& out);
    uint32_t getPair(int32_t& a, int32_t& b, intptr_t first, intptr_t second); // 9: words 1-2
    uint32_t getDefaultLimitsAt(float (&out)[4], intptr_t first, intptr_t second); // 14: as 8
    uint32_t getMergeMode(uint8_t& out); // 16: low byte of word 1
    uint32_t getPair18(int32_t (&record)[2], intptr_t first, intptr_t second); // 18: words 2-3
    uint32_t getAsciiLayout(int32_t (&out)[9]); // 28: words 1-9
    uint32_t getValue38(int32_t& out, intptr_t first, intptr_t second);
    uint32_t getPhotometricInterpretation(int32_t& out, intptr_t first = 0, intptr_t second = 0); // 44
    uint32_t getSupportOrientation(int32_t& out, intptr_t first = 0, intptr_t second = 0); // 45
    uint32_t getValue47(int32_t& out);
    uint32_t getSharedPalette(int32_t& out); // 48
    uint32_t getKanjiFontStandard(int32_t& out); // 49
    uint32_t getFont3IsJapanese(int32_t& out); // 50
    uint32_t getPatternRotationSupported(int32_t& out, intptr_t first = 0, intptr_t second = 0); // 51
    // 54: the 88 bytes of the text page layout, copied whatever the status.
    static constexpr size_t kTextLayoutBytes = 88;
    uint32_t getTextLayout(uint8_t (&out)[kTextLayoutBytes]);
    uint32_t getReversePageOrder(int32_t& out); // 172
    uint32_t getDwfRenderFlag(int32_t& out); // 174

    // Memory: one drain and one retry when the memory manager refuses.
    void* allocate(int32_t size);
    // What the memory manager can still give, in bytes (0 without one).
    int32_t availableMemory();
    // The same, with the drain's answer (0 when it was not called); a drain that answers abort
    // (0x80000) gets no retry.
    void* allocate(int32_t size, uint32_t& drained);
    void deallocate(void*& block);
    uint32_t invokeCallback();
    // A polygon buffer of this automate grows and is given back through requests 39 and 40.
    PolygonStorage polygonStorage();

protected:
    // For the languages that read a random-access section too: the block-list form when the
    // kernel has a block list, else the file form.
    QuorbAutomate(QzInputStream* blocks, QzSeekableInputStream* file, PtrOf<IMemoryManager> memoryManager,
        HostCallback host, QzMessageRecord* record, void* user, DrainCallback drain);

    // Sends the request with a cleared answer area.
    uint32_t request(int32_t code, intptr_t first = 0, intptr_t second = 0);
    uint32_t wordRequest(int32_t code, int32_t& out, intptr_t first = 0, intptr_t second = 0);
    uint32_t halfRequest(int32_t code, uint16_t& out);

    HostRequest m_request;

private:
    QzInputStream* m_blocks { nullptr };
    QzInputStream* m_file { nullptr };
    PtrOf<IMemoryManager> m_memory;
    HostCallback m_host { nullptr };
    void* m_user { nullptr };
    DrainCallback m_drain { nullptr };

protected:
    void* m_decoder { nullptr };
};
