#pragma once
// A file of a lower library that includes a header of an upper one.
#include "presenter/MorvuiPresenter.h"
#include "view/MorvuiDialog.h"
