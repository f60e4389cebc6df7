// The setup file's own icon and version resource: the builder rebuilds the stub copy's
// resource section and keeps the image valid and the package behind it loadable.
#include <cstring>

#include "builder/branding.h"
#include "builder/build_fixture.h"
#include "builder/pe_image.h"
#include "builder/pe_stub.h"
#include "platform/sim/pe_resources.h"

using nlohmann::json;
using testpkg::ReadFile;
using testpkg::U16;
using testpkg::U32;

namespace {

// The PE checksum the plain way: every 16-bit word of the file (the last odd byte as a word of
// its own), the checksum field counted as 0, carries folded in at each step, plus the length.
uint32_t ReferenceChecksum(std::string file, size_t checksumField) {
  file.replace(checksumField, 4, std::string(4, '\0'));
  size_t length = file.size();
  if (file.size() % 2) file.push_back('\0');
  uint32_t sum = 0;
  for (size_t i = 0; i < file.size(); i += 2) {
    sum += U16(file, i);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + static_cast<uint32_t>(length);
}

const builder::Resource* Find(const std::vector<builder::Resource>& rs, uint16_t type, uint16_t name) {
  for (const builder::Resource& r : rs)
    if (r.type.Is(type) && r.name.Is(name)) return &r;
  return nullptr;
}

// The icon numbers an icon group names.
std::vector<uint16_t> GroupIds(const std::string& group) {
  std::vector<uint16_t> ids;
  for (size_t i = 0; i < U16(group, 4); ++i) ids.push_back(U16(group, 6 + 14 * i + 12));
  return ids;
}

class Branding : public BuildTest {
 protected:
  void SetUp() override {
    Put("a.txt", "alpha alpha alpha\r\n");
    stub_ = pestub::Build(pestub::StubResources(), {}, &layout_);
    options_.stubPath = Put("pe-stub.exe", stub_);
  }

  json Branded(json extra = json::object()) {
    json m = {{"product", "Brand Tool"}, {"files", {"a.txt"}}, {"publisher", "Brand Software Ltd"},
              {"version", "2.5.1.7 beta"}, {"description", "Brand Tool installer"},
              {"copyright", "\u00A9 2026 Brand \u2013 \U0001F600"}, {"setupIcon", "brand.ico"}};
    for (auto& [k, v] : extra.items()) m[k] = v;
    return m;
  }

  // The program part of the setup file: the bytes before the signature.
  std::string Image(const testpkg::SetupFile& f) { return f.bytes.substr(0, f.signatureAt); }

  std::string stub_;
  pestub::Layout layout_;
  builder::BuildOptions options_;
};

TEST_F(Branding, IconAndVersionAreReplacedAndEveryOtherResourceKept) {
  const std::string ico = pestub::IcoFile({{48, 48, 32}, {16, 16, 8}, {256, 256, 32}}, 40);
  Put("brand.ico", ico);
  testpkg::SetupFile f = BuildAndRead(Branded(), options_);
  const std::string image = Image(f);
  const std::vector<builder::Resource> before = pestub::StubResources(), after = builder::ReadResources(image);

  // The main group, 800, names three new icons whose data are the .ico file's images, in order.
  const builder::Resource* group = Find(after, builder::kGroupIconResource, 800);
  ASSERT_NE(group, nullptr);
  std::vector<builder::IconImage> images = builder::ReadIconFile(ico);
  std::vector<uint16_t> ids = GroupIds(group->data);
  ASSERT_EQ(ids.size(), 3u);
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    const builder::Resource* icon = Find(after, builder::kIconResource, ids[i]);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->data, images[i].data);
    EXPECT_EQ(U32(group->data, 6 + 14 * i + 8), images[i].data.size());
    EXPECT_EQ(static_cast<uint8_t>(group->data[6 + 14 * i]), i == 2 ? 0 : (i == 0 ? 48 : 16));  // 256 is written 0
    EXPECT_EQ(icon->language, builder::ResourceKey::Id(0x409));
    EXPECT_NE(ids[i], 2) << "icon 2 still belongs to group 900 and keeps its number";
    EXPECT_NE(ids[i], 3);
  }
  // Icon 1 belonged to group 800 alone and is gone; icons 2 and 3 of group 900 stay as they were.
  size_t icons = 0;
  for (const builder::Resource& r : after) icons += r.type.Is(builder::kIconResource);
  EXPECT_EQ(icons, 2u + 3u);
  for (uint16_t kept : {2, 3}) {
    ASSERT_NE(Find(after, builder::kIconResource, kept), nullptr);
    EXPECT_EQ(Find(after, builder::kIconResource, kept)->data, Find(before, builder::kIconResource, kept)->data);
  }
  // Everything but icons, icon group 800 and the version resource, byte for byte.
  size_t others = 0;
  for (const builder::Resource& b : before) {
    if (b.type.Is(builder::kIconResource) || b.type.Is(builder::kVersionResource) ||
        (b.type.Is(builder::kGroupIconResource) && b.name.Is(800)))
      continue;
    ++others;
    bool same = false;
    for (const builder::Resource& a : after)
      same = same || (a.type == b.type && a.name == b.name && a.language == b.language && a.data == b.data);
    EXPECT_TRUE(same) << b.type.Describe() << "/" << b.name.Describe();
  }
  EXPECT_EQ(others, 4u);  // group 900, the manifest, the dialog and the named resource

