/*
 * Keeps the process's single table of window openers, built on first use.
 */
#include "windows/WindowOpeners.h"

WindowOpeners& WindowOpeners::Instance()
{
    static WindowOpeners openers;
    return openers;
}
