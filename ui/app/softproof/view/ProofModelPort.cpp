#include "softproof/view/ProofModelPort.h"

#include <algorithm>

namespace {

// The position of the page in the order of arrival, or the end.
std::size_t IndexOf(const std::vector<std::uint32_t>& numbers, std::uint32_t page)
{
    return static_cast<std::size_t>(std::find(numbers.begin(), numbers.end(), page) - numbers.begin());
}

} // namespace

std::uint32_t FirstPage(ProofPagesPort& pages)
{
    const std::vector<std::uint32_t> numbers = pages.GetPageNumbers();
    return numbers.empty() ? 0 : numbers.front();
}

std::uint32_t LastPage(ProofPagesPort& pages)
{
    const std::vector<std::uint32_t> numbers = pages.GetPageNumbers();
    return numbers.empty() ? 0 : numbers.back();
}

std::uint32_t PreviousPage(ProofPagesPort& pages, std::uint32_t page)
{
    const std::vector<std::uint32_t> numbers = pages.GetPageNumbers();
    const std::size_t index = IndexOf(numbers, page);
    if (index >= numbers.size())
        return numbers.empty() ? 0 : numbers.front();
    return numbers[index == 0 ? 0 : index - 1];
}

std::uint32_t NextPage(ProofPagesPort& pages, std::uint32_t page)
{
    const std::vector<std::uint32_t> numbers = pages.GetPageNumbers();
    const std::size_t index = IndexOf(numbers, page);
    if (index >= numbers.size())
        return numbers.empty() ? 0 : numbers.back();
    return numbers[std::min(index + 1, numbers.size() - 1)];
}
