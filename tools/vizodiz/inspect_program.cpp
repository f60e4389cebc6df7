// The setup program in front of the package, as Windows shows it: its icon, its version
// resource and its signature.
#include "builder/branding.h"
#include "builder/builder.h"
#include "builder/pe_image.h"
#include "inspect.h"

namespace inspect {

namespace {

// A UTF-8 text in quotes, with quotes, backslashes and control characters escaped.
std::string QuoteUtf8(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    // Unlike Plain, this escapes backslashes and keeps bytes above 0x7E, so multibyte UTF-8
    // sequences pass through unchanged.
    if (c == '"' || c == '\\') out += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c == 0x7F) out += Fmt("\\x%02X", c);
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

std::string Version(const uint16_t* n) { return Fmt("%u.%u.%u.%u", n[0], n[1], n[2], n[3]); }

}  // namespace

void ShowSetupProgram(const std::string& program, uint64_t fileSize, Report& out) {
  builder::PeHeaders headers;
  try {
    headers = builder::ReadPeHeaders(program);
  } catch (const builder::BuildError& e) {
    // Without readable PE headers nothing else is shown, because the certificate lookup below
    // needs the headers.
    out.Line(Fmt("not a Windows program: %s", e.what()));
    return;
  }
  try {
    builder::ImageBrandingInfo info = builder::ReadImageBranding(program);
    if (!info.hasIcon) {
      out.Field("icon", "none");
    } else {
      out.Field("icon", Fmt("group %s, %zu image(s)", info.iconGroup.Describe().c_str(), info.iconImages.size()));
      Report::Indent in(out);
      for (const std::string& image : info.iconImages) out.Line(image);
    }
    if (!info.hasVersion) {
      out.Field("version resource", "none");
    } else {
      out.Field("file version", Version(info.fileVersion));
      out.Field("product version", Version(info.productVersion));
      for (const auto& s : info.strings) out.Field(s.first, QuoteUtf8(s.second));
    }
  } catch (const builder::BuildError& e) {
    // Damaged resources take one line but do not stop the signature check below.
    out.Line(Fmt("its resources cannot be read: %s", e.what()));
  }
  uint32_t at, size;
  headers.Directory(program, builder::kCertificateDirectory, &at, &size);
  std::string table = Fmt("a certificate table at offset %u, %u bytes", at, size);
  // Both zero means there is no certificate table. Testing size against fileSize - at, only once
  // at <= fileSize holds, avoids overflowing a sum. For example, at 5000 with size 200 in a
  // 5100-byte file gives 200 > 100, which runs past the end.
  if (!at && !size) out.Field("signature", "none");
  else if (at > fileSize || size > fileSize - at) out.Field("signature", table + ", running past the end of the file");
  else if (at < program.size()) out.Field("signature", table + ", inside the program, before the package");
  else out.Field("signature", table + ", after the package");
}

}  // namespace inspect
