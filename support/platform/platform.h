// What the plugin asks of the Windows it runs on.
#pragma once

// Whether Windows is of the NT family (wide-character text), read once.
bool onWindowsNT();
