#pragma once
// Hands a new image-processing component its memory limits: one line, 21,600 pixels a line,
// four inks, through the component's memory receiver.
#include "CBA_IBase.h"

class ImageProcessorPool {
public:
    // Consumes the caller's reference. 1190000 when the parameter objects cannot be made or no
    // processor is given, 0 when it has no memory receiver, else the receiver's own result.
    static int configureProcessor(PtrOf<CBA_IBase> processor);
};
