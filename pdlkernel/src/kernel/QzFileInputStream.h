#pragma once
// A seekable section read through the host: a 4096-byte window in the kernel partition, filled by
// the host's read operation. A seek inside the window only moves the read position, one just past
// it reads on where the host is; any other, and every seek from the end, goes to the host and
// empties the window. A read of no bytes ends the data.
#include "kernel/include/QzAutomateRegistry.h"

class IPil;
class QzPdlMemoryManager;

class QzFileInputStream final : public QzSeekableInputStream {
public:
    static constexpr int32_t kBuffer = 4096;

    explicit QzFileInputStream(QzPdlMemoryManager* core);
    ~QzFileInputStream();
    QzFileInputStream(const QzFileInputStream&) = delete;
    QzFileInputStream& operator=(const QzFileInputStream&) = delete;

    // False when the window could not be allocated.
    bool valid() const { return m_buffer != nullptr; }
    // Reads through the host from the section's start.
    void attach(IPil* pil);

    int getByte(uint8_t& byte) override;
    int32_t available(int32_t n) override;
    int pushBack(int32_t count) override;
    uint32_t seek(int64_t offset, int origin) override;
    int64_t tell() override { return m_windowStart + m_cursor; }
    const uint8_t* bufferPosition() override { return m_buffer + m_cursor; }
    void skip(int32_t n) override;
    void setSeekListener(SeekListener* listener) override { m_listener = listener; }

private:
    void refill();

    QzPdlMemoryManager* m_core;
    IPil* m_pil { nullptr };
    uint8_t* m_buffer { nullptr };
    int64_t m_windowStart { 0 }; // file position of the window's first byte
    int32_t m_length { 0 };      // bytes in the window
    int32_t m_cursor { 0 };      // read position in the window
    bool m_ended { false };
    SeekListener* m_listener { nullptr };
};
