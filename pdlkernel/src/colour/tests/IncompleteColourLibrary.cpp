// A colour-management library that lacks CreateMultiProfileTransform: the binding must refuse it
// whole and call none of the six operations it does export (each ends the process).
#include <cstdlib>

#define QEL_FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

QEL_FIXTURE_EXPORT void* OpenColorProfileA() { std::abort(); }
QEL_FIXTURE_EXPORT int IsColorProfileValid() { std::abort(); }
QEL_FIXTURE_EXPORT int CloseColorProfile() { std::abort(); }
QEL_FIXTURE_EXPORT int TranslateBitmapBits() { std::abort(); }
QEL_FIXTURE_EXPORT void* CreateColorTransformA() { std::abort(); }
QEL_FIXTURE_EXPORT int DeleteColorTransform() { std::abort(); }
