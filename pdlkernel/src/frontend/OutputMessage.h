#pragma once
// The record a front-end posts a message into (owned by the kernel's interpreter) and the
// functions that fill it. Each post answers the step bit 0x100 unless noted.
#include "framework/TokenBuffer.h"

#include <cstdint>
#include <cstring>

#define QZ_FRONTEND_API __attribute__((visibility("default")))

struct QzDocumentInfo {
    int32_t value[4];
    char text[4][11];
};
static_assert(sizeof(QzDocumentInfo) == 60);

struct QzMessageRecord {
    static constexpr int kItems = 5;
    static constexpr int kItemBytes = 520; // first value, then a value or a 16-bit length and text

    int32_t code { 0 };
    int32_t status { 0 };
    QzDocumentInfo documentInfo {};
    alignas(4) uint8_t items[kItems][kItemBytes] {};

    // The single-value payload: the start of the first item's second part.
    uint8_t* payload() { return &items[0][4]; }
    const uint8_t* payload() const { return &items[0][4]; }
    int32_t payloadWord(int i) const
    {
        int32_t v = 0;
        std::memcpy(&v, payload() + 4 * i, sizeof v);
        return v;
    }
    // Every item's first value 1 and second 0.
    void resetItems();

    // Beside the step bits: what the last skipped or replaced construct was ("CA", "SD typeface
    // 4148") and, when the front-end knows better than the error class, why. The kernel turns
    // them into a warning with the byte offset and clears them.
    // Without an error class the construct's bytes up to the read position say where it began;
    // bytes the front-end has taken from the input and not yet decoded are held.
    char noteSubject[32] {};
    char noteReason[64] {};
    int32_t noteBytes { 0 };
    int32_t noteHeld { 0 };
};

class QZ_FRONTEND_API OutputMessage {
public:
    static constexpr uint32_t kPosted = 0x100;

    explicit OutputMessage(QzMessageRecord* record);
    QzMessageRecord* messageRecord() const { return m_record; }

    uint32_t post(int32_t code);
    uint32_t postInt(int32_t value) { return postWords(113, &value, 1); }
    uint32_t postValue99(int32_t value) { return postWords(99, &value, 1); }
    uint32_t postValue100(int32_t value) { return postWords(100, &value, 1); }
    uint32_t postStatusByte(uint8_t value) { return postBytes(101, &value, 1); }
    uint32_t postPenSelect(int32_t value);
    uint32_t postDigitizeClear() { return post(105); }
    uint32_t postDigitizePoint() { return post(104); }
    uint32_t postDigitizedPoint(int32_t a, int32_t b, int32_t c);
    uint32_t postPlotInfo(const uint8_t (&info)[528]) { return postBytes(110, info, 528); }
    uint32_t postNotReady(int32_t value) { return postWords(111, &value, 1); }
    uint32_t postHardClipLimits(float a, float b, float c, float d) { return postFloats(114, a, b, c, d); }
    uint32_t postOrientation(int16_t rotation, int16_t second);
    uint32_t postP1P2(float a, float b, float c, float d) { return postFloats(116, a, b, c, d); }
    uint32_t postByte(uint8_t value) { return postBytes(152, &value, 1); }
    uint32_t postByte153(uint8_t value) { return postBytes(153, &value, 1); }
    uint32_t postStatus154(int32_t value);
    uint32_t postPageAdvance() { return post(155); }
    uint32_t postReplot(int32_t copies) { return postWords(156, &copies, 1); }
    uint32_t postIntTwice(int32_t value);
    uint32_t postPair(int32_t a, int32_t b);
    uint32_t postPair159(int32_t a, int32_t b);
    uint32_t post160() { return post(160); }
    uint32_t postPageFlag(int32_t value) { return postWords(176, &value, 1); }
    uint32_t postEndOfPage() { return post(140); }
    uint32_t postBandMemoryExhausted() { return post(141); }
    uint32_t postImageError142() { return post(142); }
    uint32_t postImageError143() { return post(143); }
    uint32_t postImageError144() { return post(144); }
    uint32_t postImageError145() { return post(145); }
    uint32_t postImageError147() { return post(147); }
    uint32_t postImageError169() { return post(169); }
    uint32_t postImageTooLarge() { return post(148); }
    uint32_t postDisplayListDenied();
    uint32_t setStatus(int32_t value);
    uint32_t setItemValueA(uint16_t item, int32_t value);
    uint32_t setItemValueB(uint16_t item, int32_t value);
    uint32_t setReplyText(uint16_t item, const TokenBuffer& text);
    uint32_t postText96(const TokenBuffer& text) { return postText(96, text); }
    uint32_t postText97(const TokenBuffer& text) { return postText(97, text); }
    // A text reply under any message code (the HP-GL output commands).
    uint32_t postReplyText(int32_t code, const TokenBuffer& text) { return postText(code, text); }
    uint32_t setDocumentInfo(const QzDocumentInfo& info);
    uint32_t setImageInfo(int32_t photometric, int32_t bitsA, int32_t bitsB, int32_t value, int32_t count3,
        int32_t count4, const char* name1, const char* name2);
    uint32_t setPlotInfo(int32_t count1, int32_t value, int32_t count3, int32_t count4, const char* name1,
        const char* name2);
    static void clearDocumentInfo(QzDocumentInfo& info);
    // Names what the step skips or replaces (the reason may be null: the error class says it).
    void noteConstruct(const char* subject, const char* reason = nullptr, int32_t bytes = 0, int32_t held = 0);

private:
    uint32_t postWords(int32_t code, const int32_t* words, int n);
    uint32_t postBytes(int32_t code, const void* bytes, size_t n);
    uint32_t postFloats(int32_t code, float a, float b, float c, float d);
    uint32_t postText(int32_t code, const TokenBuffer& text);
    void storeInfo(int32_t first, int32_t value, int32_t count3, int32_t count4, const char* name1, const char* name2);

    QzMessageRecord* m_record;
};
