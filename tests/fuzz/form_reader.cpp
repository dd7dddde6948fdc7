// The playground's form reader on any bytes: it never crashes or hangs, and
// every input gives either a refusal that names a line of the input, or a
// form that the writer writes out and the reader reads back as the same form,
// written the same way again. The classes and pictures a form may name are
// those of form_catalogue.txt, which tests/playground keeps equal to what the
// DLL registers.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_checks.h"
#include "tools/playground/form_file.h"

namespace {

// The records of the catalogue, built once: only what the reader looks at
// (class name, property names and types, method declarations, whether a
// method has an assign form).
struct Records {
  std::deque<std::string> texts;  // stable addresses for the records' char pointers
  std::deque<std::vector<PropertyRecord>> properties;
  std::deque<std::vector<MethodRecord>> methods;
  std::deque<ControlDefinition> classes;
  form::Catalogue catalogue;

  const char* keep(const std::string& s) { return texts.emplace_back(s).c_str(); }
};

Records& records() {
  static Records r = [] {
    Records r;
    std::ifstream in(BEVELKIT_FORM_CATALOGUE);
    FUZZ_CHECK(in.good());
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream fields(line);
      for (std::string s; std::getline(fields, s, '\t');) f.push_back(s);
      if (f.empty() || f[0][0] == '#') continue;
      if (f[0] == "class") {
        r.classes.emplace_back();
        r.classes.back().className = r.keep(f.at(1));
        r.properties.emplace_back();
        r.methods.emplace_back();
      } else if (f[0] == "property") {
        PropertyRecord p{};
        p.name = r.keep(f.at(1));
        p.type = r.keep(f.at(2));
        r.properties.back().push_back(p);
      } else if (f[0] == "method") {
        MethodRecord m{};
        m.declaration = r.keep(f.at(1));
        m.assignFunction = f.at(2) == "assign" ? (void*)&records : nullptr;
        r.methods.back().push_back(m);
      } else if (f[0] == "picture") {
        r.catalogue.pictures.push_back(f.at(1));
      }
    }
    for (size_t k = 0; k < r.classes.size(); ++k) {
      ControlDefinition& c = r.classes[k];
      c.properties = r.properties[k].data();
      c.propertyCount = (uint32_t)r.properties[k].size();
      c.methods = r.methods[k].data();
      c.methodCount = (uint32_t)r.methods[k].size();
      r.catalogue.classes.push_back(&c);
    }
    FUZZ_CHECK(!r.catalogue.classes.empty());
    return r;
  }();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const form::Catalogue& catalogue = records().catalogue;
  const std::string text(reinterpret_cast<const char*>(data), size);
  form::Form f;
  form::Refusal why;
  if (!form::read(text, catalogue, f, why)) {
    int lines = 1;
    for (char c : text) lines += c == '\n';
    FUZZ_CHECK(why.line >= 1 && why.line <= lines);
    FUZZ_CHECK(!why.problem.empty());
    FUZZ_CHECK(f == form::Form{});  // a refused file fills nothing
    return 0;
  }
  const std::string written = form::write(f);
  form::Form back;
  if (!form::read(written, catalogue, back, why)) {
    fprintf(stderr, "the written form is refused: %s\n%s\n", why.text().c_str(), written.c_str());
    abort();
  }
  FUZZ_CHECK(back == f);
  FUZZ_CHECK(form::write(back) == written);
  return 0;
}
