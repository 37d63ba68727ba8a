#pragma once
// The vertices of a path before it is filled: points and pen flags in one growable block (52
// bytes of point storage per vertex, then one flag byte per vertex), sub-paths in a table of
// 1024, and a matrix through which vertices are read back.
#include "graphics/AffinMatrix.h"
#include "graphics/GrowableBuffer.h"

#include <cstddef>

// How the buffer grows and is given back: through the front-end's requests 39 and 40.
struct PolygonStorage {
    void* owner { nullptr };
    uint32_t (*grow)(void* owner, GrowableBuffer& descriptor) { nullptr };
    uint32_t (*release)(void* owner, void* block) { nullptr };
};

class PolygonBuffer;

// A view of one sub-path of a polygon buffer.
struct PolygonSubPath {
    const PolygonBuffer* buffer { nullptr };
    uint16_t first { 0 };
    uint16_t count { 0 };

    PolygonSubPath() = default;
    PolygonSubPath(const PolygonBuffer* b, uint16_t firstVertex) : buffer(b), first(firstVertex) { }
    PolygonSubPath& addVertex()
    {
        ++count;
        return *this;
    }
    FloatPoint firstVertex() const;
    uint8_t penFlag(uint16_t i) const;
    // Vertex first + i mapped through the buffer's matrix; an index at or past count gives the
    // first vertex (the closing edge).
    FloatPoint& vertex(FloatPoint& out, uint16_t i) const;
};

class PolygonBuffer {
public:
    static constexpr int kMaxSubPaths = 1024;
    static constexpr int kPointBytes = 52;
    static constexpr uint32_t kFull = 0x800;
    static constexpr uint32_t kTooManySubPaths = 0x200000;

    explicit PolygonBuffer(PolygonStorage storage) : m_storage(storage) { }
    virtual ~PolygonBuffer() { reset(); }
    PolygonBuffer(const PolygonBuffer&) = delete;
    PolygonBuffer& operator=(const PolygonBuffer&) = delete;

    void start();
    void reset();
    int grow();
    uint32_t newSubPath();
    uint32_t addVertex(const FloatPoint& p, bool curve);
    void close();

    uint32_t vertexCount() const { return m_length; }
    // 1 while the next vertex starts a new sub-path.
    int state() const { return m_pending ? 1 : 0; }
    void startSubPathOnNextVertex() { m_pending = true; }
    uint16_t subPathCount() const { return m_subPathCount; }
    const PolygonSubPath& subPath(int i) const { return m_subPaths[i]; }
    uint16_t capacity() const { return m_capacity; }
    bool canGrow() const { return m_canGrow; }
    void setMatrix(const AffinMatrix& m) { m_matrix = m; }
    const AffinMatrix& matrix() const { return m_matrix; }
    FloatPoint storedPoint(uint32_t index) const;
    uint8_t flag(uint32_t index) const;

    // Work arrays carved from the block: layout A (n x 8, n x 32, n x 8 after n x 8) or
    // B (n x 20, n x 6 after n x 24). Null pointers when n vertices do not fit.
    struct CarveA {
        uint8_t *first { nullptr }, *second { nullptr }, *third { nullptr };
    };
    struct CarveB {
        uint8_t *first { nullptr }, *second { nullptr };
    };
    CarveA carveA(uint32_t n) const;
    CarveB carveB(uint32_t n) const;

private:
    uint8_t* bytes() const { return static_cast<uint8_t*>(m_block); }
    void store(uint32_t index, const FloatPoint& p, uint8_t flag);

    PolygonStorage m_storage;
    void* m_block { nullptr };
    int32_t m_size { 0 };
    uint16_t m_capacity { 0 };
    bool m_canGrow { true };
    bool m_pending { true };
    PolygonSubPath m_subPaths[kMaxSubPaths];
    uint16_t m_subPathCount { 0 };
    uint32_t m_length { 0 }; // vertices stored
    AffinMatrix m_matrix;
};
