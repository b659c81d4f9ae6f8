// The icons and the manifest as Windows reads them from the compiled resources, which this
// executable links like the shell's own.
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resources/resource.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing::UnorderedElementsAre;

// The wide forms of RT_ICON, RT_GROUP_ICON and CREATEPROCESS_MANIFEST_RESOURCE_ID.
const LPCWSTR kIcon = MAKEINTRESOURCEW(3);
// The SDK defines RT_GROUP_ICON as RT_ICON plus 11, hence 3 + 11 = 14.
const LPCWSTR kGroupIcon = MAKEINTRESOURCEW(14);
// Unlike the two above, this is a resource's name, not its type.
const LPCWSTR kProcessManifest = MAKEINTRESOURCEW(1);

// A null name gives the executable that started the process. The handle is not counted, so callers
// must not free it.
HMODULE Self() {
  return GetModuleHandleW(nullptr);
}

// The bytes of one resource of this executable; empty when there is none.
std::string ResourceBytes(LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(Self(), name, type);
  if (!found) return std::string();
  // The pointer leads into the loaded module and is not freed; the bytes are copied out with an
  // explicit size because they may contain zeros.
  const void* data = LockResource(LoadResource(Self(), found));
  return std::string(static_cast<const char*>(data), SizeofResource(Self(), found));
}

// An RT_GROUP_ICON resource: a header, then one entry per image (2-byte packing).
#pragma pack(push, 2)
struct GroupIconEntry {
  // One byte cannot hold 256, which the icon format writes as 0; the sizes tested here all fit.
  BYTE width;
  BYTE height;
  BYTE colour_count;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  // With 2-byte packing an entry takes 14 bytes. Default alignment would pad it to 16, and every
  // entry after the first would be read from the wrong offset.
  DWORD bytes;
  WORD id;  // of the RT_ICON resource with the image
};
struct GroupIconHeader {
  WORD reserved;
  WORD type;  // 1: icons
  WORD count;
};
#pragma pack(pop)

// Gives the entries of a group resource in stored order, or none when the bytes are too few for a
// header, as with a missing resource.
std::vector<GroupIconEntry> GroupEntries(const std::string& group) {
  std::vector<GroupIconEntry> entries;
  if (group.size() < sizeof(GroupIconHeader)) return entries;
  GroupIconHeader header;
  std::memcpy(&header, group.data(), sizeof(header));
  for (WORD i = 0; i < header.count; ++i) {
    // The header takes 6 bytes, so the third entry (i = 2) starts at 6 + 2 * 14 = 34, and a group
    // of three images is 48 bytes long.
    const size_t at = sizeof(header) + i * sizeof(GroupIconEntry);
    // A count larger than the data ends the list at the last whole entry instead of reading past
    // the end.
    if (at + sizeof(GroupIconEntry) > group.size()) break;
    GroupIconEntry entry;
    std::memcpy(&entry, group.data() + at, sizeof(entry));
    entries.push_back(entry);
  }
  return entries;
}

// What an RT_ICON image says of itself: a BITMAPINFOHEADER (its height counts the AND mask
// too) or a PNG (8-bit RGBA is 32 bits per pixel).
struct ImageHeader {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
};

// Tells the two formats apart by the PNG signature. An image that is neither, or is too short,
// keeps the zeros, which then fail the size and depth checks.
ImageHeader ReadImageHeader(const std::string& image) {
  ImageHeader header;
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  // The fields read below end at byte 25, so 26 bytes are needed. An 8-byte signature, a 4-byte
  // chunk length and the 4-byte chunk type put the width at 16, the height at 20, and the depth
  // and colour type at 24 and 25.
  if (image.compare(0, 8, kPng, 8) == 0 && image.size() >= 26) {
    auto be32 = [&](size_t at) {
      // Read as unsigned, since a plain char of 0x80 or above could turn negative and spoil the
      // shifts.
      const unsigned char* p = reinterpret_cast<const unsigned char*>(image.data()) + at;
      return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    };
    header.width = be32(16);
    header.height = be32(20);
    const int depth = static_cast<unsigned char>(image[24]);
    const int colour_type = static_cast<unsigned char>(image[25]);
    // Colour type 6 has four channels, so 8 bits each make 32. Other types give 0 and so fail the
    // 32-bit check.
    header.bits_per_pixel = colour_type == 6 ? 4 * depth : 0;
  } else if (image.size() >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER info;
    std::memcpy(&info, image.data(), sizeof(info));
    header.width = info.biWidth;
    // A 32-pixel icon stores a height of 64, the colour rows plus the mask rows; half of that is
    // the real height.
    header.height = info.biHeight / 2;
    header.bits_per_pixel = info.biBitCount;
  }
  return header;
}

