#pragma once
// The kernel's memory budgets: a kernel partition (may overdraw) and a shared partition that
// holds the display-list partition and, per section, the language partition carved from it.
#include "framework/CBA_BaseComponent.h"
#include "framework/IBuffer.h"
#include "framework/IMemoryManager.h"

#include <cstdint>
#include <memory>

namespace qz {
enum PartitionKind : int { kKernel = 0, kDisplayList = 1, kLanguage = 2 };
}

class QzPdlPartition {
public:
    QzPdlPartition(int64_t budget, bool mayOverdraw) : m_available(budget), m_lowest(budget), m_budget(budget), m_mayOverdraw(mayOverdraw) { }
    void* allocate(int32_t size);
    void free(void* block);
    int32_t available() const;
    int64_t rawAvailable() const { return m_available; }
    void adjust(int64_t delta);
    int64_t budget() const { return m_budget; }

private:
    int64_t m_available;
    int64_t m_lowest;
    int64_t m_budget;
    bool m_mayOverdraw;
};

// The display-list partition (may not overdraw) and the language partition carved out of it for
// one section (may overdraw; null between sections).
class QzPdlSharedPartition {
public:
    explicit QzPdlSharedPartition(int64_t displayListBudget);
    QzPdlSharedPartition(const QzPdlSharedPartition&) = delete;
    QzPdlSharedPartition& operator=(const QzPdlSharedPartition&) = delete;
    // False when the display-list partition could not be made.
    bool valid() const { return m_displayList != nullptr; }
    QzPdlPartition* displayList() const { return m_displayList.get(); }
    QzPdlPartition* language() const { return m_language.get(); }
    // Gives the language partition's budget back, then carves `size` out of the display-list
    // partition (nothing below 1); false (with the message) when it does not hold more than that.
    bool initializeLanguagePartition(int32_t size);

private:
    std::unique_ptr<QzPdlPartition> m_displayList;
    std::unique_ptr<QzPdlPartition> m_language;
};

class QzPdlMemoryManager {
public:
    // Null (with the messages) when the partitions cannot be made.
    static QzPdlMemoryManager* create(int64_t heapSize, int64_t kernelBudget, bool fileBackedDisplayList);

    void* allocate(int kind, int32_t size);
    void* allocate(int32_t size) { return allocate(m_defaultKind, size); }
    void free(int kind, void* block);
    void free(void* block) { free(m_defaultKind, block); }
    int32_t available(int kind) const;
    bool initializeLanguagePartition(int32_t size);
    int defaultKind() const { return m_defaultKind; }

private:
    // The tests of refused kernel blocks hold the kernel partition to its budget.
    friend struct QzPdlMemoryManagerTestAccess;
    QzPdlMemoryManager() = default;
    QzPdlPartition* partition(int kind) const;

    std::unique_ptr<QzPdlPartition> m_kernel;
    std::unique_ptr<QzPdlSharedPartition> m_shared;
    int m_defaultKind { qz::kDisplayList };
};

// The memory manager as a component over the process-wide core. Its factory part (not among
// the registered interfaces) has no core to build on and makes nothing.
class QuorbMemoryManager : public CBA_BaseComponent, public IMemoryManager, public IFactory {
public:
    // 1 found; 0 (with a message) when nothing was created.
    static int CreateInstance(const CBA_UUID& classId, PtrOf<IMemoryManager>& out, QzPdlMemoryManager* core);
    // 0, with a message.
    int CreateInstance(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override;

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    void* allocate(int kind, int32_t size) override;
    void* allocate(int32_t size) override;
    void deallocate(int kind, void* block) override;
    void deallocate(void* block) override;
    int32_t getAvailableSize(int kind) override;
    int32_t getAvailableSize() override;

private:
    explicit QuorbMemoryManager(QzPdlMemoryManager* core);
    ~QuorbMemoryManager() override = default;

    QzPdlMemoryManager* m_core;
    int m_defaultKind;
};
