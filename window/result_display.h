// The result formatter's former place, kept while the fidelity tests still include it here.
#pragma once

#include "display/result_display.h"
