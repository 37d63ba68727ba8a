#pragma once
// What the engine throws inside itself. Each is caught by the operation that owns the
// step (a setter, the calculation flow, the media calculation); none leaves the engine.

namespace ab {

// A refused value or a missing answer deep inside a step.
struct Refusal {
};

// A failed step of a calculation, with its reason.
struct StepFailure {
    const char* reason;
};

} // namespace ab
