// The library's one export: keeps the host resolver, announces the interface
// version and, when the host's version and mode allow it, registers the control
// classes in the order of the registration list.
#include "plugin/classes.h"
#include "plugin/host_services.h"

namespace {
constexpr double currentHostVersion = 2007.04;  // offered in the runtime as well
constexpr double oldestHostVersion = 5.9;       // offered in the development environment only

typedef void (*RegisterVersionFn)(int32_t);
}  // namespace

extern "C" __declspec(dllexport) void QIXOPluginMain(HostResolver resolver) {
  setHostResolver(resolver);

  // A host without the announcement entry point is taken to be one that does
  // not ask for it: the announcement is skipped and registration goes on.
  if (auto announce = reinterpret_cast<RegisterVersionFn>(resolveHostEntry("RegisterPluginVersion")))
    announce(pluginInterfaceVersion);

  // At-least tests: a version that is not a number passes neither.
  if (!(QIXOGetQXVersion() >= currentHostVersion)) {
    if (QIXOinRuntime()) return;
    if (!(QIXOGetQXVersion() >= oldestHostVersion)) return;
  }

  for (uint32_t i = 0; i < registrationCount; ++i) PluginRegisterControl(registrationList[i]);
}
