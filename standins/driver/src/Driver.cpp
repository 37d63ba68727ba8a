// The printer driver's module, in name only: the print system records it as a printer's driver
// file, and nothing of this system loads it.
extern "C" __attribute__((visibility("default"))) int QelDriverStandIn() { return 1; }
