// Visual-styles access, for its tests.
#include "support/theme/theme.h"
#include "tests/probe/probe.h"

// These are registered by address without a wrapper, so a test must cast the pointer it gets to
// the function's exact signature and calling convention.
PROBE("loadThemeLibrary", &loadThemeLibrary);
PROBE("releaseThemeLibrary", &releaseThemeLibrary);
PROBE("OpenThemeData", &OpenThemeData);
PROBE("CloseThemeData", &CloseThemeData);
PROBE("IsThemeActive", &IsThemeActive);
PROBE("DrawThemeBackground", &DrawThemeBackground);
PROBE("DrawThemeParentBackground", &DrawThemeParentBackground);
PROBE("attachClassTheme", &attachClassTheme);
PROBE("detachClassTheme", &detachClassTheme);
