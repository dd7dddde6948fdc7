// The stand-in host's life: loading a fresh copy of the plugin, starting it,
// the instance-data offsets it hands out at registration, and the log.
#include "host/internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace standin {

namespace {

Host* currentHost = nullptr;

// Instance-data offsets: the first class gets the first, each further class
// the next step; all above 0x10000, so a wrong record or an offset leaking
// into a result shows at once.
constexpr uint32_t firstInstanceOffset = 0x10124;
constexpr uint32_t instanceOffsetStep = 0x1244;

// A build that traps on undefined behaviour stops at an illegal instruction
// in the plugin. The first look at the exception names the module and the
// offset in it, which tests/trap/run_trapped.sh turns into the function and
// line; the program then ends as on any crash.
LONG WINAPI reportTrap(EXCEPTION_POINTERS* e) {
  if (e->ExceptionRecord->ExceptionCode != EXCEPTION_ILLEGAL_INSTRUCTION) return EXCEPTION_CONTINUE_SEARCH;
  HMODULE module = nullptr;
  char file[MAX_PATH] = "?";
  const auto at = reinterpret_cast<const char*>(e->ExceptionRecord->ExceptionAddress);
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, at,
                         &module))
    GetModuleFileNameA(module, file, MAX_PATH);
  const char* name = file;
  for (const char* c = file; *c; ++c)
    if (*c == '\\' || *c == '/') name = c + 1;
  fprintf(stderr, "stand-in host: trap (illegal instruction) at %s+0x%lx\n", name,
          (unsigned long)(at - reinterpret_cast<const char*>(module)));
  fflush(stderr);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

namespace detail {

Host& H() { return *currentHost; }

}  // namespace detail

using namespace detail;

Host* Host::current() { return currentHost; }

Host::Host(Library library) : library_(library) {
  // Hosts nest: a test may make a second one for a while.
  previous_ = currentHost;
  currentHost = this;
  registerClasses();
  thunks_.reserve(thunkCount);
}

Host::~Host() {
  if (!shutDown_) shutdown();
  for (auto& c : controls_) {
    if (c->hwnd) DestroyWindow(c->hwnd);
    if (!c->blockReleased) VirtualFree(c->block, 0, MEM_RELEASE);
  }
  for (auto& w : windows_) {
    SelectObject(w->canvasDC, w->oldCanvas);
    DeleteDC(w->canvasDC);
    DeleteObject(w->canvas);
    if (w->hwnd) DestroyWindow(w->hwnd);
  }
  for (auto& o : objects_) {
    if (auto* p = as<PictureObject>(o.get())) DeleteObject(p->bitmap);
    if (auto* g = as<GraphicsObject>(o.get())) endGraphics(g);
  }
  if (currentHost == this) currentHost = previous_;
}

void Host::loadPlugin() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  dir = dir.substr(0, dir.find_last_of("\\/"));
  std::string file = library_ == Library::Probe ? "bevelkit-probe.dll" : "bevelkit.dll";
  std::vector<std::string> candidates;
  // BEVELKIT_PLUGIN_FOLDER loads another build of the plugin: the trap build,
  // or one with a planted fault (scripts/mutate).
  if (const char* folder = getenv("BEVELKIT_PLUGIN_FOLDER")) {
    candidates.push_back(std::string(folder) + "\\" + file);
  } else {
    candidates.push_back(dir + "\\" + file);
    candidates.push_back(dir + "\\..\\" + file);
  }
  static const bool trapsReported = AddVectoredExceptionHandler(1, reportTrap) != nullptr;
  (void)trapsReported;
  for (const std::string& p : candidates)
    if ((module_ = LoadLibraryA(p.c_str()))) return;
  fprintf(stderr, "stand-in host: %s not found next to %s\n", file.c_str(), exe);
  abort();
}

void Host::unloadPlugin() {
  interposer_.uninstall();
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

// The interposer patches the plugin before any of its code runs: a function
// may keep an import in a register.
void Host::ensureLoaded() {
  if (module_) return;
  loadPlugin();
  interposer_.install(module_);
}

void* Host::probe(const char* name) {
  ensureLoaded();
  auto lookup =
      reinterpret_cast<void* (*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(module_, "BevelkitProbe")));
  void* fn = lookup ? lookup(name) : nullptr;
  if (!fn) {
    fprintf(stderr, "stand-in host: the plugin has no probe \"%s\"\n", name);
    abort();
  }
  return fn;
}

void Host::start() {
  ensureLoaded();
  auto main = reinterpret_cast<void(__cdecl*)(void* (*)(const char*))>(
      reinterpret_cast<void*>(GetProcAddress(module_, "QIXOPluginMain")));
  if (!main) {
    violations_.push_back("QIXOPluginMain is not exported");
    return;
  }
  main(&hostResolver);
}

ControlDefinition* Host::record(const std::string& className) const {
  for (ControlDefinition* r : registered)
    if (className == r->className) return r;
  return nullptr;
}

// The classes of a pair share one behaviour table and find their instance data
// through the first class's record, so every record with the behaviour table of
// one registered before it gets that record's offset.
std::string Host::offsetOwner(const ControlDefinition& record) const {
  if (record.behaviour)
    for (const ControlDefinition* r : registered)
      if (r->behaviour == record.behaviour && r->className) return r->className;
  return record.className ? record.className : "";
}

uint32_t Host::offsetFor(const ControlDefinition& record) {
  const std::string owner = offsetOwner(record);
  auto it = classOffsets_.find(owner);
  if (it == classOffsets_.end())
    it =
        classOffsets_.emplace(owner, firstInstanceOffset + instanceOffsetStep * (uint32_t)classOffsets_.size()).first;
  return it->second;
}

uint32_t Host::instanceOffsetOf(const ControlDefinition* record) const {
  if (!record || !record->className) return 0;
  auto it = classOffsets_.find(offsetOwner(*record));
  return it == classOffsets_.end() ? 0 : it->second;
}

std::vector<LogEntry> Host::events(const Control* c) const {
  std::vector<LogEntry> out;
  for (const LogEntry& e : log)
    if (e.kind == LogEntry::Event && (!c || e.control == c)) out.push_back(e);
  return out;
}

std::vector<std::string> Host::eventNames(const Control* c) const {
  std::vector<std::string> out;
  for (const LogEntry& e : events(c)) out.push_back(e.name);
  return out;
}

std::vector<std::string> Host::raisedExceptions() const {
  std::vector<std::string> out;
  for (const LogEntry& e : log)
    if (e.kind == LogEntry::Exception) out.push_back(e.name);
  return out;
}

const char* kindName(LogEntry::Kind kind) {
  switch (kind) {
    case LogEntry::Event:
      return "event";
    case LogEntry::Invalidate:
      return "invalidate";
    case LogEntry::Exception:
      return "exception";
    case LogEntry::Perform:
      return "perform";
    case LogEntry::Accelerator:
      return "accelerator";
    case LogEntry::Picture:
      return "picture";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, LogEntry::Kind kind) { return out << kindName(kind); }

std::string format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string colorName(COLORREF c) { return format("RGB(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace standin
