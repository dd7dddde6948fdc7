#include <cstdlib>

#include "host/host.h"

namespace standin {

namespace {

// The host's own texts that the plugin's enumeration entries name, with the
// name the property editor shows for each: what the value does, as the
// controls' pages describe it. A value that acts as another says so.
const std::map<int, const char*>& entryNames() {
  static const std::map<int, const char*> names = {
      // BevelButton Bevel, 0 to 7 (four of its texts are the host's shared ones)
      {468, "Flat"},
      {469, "Medium"},
      {470, "Deep"},
      {241, "Flat, becomes 0"},
      {240, "Toolbar"},
      {242, "Flat, becomes 0"},
      {243, "Flat, becomes 0"},
      {244, "Toggle, becomes 0"},
      // BevelButton ButtonType
      {471, "Push"},
      {472, "Toggle"},
      {473, "Sticky"},
      // BevelButton IconAlign
      {474, "Left"},
      {475, "Centred"},
      {476, "Left, as 0"},
      {477, "Right"},
      {478, "Top"},
      {479, "Bottom"},
      {480, "Top left"},
      {481, "Bottom left"},
      {482, "Top right"},
      {483, "Bottom right"},
      // BevelButton CaptionAlign
      {484, "Left"},
      {485, "Right"},
      {486, "Left, as 0"},
      {487, "Centred"},
      // BevelButton CaptionPlacement
      {488, "Over icon"},
      {489, "Over icon, as 0"},
      {490, "Right of icon"},
      {491, "Left of icon"},
      {492, "Below icon"},
      {493, "Above icon"},
      // BevelButton HasMenu
      {494, "No menu"},
      {495, "Menu below"},
      {496, "Menu beside"},
      // DisclosureTriangle Facing
      {497, "Right"},
      {498, "Left"},
      // PopupArrow Facing
      {499, "Right"},
      {500, "Left"},
      {501, "Up"},
      {502, "Down"},
      {503, "Small right"},
      {504, "Small left"},
      {505, "Small up"},
      {506, "Small down"},
  };
  return names;
}

}  // namespace

const char* hostTextName(int number) {
  auto found = entryNames().find(number);
  return found == entryNames().end() ? nullptr : found->second;
}

std::string enumerationName(const char* entry) {
  if (!entry) return "";
  if (entry[0] == '=' && entry[1] == '#' && entry[2] >= '0' && entry[2] <= '9') {
    char* end = nullptr;
    const long number = strtol(entry + 2, &end, 10);
    if (*end == '\0')
      if (const char* name = hostTextName((int)number)) return name;
  }
  return entry;
}

}  // namespace standin