  // The version resource as the system reads it (the simulated machine's own reader).
  auto read = [&](uint64_t at, void* buffer, uint32_t size) {
    if (at > image.size() || size > image.size() - at) return false;
    memcpy(buffer, image.data() + at, size);
    return true;
  };
  std::vector<uint8_t> block;
  ASSERT_TRUE(sim::ReadVersionResource(read, image.size(), &block));
  uint32_t ms = 0, ls = 0;
  uint16_t language = 0;
  ASSERT_TRUE(sim::BlockFileVersion(block, &ms, &ls));
  EXPECT_EQ(ms, 0x00020005u);
  EXPECT_EQ(ls, 0x00010007u);
  ASSERT_TRUE(sim::BlockLanguage(block, &language));
  EXPECT_EQ(language, 0x0409);
  EXPECT_EQ(sim::FindResourceById(read, image.size(), 5, 112), sim::ResourceLookup::kFound);

  builder::ImageBrandingInfo info = builder::ReadImageBranding(image);
  using Strings = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(info.strings, (Strings{{"CompanyName", "Brand Software Ltd"},
                                   {"FileDescription", "Brand Tool installer"},
                                   {"FileVersion", "2.5.1.7 beta"},
                                   {"LegalCopyright", "\u00A9 2026 Brand \u2013 \U0001F600"},
                                   {"OriginalFilename", "setup.exe"},
                                   {"ProductName", "Brand Tool"},
                                   {"ProductVersion", "2.5.1.7 beta"}}));
  EXPECT_EQ(info.iconImages, (std::vector<std::string>{"48x48, 32 bits per pixel", "16x16, 8 bits per pixel",
                                                        "256x256, 32 bits per pixel"}));
}

