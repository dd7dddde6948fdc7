// Colours by role, for their tests.
#include "support/gdi/colours.h"
#include "tests/probe/probe.h"

PROBE("stepsFrom", &stepsFrom);
