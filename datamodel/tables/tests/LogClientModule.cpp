#include "foundation/LogClient.h"

// The test programs stand for the data-model library: the registry services they reach log.
QEL_LOG_CLIENT_MODULE_ID(16)
