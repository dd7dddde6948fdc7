// gallery.exe DIR          writes the classic and themed sheets into DIR
// gallery.exe --docs DIR   writes one cropped picture per control and state into DIR
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gallery/gallery.h"

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--docs") == 0) {
    const std::string outDir = argc > 2 ? argv[2] : ".";
    std::vector<std::string> problems;
    std::vector<gallery::Picture> pictures = gallery::docsPictures(problems);
    for (const gallery::Picture& p : pictures)
      if (!gallery::writePng(outDir + "/" + p.name + ".png", p)) problems.push_back("cannot write " + p.name);
    for (const std::string& p : problems) fprintf(stderr, "gallery: %s\n", p.c_str());
    printf("%u pictures in %s\n", (unsigned)pictures.size(), outDir.c_str());
    return problems.empty() ? 0 : 1;
  }
  return gallery::writeSheets(argc > 1 ? argv[1] : ".") ? 0 : 1;
}
