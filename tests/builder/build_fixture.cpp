/*
 * Gives each builder test its own temporary folder, which holds a small generated stub, the input
 * files the test writes, and the built output. The constructor creates the folder and the stub
 * before any test body runs, and the destructor removes the whole folder. Build fills in the stub
 * and output paths only when the options leave them empty, then runs the builder. BuildAndRead
 * also reads the finished setup file back and throws when the build fails. TinyBmp produces an
 * uncompressed 24-bit bitmap for tests that need image data.
 */
#include "builder/build_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "builder/pe_stub.h"

namespace fs = std::filesystem;

BuildTest::BuildTest() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array rather
  // than a string literal.
  char pattern[] = "/tmp/vizodiz-builder-XXXXXX";
  folder_ = mkdtemp(pattern);
  // Creates the out sub-folder so that the default output path setup() already has its parent
  // folder.
  fs::create_directories(folder_ + "/out");
  // A small PE image with the stub's kinds of resources, so that a manifest that brands the
  // setup file builds too; no two neighbouring bytes of its pixels are equal, so it never
  // holds the signature (which starts with two 0x77).
  stubBytes_ = pestub::Build(pestub::StubResources());
  // Throwing here fails every test at construction, because the container tests depend on a stub
  // that does not contain this six-byte sequence.
  if (stubBytes_.find("\x77\x77\x67\x54\x29\x48") != std::string::npos) throw std::logic_error("the test stub holds the signature");
  // stub_ keeps the path for the builder; stubBytes_ keeps the bytes so that tests can cut or
  // patch their own copies.
  stub_ = Put("stub.exe", stubBytes_);
}

BuildTest::~BuildTest() {
  // The error_code overload keeps the destructor from throwing when the removal fails.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string BuildTest::Put(const std::string& name, const std::string& content) {
  fs::path p = fs::path(folder_) / name;
  // Creating the parent folders lets names such as "sub/dir/x.bin" work.
  fs::create_directories(p.parent_path());
  // Binary mode writes the bytes unchanged. The temporary stream is flushed and closed at the end
  // of the statement, before the path is returned.
  std::ofstream(p, std::ios::binary) << content;
  return p.string();
}

std::string BuildTest::Build(const nlohmann::json& manifest, builder::BuildOptions options) {
  if (options.stubPath.empty()) options.stubPath = stub_;
  if (options.outputPath.empty()) options.outputPath = setup();
  std::string error;
  if (builder::BuildPackage(manifest, folder_, options, &error)) return std::string();
  // A failed build always returns non-empty text, because callers treat an empty string as
  // success.
  return error.empty() ? "failed without a reason" : error;
}

testpkg::SetupFile BuildTest::BuildAndRead(const nlohmann::json& manifest, builder::BuildOptions options) {
  std::string error = Build(manifest, options);
  if (!error.empty()) throw std::runtime_error("build failed: " + error);
  // options is this function's own copy, and Build received it by value, so the defaults Build
  // filled in are not visible here; the same default path is chosen again.
  return testpkg::ReadSetupFile(options.outputPath.empty() ? setup() : options.outputPath);
}

std::string TinyBmp(int width, int height) {
  // Writes the n low bytes of v little-endian; bytes past the fourth are zero, so n = 16 writes
  // sixteen zero bytes.
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(i < 4 ? v >> (8 * i) : 0));
  };
  // Each row is rounded up to a multiple of four bytes; for example, width 5 gives 15 bytes, and
  // (15 + 3) / 4 * 4 = 16.
  uint32_t row = static_cast<uint32_t>((width * 3 + 3) / 4 * 4), pixels = row * static_cast<uint32_t>(height);
  std::string b = "BM";
  // The file size is the 14-byte file header plus the 40-byte info header (54 bytes), plus the
  // pixel bytes.
  le(b, 54 + pixels, 4);
  le(b, 0, 4);
  le(b, 54, 4);
  le(b, 40, 4);
  le(b, static_cast<uint32_t>(width), 4);
  le(b, static_cast<uint32_t>(height), 4);
  le(b, 1, 2);
  le(b, 24, 2);
  le(b, 0, 4);
  le(b, pixels, 4);
  le(b, 0, 16);
  // Pixel bytes step by 7 modulo 256 (0, 7, …, 252, 3), so the content varies without needing a
  // table.
  for (uint32_t i = 0; i < pixels; ++i) b.push_back(static_cast<char>(i * 7));
  return b;
}
