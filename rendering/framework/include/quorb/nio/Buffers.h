#pragma once
// Cursor buffers over caller-supplied storage: capacity, position, limit and mark, with
// relative and absolute byte access. A buffer never allocates or frees its storage; an
// optional deleter is told about it when the buffer goes.
#include <cstdint>

#include "quorb/Comparison.h"
#include "quorb/RurorExport.h"

namespace quorb::deletion {

class QUORB_API IDeletor : public extends<IObject> {
public:
    virtual void Delete(void* storage) = 0;
};

} // namespace quorb::deletion

namespace quorb::nio {

class QUORB_API IConstLiteBuffer : public extends<IObject> {
public:
    virtual bool HasArray() const = 0;
    // (storage, capacity).
    virtual qel_array_type<const void> GetConstArray() const = 0;
    virtual std::uint64_t Capacity() const = 0;
};

class QUORB_API IConstBuffer : public extends<IConstLiteBuffer> {
public:
    virtual IConstBuffer& Limit(std::uint64_t newLimit) = 0;
    virtual std::uint64_t Limit() const = 0;
    virtual IConstBuffer& Position(std::uint64_t newPosition) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual IConstBuffer& Clear() = 0;
    virtual IConstBuffer& Mark() = 0;
    virtual IConstBuffer& Reset() = 0;
    virtual IConstBuffer& Flip() = 0;
    virtual IConstBuffer& Rewind() = 0;
    virtual std::uint64_t Remaining() const = 0;
};

class QUORB_API ILiteBuffer : public extends<IConstLiteBuffer> {
public:
    virtual qel_array_type<void> GetArray() const = 0;
};

class QUORB_API IBuffer : public extends<IConstBuffer, ILiteBuffer> { };

class QUORB_API IByteConstBuffer : public extends<IConstBuffer> {
public:
    virtual IByteConstBuffer& Self() = 0;
    // Copies `length` bytes from the position and advances it.
    virtual IByteConstBuffer& Get(void* destination, std::uint64_t length) = 0;
    // The byte at `index` (below the limit); the position does not move.
    virtual std::uint8_t Get(std::uint64_t index) const = 0;
};

class QUORB_API IByteBuffer : public extends<IByteConstBuffer, IBuffer> {
public:
    using IByteConstBuffer::Get;
    virtual IByteBuffer& Put(IByteConstBuffer& source, std::uint64_t count) = 0;
    IByteBuffer& Self() override = 0;
    virtual IByteBuffer& Put(const void* source, std::uint64_t length) = 0;
    virtual IByteBuffer& Put(std::uint64_t index, std::uint8_t value) = 0;
};

class QUORB_API Buffer : public virtual IBuffer {
public:
    static constexpr std::uint64_t kNoMark = ~std::uint64_t { 0 };

    Buffer() = default;
    Buffer(void* data, std::uint64_t capacity, deletion::IDeletor* deleter = nullptr);
    // Copies share the storage and the deleter.
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    ~Buffer() override;

    bool HasArray() const override { return true; }
    qel_array_type<const void> GetConstArray() const override { return { m_data, m_capacity }; }
    qel_array_type<void> GetArray() const override { return { m_data, m_capacity }; }
    std::uint64_t Capacity() const override { return m_capacity; }
    IConstBuffer& Limit(std::uint64_t newLimit) override;
    std::uint64_t Limit() const override { return m_limit; }
    IConstBuffer& Position(std::uint64_t newPosition) override;
    std::uint64_t Position() const override { return m_position; }
    IConstBuffer& Clear() override;
    IConstBuffer& Mark() override;
    IConstBuffer& Reset() override;
    IConstBuffer& Flip() override;
    IConstBuffer& Rewind() override;
    std::uint64_t Remaining() const override { return m_limit - m_position; }

protected:
    std::uint8_t* Data() const { return m_data; }
    void Advance(std::uint64_t count) { m_position += count; }

private:
    void TakeDeleter(deletion::IDeletor* deleter);

    deletion::IDeletor* m_deleter { nullptr };
    std::uint8_t* m_data { nullptr };
    std::uint64_t m_capacity { 0 };
    std::uint64_t m_position { 0 };
    std::uint64_t m_limit { 0 };
    std::uint64_t m_mark { kNoMark };
};

class QUORB_API ByteBuffer : public virtual IByteBuffer, public virtual Buffer {
public:
    ByteBuffer() = default;
    ByteBuffer(void* data, std::uint64_t capacity, deletion::IDeletor* deleter = nullptr);

    ByteBuffer& Self() override { return *this; }
    IByteConstBuffer& Get(void* destination, std::uint64_t length) override;
    std::uint8_t Get(std::uint64_t index) const override;
    IByteBuffer& Put(IByteConstBuffer& source, std::uint64_t count) override;
    IByteBuffer& Put(const void* source, std::uint64_t length) override;
    IByteBuffer& Put(std::uint64_t index, std::uint8_t value) override;
};

} // namespace quorb::nio
