// The test program links the data model's logging client. It names the document processor's
// module id, so that a copy of the program run as "qelkpx2dp" beside the logging library logs
// for real (SettingLog tests); run as itself, logging stays off.
#include "foundation/LogClient.h"

QEL_LOG_CLIENT_MODULE_ID(10)
