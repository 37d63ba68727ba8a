/*
 * Fills one message record with a code, a status and a payload, or with document details and a
 * skip note. Posts with a payload go through post(), which sets the code and clears the status,
 * and then copy their data to the second part of item 0. The item setters write to that same area,
 * so a later payload overwrites what they put into item 0. The constructor accepts a null record,
 * but the methods that write to it don't check, so a record must be there before the first post.
 */
#include "frontend/OutputMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The text is cut at ten characters; the cleared eleventh byte ends it.
void copyText(char (&out)[11], const char* text)
{
    std::memset(out, 0, sizeof out);
    if (text)
        std::strncpy(out, text, 10);
}

int32_t towardZero(float f)
{
    if (std::isnan(f))
        return 0;
    // Clamped as double, because INT32_MAX has no exact float: 3e9 becomes 2147483647, and -2.7
    // becomes -2.
    return static_cast<int32_t>(std::clamp<double>(std::trunc(double(f)), INT32_MIN, INT32_MAX));
}

int32_t countPlusOne(int32_t count) { return count > 0 ? count + 1 : 0; }
} // namespace

void OutputMessage::noteConstruct(const char* subject, const char* reason, int32_t bytes, int32_t held)
{
    m_record->noteBytes = bytes;
    m_record->noteHeld = held;
    // snprintf cuts to 31 characters here and to 63 below and still terminates. A null text is
    // stored as empty, which also wipes an earlier note.
    std::snprintf(m_record->noteSubject, sizeof m_record->noteSubject, "%s", subject ? subject : "");
    std::snprintf(m_record->noteReason, sizeof m_record->noteReason, "%s", reason ? reason : "");
}

void QzMessageRecord::resetItems()
{
    for (auto& item : items) {
        const int32_t one = 1, zero = 0;
        // Just the first eight bytes of an item change; text stored further on stays until it is
        // overwritten.
        std::memcpy(item, &one, 4);
        std::memcpy(item + 4, &zero, 4);
    }
}

OutputMessage::OutputMessage(QzMessageRecord* record) : m_record(record)
{
    if (m_record)
        clearDocumentInfo(m_record->documentInfo);
}

void OutputMessage::clearDocumentInfo(QzDocumentInfo& info)
{
    for (int32_t& v : info.value)
        v = 1;
    std::memset(info.text, 0, sizeof info.text);
}

uint32_t OutputMessage::post(int32_t code)
{
    m_record->code = code;
    m_record->status = 0;
    return kPosted;
}

uint32_t OutputMessage::postWords(int32_t code, const int32_t* words, int n)
{
    post(code);
    std::memcpy(m_record->payload(), words, size_t(n) * 4);
    return kPosted;
}

uint32_t OutputMessage::postBytes(int32_t code, const void* bytes, size_t n)
{
    post(code);
    std::memcpy(m_record->payload(), bytes, n);
    return kPosted;
}

uint32_t OutputMessage::postFloats(int32_t code, float a, float b, float c, float d)
{
    const int32_t words[4] = { towardZero(a), towardZero(b), towardZero(c), towardZero(d) };
    return postWords(code, words, 4);
}

uint32_t OutputMessage::postPenSelect(int32_t value)
{
    // Doesn't use post(), as the value travels in the status; the payload keeps its previous
    // contents.
    m_record->code = 102;
    m_record->status = value;
    return kPosted;
}

uint32_t OutputMessage::postDigitizedPoint(int32_t a, int32_t b, int32_t c)
{
    const int32_t words[3] = { a, b, c };
    return postWords(106, words, 3);
}

uint32_t OutputMessage::postOrientation(int16_t rotation, int16_t second)
{
    const int16_t halves[2] = { rotation, second };
    return postBytes(115, halves, sizeof halves);
}

uint32_t OutputMessage::postStatus154(int32_t value)
{
    m_record->code = 154;
    m_record->status = value;
    return kPosted;
}