// Called once per group. An integer id arrives in the pointer itself, while a string name is a
// real pointer and is passed over. Returning TRUE keeps the enumeration going.
BOOL CALLBACK AddGroupId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids) {
  if (IS_INTRESOURCE(name)) {
    reinterpret_cast<std::set<int>*>(ids)->insert(
        static_cast<int>(reinterpret_cast<uintptr_t>(name)));
  }
  return TRUE;
}

TEST(IconResources, AreTheTwoGroupsOfTheResourceScript) {
  std::set<int> ids;
  EnumResourceNamesW(Self(), kGroupIcon, &AddGroupId, reinterpret_cast<LONG_PTR>(&ids));
  // A set iterates in ascending order, so this also expects IDI_QUINTAR to be the lower id.
  EXPECT_THAT(ids, ElementsAre(IDI_QUINTAR, IDI_QUINTAR_SMALL));
}

class IconGroupTest : public testing::TestWithParam<int> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so `GetParam` can be used in
  // an initialiser.
  std::string group_ = ResourceBytes(MAKEINTRESOURCEW(GetParam()), kGroupIcon);
};

TEST_P(IconGroupTest, HoldsOne32BitImageEachOf16And32And48Pixels) {
  const std::vector<GroupIconEntry> entries = GroupEntries(group_);
  std::vector<int> sizes;
  for (const GroupIconEntry& entry : entries) {
    SCOPED_TRACE(testing::Message() << "image " << entry.id);
    const ImageHeader image = ReadImageHeader(ResourceBytes(MAKEINTRESOURCEW(entry.id), kIcon));
    EXPECT_EQ(32, entry.bit_count);
    EXPECT_EQ(32, image.bits_per_pixel);
    EXPECT_EQ(entry.width, image.width);
    EXPECT_EQ(entry.height, image.height);
    EXPECT_EQ(entry.width, entry.height);
    sizes.push_back(entry.width);
  }
  // Also catches a missing group: its list is empty, the loop above checks nothing, and this
  // comparison fails.
  EXPECT_THAT(sizes, UnorderedElementsAre(16, 32, 48));
}

// What a window or Explorer gets: the image of the exact size, loaded at 32 bits per pixel.
TEST_P(IconGroupTest, TheSystemLoadsTheImageOfEachSizeAt32Bits) {
  const std::vector<GroupIconEntry> entries = GroupEntries(group_);
  for (const int size : {16, 32, 48}) {
    SCOPED_TRACE(testing::Message() << size << " px");
    // Returns the id of the best matching RT_ICON resource, not an index. It may settle for a
    // neighbouring size, so the result is compared with the id of the exact one.
    const int picked =
        LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(const_cast<char*>(group_.data())), TRUE,
                                    size, size, LR_DEFAULTCOLOR);
    int exact = 0;
    for (const GroupIconEntry& entry : entries) {
      if (entry.width == size) exact = entry.id;
    }
    // Needed because a failed lookup also gives 0, and two zeros would pass the next comparison.
    EXPECT_NE(0, exact);
    EXPECT_EQ(exact, picked);

    HICON icon = static_cast<HICON>(
        LoadImageW(Self(), MAKEINTRESOURCEW(GetParam()), IMAGE_ICON, size, size, 0));
    ASSERT_NE(nullptr, icon) << GetLastError();
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour = {};
    GetObjectW(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(size, colour.bmWidth);
    EXPECT_EQ(size, colour.bmHeight);
    EXPECT_EQ(32, colour.bmBitsPixel);
    // `GetIconInfo` creates both bitmaps for the caller, so they are deleted separately from the
    // icon. The icon was loaded without LR_SHARED and is the test's to destroy.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, IconGroupTest, testing::Values(IDI_QUINTAR, IDI_QUINTAR_SMALL),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == IDI_QUINTAR ? std::string("Application")
                                                            : std::string("Small");
                         });

