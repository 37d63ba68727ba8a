#pragma once
// The driver's 16-bit DEVMODE paper numbers: bits 0-9 the index, 0x400 portrait,
// 0x800 landscape. Index 0 and 256 are user-defined, 1-255 the system's own papers,
// 257-260 invalid, 261-457 standard formats (DEVMODE format number + 258) and
// 458-1023 custom page sizes (custom index + 258).
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

namespace vexa {

class PaperSizeAlgorithmException : public std::exception {
public:
    const char* what() const noexcept override { return m_message; }

protected:
    explicit PaperSizeAlgorithmException(const char* message)
        : m_message(message)
    {
    }

private:
    const char* m_message;
};

class UserDefinedIndex : public PaperSizeAlgorithmException {
public:
    UserDefinedIndex()
        : PaperSizeAlgorithmException("The index is a user defined index.")
    {
    }
};

class DmPaperIndex : public PaperSizeAlgorithmException {
public:
    DmPaperIndex()
        : PaperSizeAlgorithmException("The index is a dm paper index.")
    {
    }
};

class CustomPaperIndex : public PaperSizeAlgorithmException {
public:
    CustomPaperIndex()
        : PaperSizeAlgorithmException("The index is a custom paper index.")
    {
    }
};

class InvalidIndex : public PaperSizeAlgorithmException {
public:
    InvalidIndex()
        : PaperSizeAlgorithmException("The index is invalid.")
    {
    }
};

} // namespace vexa

class PaperSizeAlgorithm {
public:
    static constexpr std::uint16_t kFirstCustomIndex = 201;
    static constexpr std::uint16_t kLastCustomIndex = 765;

    static const PaperSizeAlgorithm& Instance();

    // paperNumber AND 0x3FF; vexa::InvalidIndex when the number exceeds 3071.
    std::uint16_t GetIndex(std::int16_t paperNumber) const;
    // 0x400, 0x800 or 0; 0 for a number above 3071.
    std::uint16_t GetOrientationBits(std::int16_t paperNumber) const;
    std::uint16_t MakePaperNumber(std::uint16_t index, std::uint16_t orientationBits) const;
    // The DEVMODE format number of a standard-format paper number; any other kind throws
    // its exception (vexa::UserDefinedIndex, DmPaperIndex, InvalidIndex, CustomPaperIndex).
    std::uint16_t GetFormatIndex(std::int16_t paperNumber) const;
    std::uint16_t GetCustomIndex(std::uint16_t paperNumber) const;

    // The lowest custom index from 201 up that no page holds; 766 when all are taken.
    // Pages: a name-ordered map whose values point to custom page sizes.
    template <class Pages>
    std::uint16_t GetFirstFreeCustomIndex(const Pages& pages) const
    {
        std::vector<std::uint16_t> held;
        held.reserve(pages.size());
        for (const auto& entry : pages)
            held.push_back(entry.second->GetIndex());
        return FirstFreeCustomIndex(held);
    }
    std::uint16_t FirstFreeCustomIndex(std::span<const std::uint16_t> heldIndexes) const;

private:
    PaperSizeAlgorithm() = default;
};
