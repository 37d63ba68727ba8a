#pragma once
#include "shared/Common.h"
