#pragma once
// Whether a standard paper format is narrow (at most 9 inches) or wide (at least 30
// inches).

namespace ab {

// InvalidFormatID, from the paper-format service, for an id it does not know.
double formatWidthInPoints(int formatId);
// Both false for an id that the paper-format service does not know.
bool isWideFormat(int formatId);
bool isNarrowFormat(int formatId);
bool isWideWidth(double points);
bool isNarrowWidth(double points);

} // namespace ab
