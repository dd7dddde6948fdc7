// The plugin DLLs as files: their version resource, read the way Explorer's
// Properties page reads it (GetFileVersionInfoA, then VerQueryValueA for the
// fixed numbers, the translation and every string), and that the image still
// loads with its entry point after the release's stripping. By default the
// build's two DLLs are checked; BEVELKIT_RELEASED_DLL names one DLL to check
// instead (the one unpacked from a release zip). The expected version and
// copyright come from VERSION and LICENSE through the build.
#include <windows.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const char* const productDescription = "Bevelkit controls plugin";
const char* const probeDescription = "Bevelkit controls plugin, test build with the probe export";

struct Dll {
  const char* label;  // test name
  std::string path;
  const char* module;  // file name without ".dll"
  const char* description;
};

void PrintTo(const Dll& dll, std::ostream* os) { *os << dll.path; }

std::string besideBuild(const char* file) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  return dir.substr(0, dir.find_last_of("\\/")) + "\\..\\" + file;
}

std::vector<Dll> dllsUnderTest() {
  if (const char* released = getenv("BEVELKIT_RELEASED_DLL"))
    return {{"released", released, "bevelkit", productDescription}};
  return {{"bevelkit", besideBuild("bevelkit.dll"), "bevelkit", productDescription},
          {"probe", besideBuild("bevelkit-probe.dll"), "bevelkit-probe", probeDescription}};
}

class PluginDll : public ::testing::TestWithParam<Dll> {
 protected:
  void SetUp() override {
    const char* path = GetParam().path.c_str();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_NE(size, 0u) << path << ": no version resource (error " << GetLastError() << ")";
    info_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info_.data())) << path;
  }

  // The value under a VerQueryValueA path, or null; its length (characters
  // with the terminating zero for strings, bytes otherwise) in *length.
  void* query(const std::string& subBlock, UINT* length) {
    void* value = nullptr;
    *length = 0;
    if (!VerQueryValueA(info_.data(), subBlock.c_str(), &value, length)) return nullptr;
    return value;
  }

 private:
  std::vector<char> info_;
};

TEST_P(PluginDll, FixedFileInfoCarriesTheVersionOfADll) {
  UINT length = 0;
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(query("\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const DWORD ms = MAKELONG(BEVELKIT_VERSION_MINOR, BEVELKIT_VERSION_MAJOR);
  const DWORD ls = MAKELONG(0, BEVELKIT_VERSION_PATCH);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwStrucVersion, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionMS, ms);
  EXPECT_EQ(fixed->dwFileVersionLS, ls);
  EXPECT_EQ(fixed->dwProductVersionMS, ms);
  EXPECT_EQ(fixed->dwProductVersionLS, ls);
  EXPECT_EQ(fixed->dwFileFlagsMask, static_cast<DWORD>(VS_FFI_FILEFLAGSMASK));
  EXPECT_EQ(fixed->dwFileFlags, 0u) << "no debug, pre-release, patched or private build flag";
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(fixed->dwFileSubtype, static_cast<DWORD>(VFT2_UNKNOWN));
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);
}

// The strings are found as a reader finds them: through the one translation,
// US English in UTF-16.
TEST_P(PluginDll, EveryStringThroughItsTranslation) {
  const Dll& dll = GetParam();
  UINT length = 0;
  auto* translation = static_cast<WORD*>(query("\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(length, 2 * sizeof(WORD)) << "exactly one language and code page";
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);

  char table[64];
  wsprintfA(table, "\\StringFileInfo\\%04X%04X\\", translation[0], translation[1]);
  const struct {
    const char* name;
    std::string value;
  } strings[] = {
      {"FileVersion", BEVELKIT_VERSION ".0"},  // the four numbers of the fixed version, as Explorer shows it
      {"ProductVersion", BEVELKIT_VERSION},
      {"ProductName", "Bevelkit"},
      {"FileDescription", dll.description},
      {"LegalCopyright", BEVELKIT_COPYRIGHT},
      {"OriginalFilename", std::string(dll.module) + ".dll"},
      {"InternalName", dll.module},
  };
  for (const auto& s : strings) {
    auto* text = static_cast<const char*>(query(table + std::string(s.name), &length));
    if (!text) {
      ADD_FAILURE() << s.name << " is missing";
      continue;
    }
    EXPECT_EQ(std::string(text), s.value) << s.name;
    EXPECT_EQ(length, s.value.size() + 1) << s.name << ": length with the terminating zero";
  }
}

TEST_P(PluginDll, LoadsWithItsEntryPoint) {
  HMODULE module = LoadLibraryA(GetParam().path.c_str());
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  EXPECT_NE(GetProcAddress(module, "QIXOPluginMain"), nullptr);
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Dlls, PluginDll, ::testing::ValuesIn(dllsUnderTest()),
                         [](const ::testing::TestParamInfo<Dll>& info) { return std::string(info.param.label); });

}  // namespace
