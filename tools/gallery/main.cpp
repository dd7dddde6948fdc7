// gallery.exe DIR          writes the classic and themed sheets into DIR
// gallery.exe --docs DIR   writes one cropped picture per control and state into DIR
// gallery.exe --classes    prints every registered class, "name width height" with its
//                          record's default size, in the order of registration
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gallery/gallery.h"

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--classes") == 0) {
    standin::Host host;
    host.start();
    for (const ControlDefinition* r : host.registered)
      printf("%s %u %u\n", r->className, (unsigned)r->defaultWidth, (unsigned)r->defaultHeight);
    return host.shutdown().empty() ? 0 : 1;
  }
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