// One element of the compatibility list, as Windows 10 1903 and later (and Wine) write it;
// older SDK headers, mingw-w64's among them, lack the last field.
struct CompatibilityElement {
  // Where ULONGLONG is aligned to 8, an element takes 32 bytes: 16 for the GUID, 4 for the type, 4
  // of padding and 8 for the version.
  GUID id;
  DWORD type;  // ACTCTX_COMPATIBILITY_ELEMENT_TYPE: 1 a supported OS, 3 the version tested
  ULONGLONG max_version_tested;
};
constexpr DWORD kSupportedOs = 1;
constexpr DWORD kMaxVersionTested = 3;

std::string GuidText(const GUID& g) {
  // The text is 38 characters, braces and dashes included, plus the terminator, so 40 is enough.
  // The digits come out in lower case, like the strings it is compared with.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// The activation context Windows makes from this executable's manifest (resource 1), as the
// loader does when the process starts.
class ManifestTest : public testing::Test {
 protected:
  void SetUp() override {
    ACTCTXW request = {};
    request.cbSize = sizeof(request);
    // The flags say which fields of the request count; without them the module and the resource
    // name would be ignored.
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = Self();
    request.lpResourceName = kProcessManifest;
    context_ = CreateActCtxW(&request);
    ASSERT_NE(INVALID_HANDLE_VALUE, context_) << "CreateActCtxW failed: " << GetLastError();
  }
  void TearDown() override {
    // Runs even when `SetUp` failed, in which case there is no context to release.
    if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
  }

  // The answer to one QueryActCtxW question, as bytes.
  std::vector<unsigned char> Query(ULONG info_class, DWORD index = 0) {
    // A fixed size: an answer over 4096 bytes makes the query fail, which is reported below.
    std::vector<unsigned char> answer(4096);
    SIZE_T written = 0;
    // Only the question about one assembly takes an index; the others pass null.
    if (!QueryActCtxW(
            0, context_,
            info_class == AssemblyDetailedInformationInActivationContext ? &index : nullptr,
            info_class, answer.data(), answer.size(), &written)) {
      ADD_FAILURE() << "QueryActCtxW(" << info_class << ") failed: " << GetLastError();
      // On failure `written` may hold the size that was needed, and the resize would then return
      // that many meaningless bytes. Callers get an empty answer and stop at their own size check.
      written = 0;
    }
    answer.resize(written);
    return answer;
  }

  HANDLE context_ = INVALID_HANDLE_VALUE;
};

TEST_F(ManifestTest, RunsAsInvokerWithoutUiAccess) {
  const std::vector<unsigned char> answer = Query(RunlevelInformationInActivationContext);
  ASSERT_GE(answer.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION run_level;
  std::memcpy(&run_level, answer.data(), sizeof(run_level));
  EXPECT_EQ(ACTCTX_RUN_LEVEL_AS_INVOKER, run_level.RunLevel);
  EXPECT_EQ(0u, run_level.UiAccess);
}

TEST_F(ManifestTest, SupportsVistaTo10AndWasTestedUpTo10_0_18362_0) {
  const std::vector<unsigned char> answer = Query(CompatibilityInformationInActivationContext);
  ASSERT_GE(answer.size(), sizeof(DWORD));
  DWORD count;
  std::memcpy(&count, answer.data(), sizeof(count));
  // The elements follow the count at their own alignment.
  const size_t first =
      alignof(CompatibilityElement) > sizeof(DWORD) ? alignof(CompatibilityElement) : sizeof(DWORD);
  // Confirms the assumed layout before any element is read. With 8-byte alignment the elements
  // start at 8, and five systems plus one tested version make 8 + 6 * 32 = 200 bytes.
  ASSERT_EQ(first + count * sizeof(CompatibilityElement), answer.size());

  std::vector<std::string> supported;
  std::vector<ULONGLONG> tested;
  for (DWORD i = 0; i < count; ++i) {
    CompatibilityElement element;
    std::memcpy(&element, answer.data() + first + i * sizeof(element), sizeof(element));
    if (element.type == kSupportedOs) supported.push_back(GuidText(element.id));
    if (element.type == kMaxVersionTested) tested.push_back(element.max_version_tested);
  }
  EXPECT_THAT(supported, UnorderedElementsAre("{e2011457-1546-43c5-a5fe-008deee3d3f0}",    // Vista
                                              "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",    // 7
                                              "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",    // 8
                                              "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",    // 8.1
                                              "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"));  // 10
  // Four 16-bit parts, major first.
  EXPECT_THAT(tested, ElementsAre((10ULL << 48) | (0ULL << 32) | (18362ULL << 16) | 0ULL));
}

TEST_F(ManifestTest, BringsInCommonControls6) {
  const std::vector<unsigned char> answer = Query(ActivationContextDetailedInformation);
  ASSERT_GE(answer.size(), sizeof(ACTIVATION_CONTEXT_DETAILED_INFORMATION));
  ACTIVATION_CONTEXT_DETAILED_INFORMATION detail;
  std::memcpy(&detail, answer.data(), sizeof(detail));
  // Assembly 1 is the executable's own; the one it depends on follows.
  ASSERT_EQ(2u, detail.ulAssemblyCount);

  // Assemblies are counted from 1, so 2 is the dependency.
  std::vector<unsigned char> assembly = Query(AssemblyDetailedInformationInActivationContext, 2);
  ASSERT_GE(assembly.size(), sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION));
  const auto* info =
      reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(assembly.data());
  // The identity string lies inside the answer, so `assembly` has to outlive every use of `info`.
  ASSERT_NE(nullptr, info->lpAssemblyEncodedAssemblyIdentity);
  const std::wstring identity = info->lpAssemblyEncodedAssemblyIdentity;
  EXPECT_THAT(identity, StartsWith(L"Microsoft.Windows.Common-Controls,"));
  EXPECT_THAT(identity, HasSubstr(L"publicKeyToken=\"6595b64144ccf1df\""));
  EXPECT_THAT(identity, HasSubstr(L"type=\"win32\""));
  // Only the major and minor parts are fixed; the build that Windows supplies differs between
  // systems.
  EXPECT_THAT(identity, HasSubstr(L"version=\"6.0."));
}

// The loader applied the manifest to this process: comctl32 comes from the side-by-side
// Common Controls 6 assembly, not from the system folder.
TEST(ProcessManifest, RedirectsComctl32ToCommonControls6) {
  // The size field must be set before the call, which uses it to tell which structure it was
  // given.
  ACTCTX_SECTION_KEYED_DATA found = {};
  found.cbSize = sizeof(found);
  EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       L"comctl32.dll", &found))
      << GetLastError();

  HMODULE comctl32 = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(nullptr, comctl32);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(comctl32, path, MAX_PATH);
  std::wstring lower = path;
  // Lowered because the case of the path Windows reports is not fixed, while the substrings below
  // are in lower case.
  for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
  EXPECT_THAT(lower, HasSubstr(L"\\winsxs\\"));
  EXPECT_THAT(lower, HasSubstr(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."));
  // Balances the `LoadLibraryW` above, which added a reference even if the library was already
  // loaded.
  FreeLibrary(comctl32);
}

}  // namespace
