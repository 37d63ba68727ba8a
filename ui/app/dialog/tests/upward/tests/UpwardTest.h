#pragma once
// A test of a lower library that may include a header of an upper one.
#include "windows/Presenter.h"
