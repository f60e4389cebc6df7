// Everything `vizodiz info` shows of a package, section by section, in the order a person
// reads a setup file: the container, the look, the settings, then each language.
#include "inspect_package.h"

#include "inspect_data.h"
#include "inspect_names.h"
#include "inspect_reader.h"
#include "package/format.h"
#include "package/loader.h"

namespace inspect {

namespace {

// "stored*" marks a preview record whose flags say compressed, because ReadContent reads such a
// record as stored. Method -1 is set when there are too few bytes to reach the envelope's method
// byte.
std::string Storage(const RecordInfo& r) {
  if (!(r.flags & kRecordCompressed)) return "stored";
  if (r.type == kRecordPreview) return "stored*";
  switch (r.method) {
    case -1: return "cut short";
    case kMethodZlib: return "zlib";
    case kMethodBzip2: return "bzip2";
    default: return Fmt("method %d", r.method);
  }
}

void ShowRecords(const PackageFile& p, Report& out) {
  // The widths here match the Fmt calls in the loop and after it, so the columns line up.
  out.Line(Fmt("%-10s %-24s %-9s %10s %10s", "offset", "type", "storage", "length", "content"));
  for (const RecordInfo& r : p.records) {
    std::string name = RecordTypeName(r.type);
    // A per-language record shows its language in parentheses, while a language block shows its
    // own number after its name.
    if (r.language >= 0 && r.type != kRecordLanguageBlock) name += Fmt(" (%d)", r.language);
    if (r.type == kRecordLanguageBlock && r.language >= 0) name += Fmt(" %d", r.language);
    std::string line = Fmt("%-10llu %-24s %-9s %10u %10u", static_cast<unsigned long long>(r.offset), name.c_str(),
                           Storage(r).c_str(), r.length, r.contentSize);
    if (r.length == 0) line += "  empty: skipped";
    else if (r.type == kRecordPreview && (r.flags & kRecordCompressed)) line += "  flags say compressed; read as stored";
    else if (name.compare(0, 5, "type ") == 0) line += "  unknown: skipped";
    if (r.replaced) line += "  replaced by a later one";
    out.Line(line);
    if (!r.problem.empty()) {
      Report::Indent in(out);
      out.Problem(Fmt("%s record at offset %llu: %s", RecordTypeName(r.type).c_str(),
                      static_cast<unsigned long long>(r.offset), r.problem.c_str()));
    }
  }
  // The data section is the last row. Without one, the reason the walk stopped is counted as a
  // problem.
  if (p.hasDataSection)
    out.Line(Fmt("%-10llu %-24s %-9s %10s %10u", static_cast<unsigned long long>(p.dataSectionOffset), "data section", "",
                 "", p.dataSize));
  else
    out.Problem(p.walkProblem);
}

// The record the installer uses for a kind (and language): the last one that is not empty.
const RecordInfo* Effective(const PackageFile& p, uint16_t type, int language = -1) {
  // With the default language of -1, only records that belong to no language match. A later match
  // overwrites an earlier one, so the last non-empty record wins.
  const RecordInfo* found = nullptr;
  for (const RecordInfo& r : p.records)
    if (r.type == type && r.length != 0 && r.language == language) found = &r;
  return found;
}

// Shows a record's content through show, or why it cannot be shown.
template <typename Show>
void WithContent(const RecordInfo* r, const char* absent, Report& out, Show show) {
  // Callers that have already checked the record for null pass "" as absent.
  if (!r) out.Line(absent);
  else if (!r->decoded) out.Line(Fmt("the record at offset %llu cannot be read (see the records above)",
                                     static_cast<unsigned long long>(r->offset)));
  else show(r->content);
}

PictureNumbers ShowPictures(const PackageFile& p, int screenWidth, int screenHeight, Report& out) {
  PictureNumbers numbers;
  out.Section("picture table");
  // numbers stays default-constructed when there is no picture table or it cannot be read; the
  // setup header gets it either way.
  WithContent(Effective(p, kRecordPictureTable), "none", out,
              [&](const std::string& c) { numbers = ShowPictureTable(c, out); });

  out.Section(Fmt("background pictures (chosen for a %d x %d screen)", screenWidth, screenHeight));
  // choice counts down from the entry index that ChooseScreenEntry returned, and each background
  // picture after the table lowers it by one. With a choice of 2, the first two pictures are not
  // chosen and the third is chosen; any later ones are not chosen either, because choice is then
  // -1.
  int choice = -1, index = 0;
  bool tableSeen = false, any = false;
  for (const RecordInfo& r : p.records) {
    // Empty records are skipped here, as they are elsewhere in the walk.
    if (r.length == 0) continue;
    if (r.type == kRecordScreenSizes) {
      tableSeen = true;
      out.Line(Fmt("screen-size table at offset %llu", static_cast<unsigned long long>(r.offset)));
      Report::Indent in(out);
      if (!r.decoded) {
        out.Line("cannot be read (see the records above)");
        // After an unreadable table, choice is -1, so every picture up to the next table counts as
        // not chosen.
        choice = -1;
        continue;
      }
      ShowScreenSizes(r.content, out);
      choice = ChooseScreenEntry(reinterpret_cast<const uint8_t*>(r.content.data()),
                                 static_cast<uint32_t>(r.content.size()), screenWidth, screenHeight);
      // Each table starts its own numbering of the pictures that follow it.
      index = 0;
      continue;
    }
    if (r.type != kRecordBackgroundPicture) continue;
    any = true;
    std::string status;
    if (!tableSeen) status = "never loaded: no screen-size table comes before it";
    else if (choice == 0) status = "chosen";
    else status = "not chosen";
    if (choice >= 0) --choice;
    std::string description;
    if (!r.decoded) description = "cannot be read (see the records above)";
    else {
      try {
        description = DescribeBackgroundPicture(r.content);
      } catch (const Damage& d) {
        description = "damaged";
        out.Problem(Fmt("background picture at offset %llu: %s", static_cast<unsigned long long>(r.offset), d.what()));
      }
    }
    out.Line(Fmt("[%d] at offset %llu: ", index++, static_cast<unsigned long long>(r.offset)) + description + "; " + status);
  }
  // "none" appears only when neither a table nor a picture was met.
  if (!any && !tableSeen) out.Line("none");

  out.Section("title");
  WithContent(Effective(p, kRecordTitleText), "no title text", out, [&](const std::string& c) {
    // The title must contain a NUL inside its record; only the text before the first NUL is shown.
    size_t nul = c.find('\0');
    if (nul == std::string::npos) out.Problem("title text: it does not end inside its record");
    else out.Field("title text", Quote(c.substr(0, nul)));
  });
  out.Line("title style");
  // This indent lasts until the function returns and covers only the title style lines.
  Report::Indent in(out);
  WithContent(Effective(p, kRecordTitleStyle), "none (the title is not drawn)", out,
              [&](const std::string& c) { ShowTitleStyle(c, out); });
  return numbers;
}

// Each entry pairs a per-language record type with the heading printed for it and the function
// that shows its content under a label.
struct ListKind {
  uint16_t type;
  const char* name;
  void (*show)(const std::string&, const std::string&, Report&);
};

}  // namespace

// The sections follow one another in this order on purpose. The picture numbers gathered from the
// picture table go to the setup header. The file lists collected per language go to the data
// section at the end.
void InspectPackage(const PackageFile& package, const std::string& setupPath, const LoaderVerdict& loader, Report& out) {
  out.Section(setupPath);
  out.Field("file size", Fmt("%llu bytes", static_cast<unsigned long long>(package.fileSize)));
  out.Field("package signature", Fmt("at offset %llu, records from offset %llu",
                                     static_cast<unsigned long long>(package.signatureOffset),
                                     static_cast<unsigned long long>(package.signatureOffset + kSignatureSize)));
  out.Field("languages", Fmt("%d", package.languageCount));
  // The loader's refusal is counted as a problem, so the command can fail on it.
  if (loader.loaded) out.Field("installer's loader", "accepts the package");
  else out.Problem("the installer's loader refuses the package: " + loader.error);

  out.Section("setup program");
  ShowSetupProgram(package.program, package.fileSize, out);

  out.Section("records");
  ShowRecords(package, out);

  PictureNumbers pictures = ShowPictures(package, loader.screenWidth, loader.screenHeight, out);

  out.Section("setup header");
  const RecordInfo* header = Effective(package, kRecordSetupHeader);
  // A missing header counts as damage. An empty preview, by contrast, is a normal installation.
  if (!header) out.Problem("the package has no setup header");
  else WithContent(header, "", out, [&](const std::string& c) { ShowSetupHeader(c, pictures, out); });

  const RecordInfo* preview = Effective(package, kRecordPreview);
  out.Section("preview");
  if (!preview) out.Line("no preview record: a normal installation, starting in language 0");
  else WithContent(preview, "", out, [&](const std::string& c) { ShowPreview(c, package.languageCount, out); });

  out.Section("uninstaller");
  WithContent(Effective(package, kRecordUninstallerImage), "no uninstaller image", out,
              [&](const std::string& c) { ShowUninstallerImage(c, out); });

  static const ListKind kLists[] = {{kRecordIniList, "INI list", ShowIniList},
                                    {kRecordRegistryList, "registry list", ShowRegistryList},
                                    {kRecordFileEditList, "file edit list", ShowFileEditList},
                                    {kRecordUninstallData, "uninstall data block", ShowUninstallData},
                                    {kRecordRegistrationValues, "registration values", ShowRegistrationValues}};
  FileLists fileLists;
  // When no decoded header exists, 0xFFFFFFFF is passed to every language block instead.
  uint32_t pages = header && header->decoded ? PagesWithRecords(header->content) : 0xFFFFFFFF;
  for (int language = 0; language < package.languageCount; ++language) {
    const RecordInfo* block = nullptr;
    // ReadPackage numbers each accepted non-empty language block in turn, so at most one record
    // carries this number.
    for (const RecordInfo& r : package.records)
      if (r.type == kRecordLanguageBlock && r.language == language) block = &r;
    out.Section(Fmt("language %d", language));
    // folder is null when the loader gave fewer folders than there are languages, for example
    // after it refused the package.
    const std::string* folder =
        static_cast<size_t>(language) < loader.folders.size() ? &loader.folders[language] : nullptr;
    WithContent(block, "", out, [&](const std::string& c) { ShowLanguageBlock(c, folder, pages, out); });

    out.Line("file list");
    {
      Report::Indent in(out);
      WithContent(Effective(package, kRecordFileList, language), "none", out, [&](const std::string& c) {
        // Each decoded file list is kept with its language, for ShowDataSection after the loop.
        fileLists.emplace_back(language, ShowFileList(c, Fmt("file list of language %d", language), out));
      });
    }
    // Every list kind is printed under every language; "none" is shown where the language has no
    // non-empty record of that kind.
    for (const ListKind& kind : kLists) {
      out.Line(kind.name);
      Report::Indent in(out);
      WithContent(Effective(package, kind.type, language), "none", out, [&](const std::string& c) {
        kind.show(c, Fmt("%s of language %d", kind.name, language), out);
      });
    }
  }

  out.Section("data section");
  // Whether a preview record exists is passed on, along with the file lists gathered above.
  ShowDataSection(package, setupPath, preview != nullptr, fileLists, out);
}

}  // namespace inspect