uint32_t OutputMessage::postIntTwice(int32_t value)
{
    postWords(157, &value, 1);
    // Must come after postWords, whose post() sets the status to 0.
    m_record->status = value;
    return kPosted;
}

uint32_t OutputMessage::postPair(int32_t a, int32_t b)
{
    const int32_t words[2] = { a, b };
    return postWords(158, words, 2);
}

uint32_t OutputMessage::postPair159(int32_t a, int32_t b)
{
    const int32_t words[2] = { a, b };
    return postWords(159, words, 2);
}

uint32_t OutputMessage::postDisplayListDenied()
{
    post(171);
    // The result is 0x2000 rather than kPosted, although the record now holds code 171.
    return 0x2000;
}

uint32_t OutputMessage::setStatus(int32_t value)
{
    m_record->status = value;
    return kPosted;
}

uint32_t OutputMessage::setItemValueA(uint16_t item, int32_t value)
{
    // An item number of 5 or more writes nothing, yet the answer is still kPosted.
    if (item < QzMessageRecord::kItems)
        std::memcpy(m_record->items[item], &value, 4);
    return kPosted;
}

uint32_t OutputMessage::setItemValueB(uint16_t item, int32_t value)
{
    if (item < QzMessageRecord::kItems)
        std::memcpy(m_record->items[item] + 4, &value, 4);
    return kPosted;
}

uint32_t OutputMessage::setReplyText(uint16_t item, const TokenBuffer& text)
{
    if (item >= QzMessageRecord::kItems)
        return kPosted;
    const uint16_t n = std::min<uint16_t>(text.length(), TokenBuffer::capacity);
    // Fits the 520-byte item at full length: 4 bytes of first value, 2 of length, 512 of text and
    // 1 terminator make 519. The terminator is added here because the token's text may have none.
    uint8_t* at = m_record->items[item] + 4;
    std::memcpy(at, &n, 2);
    std::memcpy(at + 2, text.text(), n);
    at[2 + n] = 0;
    return kPosted;
}

uint32_t OutputMessage::postText(int32_t code, const TokenBuffer& text)
{
    post(code);
    const uint16_t n = std::min<uint16_t>(text.length(), TokenBuffer::capacity);
    uint8_t* at = m_record->payload();
    std::memcpy(at, &n, 2);
    std::memcpy(at + 2, text.text(), n);
    at[2 + n] = 0;
    return kPosted;
}

// Answers 0, not kPosted, so storing these details adds no post bit to the result word.
uint32_t OutputMessage::setDocumentInfo(const QzDocumentInfo& info)
{
    m_record->documentInfo = info;
    return 0;
}

// Replaces all four values but just the first two texts; the third and fourth keep what they held.
void OutputMessage::storeInfo(int32_t first, int32_t value, int32_t count3, int32_t count4, const char* name1,
    const char* name2)
{
    QzDocumentInfo& d = m_record->documentInfo;
    d.value[0] = first;
    d.value[1] = value;
    d.value[2] = countPlusOne(count3);
    d.value[3] = countPlusOne(count4);
    copyText(d.text[0], name1);
    copyText(d.text[1], name2);
}

uint32_t OutputMessage::setImageInfo(int32_t photometric, int32_t bitsA, int32_t bitsB, int32_t value, int32_t count3,
    int32_t count4, const char* name1, const char* name2)
{
    // Unlike the first value in setPlotInfo, this one is stored as it is, without countPlusOne.
    int32_t kind = 0;
    if (photometric == 2)
        kind = (bitsA == 8 && bitsB == 8) ? 4 : 3;
    else if (photometric == 3)
        kind = 2;
    storeInfo(kind, value, count3, count4, name1, name2);
    return kPosted;
}

uint32_t OutputMessage::setPlotInfo(int32_t count1, int32_t value, int32_t count3, int32_t count4, const char* name1,
    const char* name2)
{
    storeInfo(countPlusOne(count1), value, count3, count4, name1, name2);
    return kPosted;
}
