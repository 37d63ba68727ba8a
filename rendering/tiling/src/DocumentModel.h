#pragma once
// The objects a raster page is made of, kept under numeric indexes that are never reused.
#include <cstdint>
#include <mutex>
#include <vector>

#include "quorb/IObject.h"

namespace quorb::documentmodel {

class DocumentModel : public extends<IObject> {
public:
    DocumentModel() = default;
    ~DocumentModel() override;
    DocumentModel(const DocumentModel&) = delete;
    DocumentModel& operator=(const DocumentModel&) = delete;

    // Takes over the object and the value (each may be null); the new entry's index.
    std::uint32_t Add(IObject* object, IObject* value);
    IObject* GetObject(std::uint32_t index);
    // The cell that holds the value, or null.
    IObject** GetValue(std::uint32_t index);
    // Discards the object and the value; false for an index without entry.
    bool Remove(std::uint32_t index);
    void* GetStream();

private:
    struct Entry {
        IObject* object;
        IObject** value;
    };
    bool RemoveLocked(std::uint32_t index);

    void* m_stream { nullptr };
    std::vector<Entry*> m_entries;
    std::mutex m_lock;
};

} // namespace quorb::documentmodel
