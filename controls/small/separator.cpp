// Separator: an etched line pair.
#include "plugin/classes.h"

BehaviourTable separatorBehaviour = {};
