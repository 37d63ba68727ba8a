#pragma once
// The 78 standard paper formats, keyed by their format id (3 to 80). The table is
// built once and read-only afterwards; every lookup may run on any thread.
#include "units/FormatSize.h"
#include "units/StandardFormat.h"
#include "units/UnitStrategy.h"

#include <exception>
#include <string>
#include <vector>

class FormatServiceException : public std::exception {
public:
    const char* what() const noexcept override { return m_message.c_str(); }

protected:
    explicit FormatServiceException(const char* message)
        : m_message(message)
    {
    }

private:
    std::string m_message;
};

class InvalidFormatID : public FormatServiceException {
public:
    InvalidFormatID()
        : FormatServiceException("Invalid format ID")
    {
    }
};

class InvalidFormatName : public FormatServiceException {
public:
    InvalidFormatName()
        : FormatServiceException("Invalid format name")
    {
    }
};

class InvalidFormatSize : public FormatServiceException {
public:
    InvalidFormatSize()
        : FormatServiceException("Invalid format size")
    {
    }
};

// Maps a size to the one number a caller compares (a width, a length, an area ...).
class FormatSizeMeasure {
public:
    virtual double Measure(const FormatSize& size) const = 0;

protected:
    ~FormatSizeMeasure() = default;
};

namespace FormatService {

// The row of that id; InvalidFormatID when there is none.
const StandardFormat& GetFormat(int id);
// The row whose portrait text equals the text exactly; InvalidFormatName otherwise.
const StandardFormat& GetFormatByName(const wchar_t* text);
// The first row, by id, whose size in the strategy's unit lies within the tolerance
// (bounds included; width against width, length against length).
const StandardFormat& GetFormatBySize(FormatSize size, const UnitStrategy& strategy, FormatSize tolerance);
// The first row, by id, whose measure of its size equals the value exactly.
const StandardFormat& GetFormatByMeasure(double value, const UnitStrategy& strategy, const FormatSizeMeasure& measure);
// Every row, by id, whose measure equals that of the given format (the format included).
std::vector<const StandardFormat*> GetFormatsWithSameMeasure(
    const StandardFormat& format, const UnitStrategy& strategy, const FormatSizeMeasure& measure);

// Whether a roll of that width serves the format: its width in whole millimetres
// equals the roll's, or is one less. InvalidFormatID for an unknown id.
bool MatchesWidth(int id, int widthInMicrons);
// The same for a roll that reports the cut lengths it supports.
bool MatchesRoll(int id, int widthInMicrons, const std::vector<int>& lengthsInMicrons);
// The first format, by id, that a roll of that width serves.
bool FindFormatForWidth(int widthInMicrons, int& id);

} // namespace FormatService
