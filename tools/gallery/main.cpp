// gallery.exe DIR          writes the classic and themed sheets into DIR
// gallery.exe --docs DIR   writes one cropped picture per control and state into DIR
// gallery.exe --high-contrast SCHEME DIR
//                          writes the sheet in high contrast, in SCHEME (black, white
//                          or a scheme file), as DIR/high-contrast-NAME.png
// gallery.exe --calls FILE writes the plugin's calls for every cell into FILE
// gallery.exe --classes    prints every registered class, "name width height" with its
//                          record's default size, in the order of registration
#include <cstdio>
#include <cstring>
#include <string>

#include "host/schemes.h"
#include "tools/gallery/contrast.h"
#include "tools/gallery/gallery.h"

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--classes") == 0) {
    standin::Host host;
    host.start();
    for (const ControlDefinition* r : host.registered)
      printf("%s %u %u\n", r->className, (unsigned)r->defaultWidth, (unsigned)r->defaultHeight);
    return host.shutdown().empty() ? 0 : 1;
  }
  if (argc > 2 && strcmp(argv[1], "--high-contrast") == 0) {
    standin::Scheme scheme;
    std::string problem;
    if (!standin::schemeNamed(argv[2], scheme, problem)) {
      fprintf(stderr, "gallery: %s\n", problem.c_str());
      return 2;
    }
    // Wine gives the scheme to every program of the prefix while it is set:
    // the colours are given back before the end.
    bool written;
    std::vector<std::string> problems, findings;
    {
      standin::SchemeInUse inUse(scheme);
      written = gallery::writeHighContrastSheets(argc > 3 ? argv[3] : ".", scheme.name);
      // The measure, for this scheme: what of the controls does not stand out.
      findings = gallery::contrastFindings(gallery::highContrastCells(problems), scheme);
    }
    for (size_t i = 0; i < findings.size() && i < 20; ++i) fprintf(stderr, "gallery: %s\n", findings[i].c_str());
    if (!findings.empty())
      fprintf(stderr, "gallery: %u findings in %s: the controls are as clear as the scheme's colours are apart\n",
              (unsigned)findings.size(), scheme.name.c_str());
    return written && problems.empty() ? 0 : 1;
  }
  if (argc > 2 && strcmp(argv[1], "--calls") == 0) {
    std::vector<std::string> problems;
    FILE* f = fopen(argv[2], "wb");
    if (!f) problems.push_back(std::string("cannot write ") + argv[2]);
    for (const auto& cell : gallery::cellCalls(problems))
      if (f) fprintf(f, "## %s\n%s", cell.first.c_str(), cell.second.c_str());
    if (f && fclose(f) != 0) problems.push_back(std::string("cannot write ") + argv[2]);
    for (const std::string& p : problems) fprintf(stderr, "gallery: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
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
