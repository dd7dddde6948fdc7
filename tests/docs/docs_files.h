// Reading the docs from the source tree: the pages and the committed pictures.
#pragma once

#include <fstream>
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