TEST_F(Branding, ImageStaysValidAndThePackageFollowsIt) {
  Put("brand.ico", pestub::IcoFile({{64, 64, 32}, {32, 32, 32}}));
  testpkg::SetupFile f = BuildAndRead(Branded(), options_);
  const std::string image = Image(f);
  builder::PeHeaders h = builder::ReadPeHeaders(image);
  ASSERT_EQ(h.sections.size(), 3u);
  const builder::PeSection &text = h.sections[0], &rsrc = h.sections[1], &reloc = h.sections[2];
  // The resource section keeps its place and grows; the relocations move behind it unchanged.
  EXPECT_EQ(rsrc.virtualAddress, layout_.resourceRva);
  EXPECT_EQ(rsrc.rawPointer, layout_.resourceOffset);
  EXPECT_EQ(rsrc.rawSize % 0x200, 0u);
  EXPECT_GE(rsrc.rawSize, rsrc.virtualSize);
  EXPECT_EQ(reloc.virtualAddress, (rsrc.virtualAddress + rsrc.virtualSize + 0xFFF) / 0x1000 * 0x1000);
  EXPECT_EQ(reloc.rawPointer, rsrc.rawPointer + rsrc.rawSize);
  EXPECT_EQ(image.substr(reloc.rawPointer, layout_.relocationData.size()), layout_.relocationData);
  EXPECT_EQ(image.substr(text.rawPointer, text.rawSize), stub_.substr(text.rawPointer, text.rawSize));
  uint32_t a, n;
  h.Directory(image, builder::kRelocationDirectory, &a, &n);
  EXPECT_EQ(a, reloc.virtualAddress);
  EXPECT_EQ(n, layout_.relocationData.size());
  h.Directory(image, builder::kResourceDirectory, &a, &n);
  EXPECT_EQ(a, rsrc.virtualAddress);
  EXPECT_EQ(n, rsrc.virtualSize);
  EXPECT_EQ(U32(image, h.SizeOfImageOffset()), reloc.virtualAddress + 0x1000);
  // Initialised data: the raw sizes of the resource and relocation sections.
  EXPECT_EQ(U32(image, h.InitializedDataOffset()), rsrc.rawSize + reloc.rawSize);
  // The image ends where the last section's data ends; the signature follows (the image is
  // larger than 1012 bytes, so there is no padding).
  EXPECT_EQ(image.size(), reloc.rawPointer + reloc.rawSize);
  // The checksum covers the whole setup file, package included.
  EXPECT_EQ(U32(f.bytes, h.ChecksumOffset()), ReferenceChecksum(f.bytes, h.ChecksumOffset()));
  EXPECT_NE(U32(f.bytes, h.ChecksumOffset()), pestub::kChecksum);
}

TEST_F(Branding, WithVolumesTheChecksumCoversTheSetupFileAlone) {
  Put("brand.ico", pestub::IcoFile({{32, 32, 32}}));
  std::string noise;
  for (uint32_t x = 1; noise.size() < 5000;) noise.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  Put("big.bin", noise);  // does not compress: several volumes
  builder::BuildOptions options = options_;
  options.maxVolumeSize = 100;
  json m = Branded();
  m["files"] = {"a.txt", {{"source", "big.bin"}, {"path", "big.bin"}}};
  m["compression"] = {{"files", "zlib"}};
  ASSERT_EQ(Build(m, options), "");
  const std::string file = ReadFile(setup());
  ASSERT_TRUE(std::filesystem::exists(builder::VolumeName(setup(), 1)));
  const size_t field = builder::ReadPeHeaders(file).ChecksumOffset();
  EXPECT_EQ(U32(file, field), ReferenceChecksum(file, field));
}

TEST_F(Branding, ChecksumIsRightForEverySplitAndOddLengths) {
  std::string bytes;
  for (int i = 0; i < 1001; ++i) bytes.push_back(static_cast<char>(i * 37 + (i >> 3)));
  for (size_t length : {0u, 1u, 2u, 3u, 999u, 1001u}) {
    std::string file = bytes.substr(0, length);
    uint32_t reference = ReferenceChecksum(file + std::string(4, '\0'), length) ;
    for (size_t split : {0u, 1u, 2u, 5u}) {
      if (split > length) continue;
      SCOPED_TRACE(std::to_string(length) + " split at " + std::to_string(split));
      builder::PeChecksum c;
      c.Add(file.substr(0, split));
      c.Add(file.substr(split));
      c.Add(std::string(4, '\0'));
      EXPECT_EQ(c.Value(), reference);
    }
  }
}

