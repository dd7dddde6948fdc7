// Reading the docs from the source tree: the pages, the classes each covers,
// and the committed pictures.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

// The docs folder of the source tree, as the build names it.
inline std::string docsPath(const std::string& file = "") {
  return std::string(BEVELKIT_DOCS_DIR) + (file.empty() ? "" : "/" + file);
}

// A file's whole text, or "" when it cannot be read.
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names of the files in a folder that match a pattern such as "*.png".
inline std::vector<std::string> filesIn(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "/" + pattern).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

// The page of each class; the two pairs that share a record share a page.
inline const std::map<std::string, std::vector<std::string>>& pages() {
  static const std::map<std::string, std::vector<std::string>> all = {
      {"BevelButton.md", {"BevelButton"}},
      {"ChasingArrows-ProgressWheel.md", {"ChasingArrows", "ProgressWheel"}},
      {"LittleArrows-UpDownArrows.md", {"LittleArrows", "UpDownArrows"}},
      {"Placard.md", {"Placard"}},
      {"Separator.md", {"Separator"}},
      {"PopupArrow.md", {"PopupArrow"}},
      {"DisclosureTriangle.md", {"DisclosureTriangle"}},
      {"ImageWell.md", {"ImageWell"}},
  };
  return all;
}

inline std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A page's lines, each trimmed.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(trim(line));
  return out;
}
