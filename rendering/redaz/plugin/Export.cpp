// The plug-in's one export. The three arguments are not read.
#include "redaz/RipCore.h"

extern "C" __attribute__((visibility("default"))) dadiz::IRipProvider* CreateRipProvider(
    const char*, void*, const quorb::config::IConfigurationView*)
{
    return rip::NewRipProvider();
}
