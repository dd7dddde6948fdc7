/*
 * Carries values between a form and the plugin, whose side sees only 32-bit words and handles. On
 * the way in, a value's own kind picks the conversion; on the way back the record's type text
 * does, because a raw word does not tell what it holds. Setting and reading must share one
 * NamedObjects, since a picture handle is turned back into a name by searching the pictures that
 * object has made. Method calls parse the declaration first, convert the arguments by its types,
 * and only then enter the plugin.
 */
#include "tools/playground/host_values.h"

#include "tools/pictures/pictures.h"

namespace designer {

HostPicture NamedObjects::picture(const std::string& name) {
  auto found = pictures_.find(name);
  if (found != pictures_.end()) return found->second;
  const pictures::BuiltIn* b = pictures::builtIn(name);
  // Leaving before the map is written means an unknown name adds no null entry for pictureName to
  // match.
  if (!b) return nullptr;
  HostPicture p = host_.picture(b->width, b->height, b->colorAt);
  pictures_[name] = p;
  return p;
}

std::string NamedObjects::pictureName(HostPicture p) const {
  for (const auto& [name, picture] : pictures_)
    if (picture == p) return name;
  return "";
}

HostObject NamedObjects::receiver(const std::string& name) {
  auto found = receivers_.find(name);
  if (found != receivers_.end()) return found->second;
  return receivers_[name] = host_.receiver(name);
}

void setProperty(standin::Host& host, standin::Control& c, const PropertyRecord& p, const form::Value& v,
                 NamedObjects& objects) {
  switch (v.kind) {
    case form::Value::Boolean:
      host.setBool(c, p.name, v.boolean);
      break;
    case form::Value::Integer:
      host.setInt(c, p.name, v.integer);
      break;
    case form::Value::String:
      host.setHandle(c, p.name, host.string(v.text));
      break;
    case form::Value::Picture:
      host.setHandle(c, p.name, objects.picture(v.text));
      break;
  }
}

form::Value readProperty(standin::Host& host, standin::Control& c, const PropertyRecord& p,
                         const NamedObjects& objects) {
  // Integer is the fallback: kindOfType's answer is not checked, so a type it rejects without
  // writing kind is read as a number.
  form::Value::Kind kind = form::Value::Integer;
  form::kindOfType(p.type, kind);
  const uint32_t word = host.get(c, p.name);
  switch (kind) {
    case form::Value::Boolean:
      return form::Value::ofBoolean(word != 0);
    case form::Value::String:
      return form::Value::ofString(host.text((HostString)(uintptr_t)word));
    case form::Value::Picture:
      return form::Value::ofPicture(objects.pictureName((HostPicture)(uintptr_t)word));
    default:
      // The cast restores the sign that wordOf and the word lose: 0xFFFFFFFF comes back as -1.
      return form::Value::ofInteger((int32_t)word);
  }
}

const MethodRecord* methodNamed(const ControlDefinition& record, const std::string& name) {
  // The match is exact, case included, and the first one wins. The pointer returned leads into the
  // record's own table, so it lasts as long as that table.
  for (uint32_t i = 0; i < record.methodCount; ++i)
    if (form::parseDeclaration(record.methods[i].declaration).name == name) return &record.methods[i];
  return nullptr;
}

namespace {

typedef uint32_t(__cdecl* Words0)(ControlInstance);
typedef uint32_t(__cdecl* Words1)(ControlInstance, uint32_t);
typedef uint32_t(__cdecl* Words2)(ControlInstance, uint32_t, uint32_t);
typedef uint32_t(__cdecl* Words3)(ControlInstance, uint32_t, uint32_t, uint32_t);

// A cdecl entry called with as many words as it declares: the caller pops
// them, so an entry without a result leaves only a word nobody reads.
uint32_t callWords(void* entry, ControlInstance instance, const std::vector<uint32_t>& w) {
  switch (w.size()) {
    case 0:
      return reinterpret_cast<Words0>(entry)(instance);
    case 1:
      return reinterpret_cast<Words1>(entry)(instance, w[0]);
    case 2:
      return reinterpret_cast<Words2>(entry)(instance, w[0], w[1]);
    default:
      return reinterpret_cast<Words3>(entry)(instance, w[0], w[1], w[2]);
  }
}

// A value as the word the host passes for a parameter of that declared type.
uint32_t wordOf(standin::Host& host, const form::Value& v, const std::string& type, NamedObjects& objects) {
  switch (v.kind) {
    case form::Value::Boolean:
      return v.boolean ? 1 : 0;
    case form::Value::Integer:
      return (uint32_t)v.integer;
    case form::Value::Picture:
      return (uint32_t)(uintptr_t)objects.picture(v.text);
    case form::Value::String: {
      // A String parameter gets a host string; an object parameter (of an
      // interface's type), the receiver of that name.
      form::Value::Kind kind;
      // The order of the && matters: kind has no initial value and may be read only after
      // kindOfType has returned true.
      const bool isString = form::kindOfType(type.c_str(), kind) && kind == form::Value::String;
      return (uint32_t)(uintptr_t)(isString ? host.string(v.text) : objects.receiver(v.text));
    }
  }
  return 0;
}

}  // namespace

std::string callMethod(standin::Host& host, standin::Control& c, const MethodRecord& m, const form::Call& call,
                       NamedObjects& objects) {
  const form::Declaration d = form::parseDeclaration(m.declaration);
  std::vector<uint32_t> words;
  for (size_t k = 0; k < call.args.size() && k < d.parameters.size(); ++k)
    words.push_back(wordOf(host, call.args[k], d.parameters[k].type, objects));
  // The assigned value goes last and is converted by the result's type. With a String result,
  // List(0) = "Big" gives two words, 0 and the string's handle, and so the Words2 call.
  if (call.assign) words.push_back(wordOf(host, call.assigned, d.result, objects));
  void* entry = call.assign ? m.assignFunction : m.function;
  if (!entry) return "";
  uint32_t result = 0;
  host.call(call.assign ? "assign form" : "method", [&] { result = callWords(entry, c.instance(), words); });
  // An assign form stops here even though its declaration names a result; that type described the
  // value passed in.
  if (call.assign || d.result.empty()) return "";
  switch (form::kindOfParameter(d.result)) {
    case form::Value::Boolean:
      // Only the low byte counts, as a C++ bool is returned in AL and the upper bytes may hold
      // leftovers: 0x12345600 is False.
      return (result & 0xFF) ? "True" : "False";
    case form::Value::Integer:
      return std::to_string((int32_t)result);
    default: {
      if (!result) return "(none)";
      // The text is copied out before the unlock, after which the string may be gone.
      const std::string text = host.text((HostString)(uintptr_t)result);
      host.unlock((void*)(uintptr_t)result, "method result");
      return "\"" + text + "\"";
    }
  }
}

std::string shown(const form::Value& v) {
  switch (v.kind) {
    case form::Value::Boolean:
      return v.boolean ? "True" : "False";
    case form::Value::Integer:
      return std::to_string(v.integer);
    case form::Value::String:
      // The quotes keep an empty string, shown as "", apart from a picture that is (none).
      return "\"" + v.text + "\"";
    default:
      return v.text.empty() ? "(none)" : v.text;
  }
}

}  // namespace designer
