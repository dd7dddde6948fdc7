// The pictures in docs/images are what the gallery renderer draws now: every
// picture it renders is committed, pixel for pixel, and nothing else is there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "tests/docs/docs_files.h"
#include "tools/gallery/gallery.h"

// The PNG reader is third-party code: its warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace {

const char* const regenerate = "; scripts/docs-images renders them again";

// "" when the committed file holds exactly the rendered picture, else the
// first difference.
std::string compareWithCommitted(const gallery::Picture& p) {
  const std::string path = docsPath("images/" + p.name + ".png");
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!pixels) return p.name + ".png is not committed" + regenerate;
  std::string difference;
  if (w != p.width || h != p.height) {
    difference = p.name + ".png is " + std::to_string(w) + " x " + std::to_string(h) + ", the renderer draws " +
                 std::to_string(p.width) + " x " + std::to_string(p.height);
  } else {
    for (size_t i = 0; i < p.rgb.size() && difference.empty(); ++i)
      if (pixels[i] != p.rgb[i]) {
        const size_t at = i / 3;
        difference =
            p.name + ".png differs first at pixel (" + std::to_string(at % w) + ", " + std::to_string(at / w) + ")";
      }
  }
  stbi_image_free(pixels);
  return difference.empty() ? "" : difference + regenerate;
}

TEST(DocsPictures, CommittedPicturesAreWhatTheRendererDrawsNow) {
  std::vector<std::string> problems;
  const std::vector<gallery::Picture> pictures = gallery::docsPictures(problems);
  EXPECT_THAT(problems, ::testing::IsEmpty());
  ASSERT_FALSE(pictures.empty());

  std::set<std::string> rendered;
  std::vector<std::string> differences;
  for (const gallery::Picture& p : pictures) {
    rendered.insert(p.name + ".png");
    const std::string d = compareWithCommitted(p);
    if (!d.empty()) differences.push_back(d);
  }
  for (const std::string& file : filesIn(docsPath("images"), "*.png"))
    if (!rendered.count(file)) differences.push_back(file + " is committed but no longer rendered" + regenerate);
  EXPECT_THAT(differences, ::testing::IsEmpty());
}

}  // namespace
