// The host's side of a property set or read and of a method call, in the
// terms of a form: the property inspector and the opening of a form file both
// go through here, so a value set by hand and one read from a file reach the
// plugin the same way.
#pragma once

#include <map>
#include <string>

#include "host/host.h"
#include "tools/playground/form_file.h"

namespace designer {

// The host objects the playground hands to the plugin by name: one picture
// for each built-in picture and one action-notification receiver for each
// name, made on first use and kept by the host for its whole life.
class NamedObjects {
 public:
  explicit NamedObjects(standin::Host& host) : host_(host) {}
  HostPicture picture(const std::string& name);  // null for "" or an unknown name
  std::string pictureName(HostPicture p) const;  // "" for null or a picture not made here
  HostObject receiver(const std::string& name);

 private:
  standin::Host& host_;
  std::map<std::string, HostPicture> pictures_;
  std::map<std::string, HostObject> receivers_;
};

// Sets a property as the host does: a standard accessor's field is written
// with its type's width, an own setter is called.
void setProperty(standin::Host& host, standin::Control& c, const PropertyRecord& p, const form::Value& v,
                 NamedObjects& objects);
// Reads a property through its getter (or its field), as the kind its type gives.
form::Value readProperty(standin::Host& host, standin::Control& c, const PropertyRecord& p,
                         const NamedObjects& objects);

// The method record a call names (by its declaration's name), or null.
const MethodRecord* methodNamed(const ControlDefinition& record, const std::string& name);

// Calls a method, or its assign form, with the arguments as the host passes
// them: one 32-bit word each after the control instance. Returns the result
// as text ("" for a method without one; a string result in quotes, "(none)"
// for a null one); the lock a string result carries is given back.
std::string callMethod(standin::Host& host, standin::Control& c, const MethodRecord& m, const form::Call& call,
                       NamedObjects& objects);

// A value as the event log and the inspector show it: 3, True, "text", folder, (none).
std::string shown(const form::Value& v);

}  // namespace designer
