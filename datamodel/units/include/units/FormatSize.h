#pragma once
// A pair of lengths (width, length) without a unit of its own: the producer decides
// whether it holds microns, hundredths of an inch, points or tenths of a millimetre.

struct FormatSize {
    double width { 0.0 };
    double length { 0.0 };

    FormatSize() = default;
    FormatSize(double w, double l)
        : width(w)
        , length(l)
    {
    }
};

inline bool operator==(const FormatSize& a, const FormatSize& b)
{
    return a.width == b.width && a.length == b.length;
}

inline FormatSize operator-(const FormatSize& a, const FormatSize& b)
{
    return { a.width - b.width, a.length - b.length };
}

inline FormatSize operator+(const FormatSize& a, const FormatSize& b)
{
    return { a.width + b.width, a.length + b.length };
}

// Strict in both components: a pair smaller in one and equal in the other is neither.
inline bool operator<(const FormatSize& a, const FormatSize& b)
{
    return a.width < b.width && a.length < b.length;
}

inline bool operator>(const FormatSize& a, const FormatSize& b)
{
    return a.width > b.width && a.length > b.length;
}

inline bool operator<=(const FormatSize& a, const FormatSize& b) { return a < b || a == b; }

inline bool operator>=(const FormatSize& a, const FormatSize& b) { return a > b || a == b; }
