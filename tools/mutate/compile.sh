#!/bin/sh
# The compiler of the mutants' builds: the build's own command, with warnings
# no longer errors. A planted fault may leave a parameter or a variable
# unused, which the product's -Werror would refuse; the fault still compiles.
exec "$@" -Wno-error
