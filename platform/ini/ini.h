// INI files with the semantics of the Windows profile functions
// (GetPrivateProfileString, WritePrivateProfileString, section names).
//
// On disk the files are GBK text with CR LF line ends; this interface takes
// and gives UTF-8 texts. Paths are UTF-8, as the file system names them.
//
// Reading rules:
// - "[name]" starts a section (blanks around the name ignored; text after
//   "]" ignored). A line "key=value" in a section is a key; the key and the
//   value are trimmed of blanks, and one pair of matching double or single
//   quotes around the value is removed.
// - Sections and keys match without ASCII case. When a name occurs twice,
//   the first occurrence counts.
// - Lines whose first non-blank character is ";" are comments. Lines with no
//   "=", a "[" line with no "]", and keys before the first section are
//   ignored.
// - Bytes that are not valid GBK read as U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

// A whole INI file read once, for windows that look up several keys.
class IniFile {
 public:
  IniFile() = default;

  // Reads the file. A missing or unreadable file gives an empty IniFile
  // (every lookup then gives its default) and false.
  bool load(const std::string& path);

  // The same from the bytes of a file (GBK).
  void parse(std::string_view gbk_bytes);

  // The value of the key, or nullopt when the section or key is missing.
  std::optional<std::string> find(std::string_view section, std::string_view key) const;

  // The value, or default_value when the section or key is missing; a key
  // present with an empty value gives "".
  std::string value(std::string_view section, std::string_view key,
                    std::string_view default_value = {}) const;

  // The value read as an integer (text::text_to_integer: a text that is not
  // a number gives 0), or default_value when the section or key is missing.
  long long integer(std::string_view section, std::string_view key, long long default_value) const;

  bool has_section(std::string_view section) const;

  // Section names in file order, each name once (its first spelling).
  std::vector<std::string> sections() const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* find_section(std::string_view name) const;
  std::vector<Section> sections_;
};

// One key, read afresh from the file: IniFile::value.
std::string read_key(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view default_value = {});

// One key as an integer: IniFile::integer.
long long read_int(const std::string& path, std::string_view section, std::string_view key,
                   long long default_value);

// Section names of the file in file order; empty for a missing file.
std::vector<std::string> section_names(const std::string& path);

// Sets a key, as WritePrivateProfileString does:
// - an existing key gets the new value in its line (the key keeps its
//   spelling and place);
// - a missing key is added after the last non-blank line of its section;
// - a missing section is added at the end of the file;
// - a missing file is created (owner-only permissions: config.ini may hold
//   the data-file password); a missing folder is a failure.
// Every other line stays byte for byte as it was; new lines end in CR LF.
// The file is replaced atomically (temporary file in the same folder, fsync,
// rename) and keeps its permission bits; on any failure it is unchanged.
// Fails, writing nothing, when the section or key is empty after trimming,
// the section holds "]", the key holds "=" or starts with ";" or "[", any of
// the three holds a line break or NUL, or a text has a character GBK cannot
// encode (it would be stored as "?" otherwise).
bool write_key(const std::string& path, std::string_view section, std::string_view key,
               std::string_view value);

}  // namespace ini
