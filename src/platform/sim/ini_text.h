// The text of a profile (INI) file, read and edited as Windows does: "[section]" lines open a
// section, "key=value" lines inside it are its keys, lines starting with ';' are comments and
// other lines are ignored. Names are matched without regard to case; only the first section of
// a name is looked into. Edits change the lines concerned and keep every other byte.
#pragma once
#include <string>
#include <vector>

namespace sim {

class IniText {
 public:
  explicit IniText(std::string bytes);

  const std::string& Bytes() const { return bytes_; }

  // The section names in file order, each name once.
  std::vector<std::string> SectionNames() const;
  // The key names of the section, each once; false when the file has no such section.
  bool KeyNames(const std::string& section, std::vector<std::string>* names) const;
  // The value as written, without the blanks around it; false when the key is absent.
  bool Value(const std::string& section, const std::string& key, std::string* value) const;

  // Replaces the key's line, or adds the line at the end of the section, or adds the section
  // at the end of the file. New lines end in CR LF.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  // Removes the key's lines from the section; false when there was nothing to remove.
  bool DeleteKey(const std::string& section, const std::string& key);
  // Removes every section of that name with all its lines; false when there was none.
  bool DeleteSection(const std::string& section);

 private:
  struct Line {
    size_t begin;  // first byte
    size_t end;    // the line terminator, or the end of the file
    size_t next;   // the next line's first byte
  };
  struct Key {
    size_t line;
    std::string name;
    std::string value;
  };
  struct Section {
    std::string name;
    size_t header;           // line of "[name]"
    size_t last;             // the section's last line that is not blank
    size_t end;              // line of the next header, or the line count
    std::vector<Key> keys;
  };

  void Parse();
  const Section* Find(const std::string& name) const;
  void Replace(size_t begin, size_t end, const std::string& text);

  std::string bytes_;
  std::vector<Line> lines_;
  std::vector<Section> sections_;
};

// Blanks around a name or value: spaces, tabs, vertical tabs and form feeds.
std::string TrimBlanks(const std::string& text);
bool SameText(const std::string& a, const std::string& b);

}  // namespace sim
