// ChasingArrows and ProgressWheel: one behaviour table for both classes.
#include "plugin/classes.h"

BehaviourTable busyIndicatorBehaviour = {};
