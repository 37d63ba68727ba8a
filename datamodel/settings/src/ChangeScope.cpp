#include "settings/ChangeScope.h"

#include <vector>

namespace vexa {

namespace {

struct Journal {
    std::vector<std::function<void()>> undos;
    int depth { 0 };
};

thread_local Journal t_journal;

} // namespace

ChangeScope::ChangeScope() noexcept : m_mark(t_journal.undos.size())
{
    ++t_journal.depth;
}

ChangeScope::~ChangeScope()
{
    Journal& journal = t_journal;
    if (!m_committed) {
        while (journal.undos.size() > m_mark) {
            std::function<void()> undo = std::move(journal.undos.back());
            journal.undos.pop_back();
            try {
                undo();
            } catch (...) {
                // An undo only assigns stored values back; nothing sensible is left to do.
            }
        }
    }
    if (--journal.depth == 0)
        journal.undos.clear();
}

void ChangeScope::record(std::function<void()> undo)
{
    if (t_journal.depth > 0)
        t_journal.undos.push_back(std::move(undo));
}

bool ChangeScope::active() noexcept
{
    return t_journal.depth > 0;
}

} // namespace vexa
