#include "foundation/LogClient.h"

// The fuzz programs stand for the data-model library.
QEL_LOG_CLIENT_MODULE_ID(16)
