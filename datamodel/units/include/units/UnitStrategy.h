#pragma once
// The unit in which a caller reads and compares the sizes of the standard formats.
// Strategies are small value objects made on the caller's stack.
#include "units/FormatSize.h"

class StandardFormat;

class UnitStrategy {
public:
    virtual FormatSize SizeOf(const StandardFormat& format) const = 0;

protected:
    UnitStrategy() = default;
    UnitStrategy(const UnitStrategy&) = default;
    UnitStrategy& operator=(const UnitStrategy&) = default;
    ~UnitStrategy() = default;
};

// Microns, as stored.
class MicronStrategy final : public UnitStrategy {
public:
    FormatSize SizeOf(const StandardFormat& format) const override;
};

// Hundredths of an inch, as stored.
class Inch_100_Strategy final : public UnitStrategy {
public:
    FormatSize SizeOf(const StandardFormat& format) const override;
};

// Points (1/72 inch), as stored.
class PointStrategy final : public UnitStrategy {
public:
    FormatSize SizeOf(const StandardFormat& format) const override;
};

// Tenths of a millimetre, the paper unit of a DEVMODE: microns divided by 100.
class DelvoStrategy final : public UnitStrategy {
public:
    FormatSize SizeOf(const StandardFormat& format) const override;
};
