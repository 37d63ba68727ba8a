#pragma once
// Creates the observers of a settings root, registers each with its source setting and hands
// them to the root's dependency handler.
//
// The handler owns every observer it is given; those that UpdateAll must not reach are kept by
// one extra entry of its list (state 0, an update that does nothing), so they go with the
// handler too. An observer leaves its source setting when it is destroyed: the handler must go
// before the families whose settings the observers watch and change (vexa::DriverSettings
// deletes it first).
namespace vexa {

class DependencyHandler;
class DriverSettings;
class PrinterConfig;

// The media and finishing-preset observers, then wireImageQualityObservers. Each group of
// observers of one source stops at a missing family or setting (vexa::CollectionException); what
// was built stays. A setting of an unexpected class throws std::bad_cast (nothing stays).
void wireSettingObservers(DependencyHandler& handler, DriverSettings& families, PrinterConfig& config);

// The image-quality observers, only when the resolution's special value is -1. A missing family
// or setting, or a setting of an unexpected class, ends the wiring quietly.
void wireImageQualityObservers(DependencyHandler& handler, DriverSettings& families, PrinterConfig& config);

} // namespace vexa
