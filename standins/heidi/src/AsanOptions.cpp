// Programs that link the host library directly: it carries its own copy of the platform's
// process-wide variables, which bind to the program's (the same definition), as intended.
// AddressSanitizer is told to report only copies whose sizes differ.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_odr_violation=1";
}
