#pragma once
// Runs one step of an event whose failures are silent: a step that throws leaves its value as
// it was, and the event goes on with the next.
#include <exception>

namespace driverevents {

template <class Step>
void Guarded(Step step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace driverevents
