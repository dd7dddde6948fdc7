// Reading the docs from the source tree: the pages, the classes each covers,
// and the committed pictures.
#pragma once

#include <algorithm>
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

// The control pages and the classes each covers: a page is named for its
// classes joined by '-' (the classes of a pair share a page), and every name in
// it is one of `classes`, the registered class names. The other pages, such as
// README.md, cover no class of their own.
inline std::map<std::string, std::vector<std::string>> pages(const std::vector<std::string>& classes) {
  std::map<std::string, std::vector<std::string>> found;
  for (const std::string& file : filesIn(docsPath(), "*.md")) {
    std::vector<std::string> covered;
    std::stringstream stem(file.substr(0, file.size() - 3));
    bool all = true;
    for (std::string name; all && std::getline(stem, name, '-');) {
      all = std::find(classes.begin(), classes.end(), name) != classes.end();
      covered.push_back(name);
    }
    if (all) found[file] = covered;
  }
  return found;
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