TEST_F(Branding, WithoutTheFieldsTheStubStaysByteForByte) {
  testpkg::SetupFile f = BuildAndRead({{"product", "Plain"}, {"files", {"a.txt"}}, {"helpLink", "https://x"}}, options_);
  EXPECT_EQ(f.signatureAt, stub_.size());
  EXPECT_EQ(f.bytes.substr(0, stub_.size()), stub_);
}

TEST_F(Branding, VersionResourceAloneAndDefaults) {
  // A version field without an icon: the icons stay; absent texts are left out; the description
  // defaults to the product's setup.
  testpkg::SetupFile f = BuildAndRead({{"product", "Brand Tool"}, {"files", {"a.txt"}}, {"version", "3"}}, options_);
  const std::string image = Image(f);
  std::vector<builder::Resource> after = builder::ReadResources(image), before = pestub::StubResources();
  for (uint16_t group : {800, 900})
    EXPECT_EQ(Find(after, builder::kGroupIconResource, group)->data, Find(before, builder::kGroupIconResource, group)->data);
  builder::ImageBrandingInfo info = builder::ReadImageBranding(image);
  using Strings = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(info.strings, (Strings{{"FileDescription", "Brand Tool Setup"},
                                   {"FileVersion", "3"},
                                   {"OriginalFilename", "setup.exe"},
                                   {"ProductName", "Brand Tool"},
                                   {"ProductVersion", "3"}}));
  EXPECT_EQ(info.fileVersion[0], 3);
  EXPECT_EQ(info.fileVersion[1] + info.fileVersion[2] + info.fileVersion[3], 0);
}

TEST_F(Branding, VersionNumbers) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t n[4];
  };
  const Case cases[] = {
      {"2.5", true, {2, 5, 0, 0}},          {"1.2.3.4", true, {1, 2, 3, 4}},
      {"65535.0.0.1 beta", true, {65535, 0, 0, 1}}, {"3.0-rc1", true, {3, 0, 0, 0}},
      {"10", true, {10, 0, 0, 0}},          {"v2", false, {}},
      {"", false, {}},                      {"1.2.3.4.5", false, {}},
      {"1.65536", false, {}},               {"1..2", false, {}},
      {"1.2.", false, {}},                  {"99999999999999999999", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint16_t n[4] = {9, 9, 9, 9};
    std::string why;
    EXPECT_EQ(builder::ParseVersionNumbers(c.text, n, &why), c.ok) << why;
    if (c.ok)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(n[i], c.n[i]);
  }
}

TEST_F(Branding, RefusedManifestsAndStubs) {
  Put("brand.ico", pestub::IcoFile({{32, 32, 32}}));
  std::string ico = pestub::IcoFile({{32, 32, 32}});
  std::string outside = ico;
  outside[6 + 12] = '\x7F';  // the image's offset far beyond the file
  Put("outside.ico", outside);
  Put("empty.ico", std::string("\0\0\1\0\0\0", 6));
  Put("not.ico", "BM this is a bitmap");
  // Pixels that happen to hold the package signature, where the installer would find them first.
  std::string signature = pestub::IcoFile({{16, 16, 32}});
  signature.replace(signature.size() - 100, 6, "\x77\x77\x67\x54\x29\x48");
  Put("signature.ico", signature);
  struct Case {
    json extra;
    builder::BuildOptions stub;
    const char* message;
  };
  builder::BuildOptions fake, signedStub, dataAfter, noResources, noRelocations;
  fake.stubPath = Put("fake.exe", "MZ" + std::string(3000, 'x'));  // no PE image behind the MZ
  pestub::Options o;
  o.signedImage = true;
  signedStub.stubPath = Put("signed.exe", pestub::Build(pestub::StubResources(), o));
  o = {};
  o.dataAfterResources = true;
  dataAfter.stubPath = Put("data-after.exe", pestub::Build(pestub::StubResources(), o));
  noResources.stubPath = Put("bare.exe", pestub::Build({}, {}));
  const Case cases[] = {
      {{{"version", "beta"}}, options_, "manifest version: 'beta' is no version number"},
      {{{"version", "1.2.3.4.5"}}, options_, "more than four numbers"},
      {{{"setupIcon", "outside.ico"}}, options_, "setupIcon: "},
      {{{"setupIcon", "outside.ico"}}, options_, "lies outside the file"},
      {{{"setupIcon", "empty.ico"}}, options_, "holds no image"},
      {{{"setupIcon", "not.ico"}}, options_, "not an icon file"},
      {{{"setupIcon", "missing.ico"}}, options_, "missing.ico"},
      {{{"setupIcon", "signature.ico"}}, options_, "hold the bytes of the package signature"},
      {{{"description", std::string("a\0b", 3)}}, options_, "U+0000"},
      {{{"copyright", std::string(40000, 'c')}}, options_, "too long"},
      {{}, fake, "no PE signature"},
      {{}, signedStub, "it is signed; sign the setup file instead"},
      {{}, dataAfter, "section .data follows the resource section and cannot be moved"},
      {{}, noResources, "it has no resources"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.dump());
    std::string error = Build(Branded(c.extra), c.stub);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(setup())) << "a refused build leaves no setup file";
  }
  // Without relocations the resource section is last and simply grows.
  o = {};
  o.relocations = false;
  noRelocations.stubPath = Put("no-reloc.exe", pestub::Build(pestub::StubResources(), o));
  EXPECT_EQ(Build(Branded(), noRelocations), "");
}

void Put32At(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

TEST_F(Branding, DamagedResourceDirectoriesAreRefusedNotOverread) {
  // Each damage, written into the stub's resource directory (root at `at`: its header, then the
  // first type entry at at + 16), must give a BuildError.
  struct Case {
    const char* name;
    void (*damage)(std::string& image, size_t at);
  };
  const Case cases[] = {
      {"entry count beyond the section", [](std::string& b, size_t at) { b[at + 14] = '\xFF'; b[at + 15] = '\x7F'; }},
      {"a type pointing back at the root", [](std::string& b, size_t at) { Put32At(b, at + 20, 0x80000000u); }},
      {"a subdirectory beyond the section", [](std::string& b, size_t at) { Put32At(b, at + 20, 0x8FFFFFF0u); }},
      {"a type entry pointing at data", [](std::string& b, size_t at) { Put32At(b, at + 20, 0x40); }},
      {"a name beyond the section", [](std::string& b, size_t at) { Put32At(b, at + 16, 0xFFFFFF00u); }},
      {"an id beyond 65535", [](std::string& b, size_t at) { Put32At(b, at + 24, 0x00010003u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = stub_;
    c.damage(image, layout_.resourceOffset);
    EXPECT_THROW(builder::ReadResources(image), builder::BuildError);
    EXPECT_THROW(builder::BrandImage(image, builder::Branding{}, "setup.exe"), builder::BuildError);
  }
  // A data entry whose data lies outside every section: the manifest's entry (its RVA and size).
  const std::string manifest = "<assembly>the stub's manifest</assembly>";
  size_t data = stub_.find(manifest);
  ASSERT_NE(data, std::string::npos);
  std::string entry(8, '\0');
  Put32At(entry, 0, static_cast<uint32_t>(layout_.resourceRva + (data - layout_.resourceOffset)));
  Put32At(entry, 4, static_cast<uint32_t>(manifest.size()));
  size_t at = stub_.find(entry, layout_.resourceOffset);
  ASSERT_NE(at, std::string::npos);
  // Far away, and running past the section's virtual size (its file data goes on to the
  // file alignment, but what lies beyond the virtual size is not part of the loaded image).
  const uint32_t end = layout_.resourceRva + builder::ReadPeHeaders(stub_).sections[1].virtualSize;
  for (uint32_t rva : {0x7FFFFFF0u, end - 8}) {
    std::string image = stub_;
    Put32At(image, at, rva);
    EXPECT_THROW(builder::ReadResources(image), builder::BuildError) << std::hex << rva;
  }
}

}  // namespace
