/*
 * Reads and edits INI files kept in GBK, while callers pass and receive UTF-8. A load reads the
 * whole file, splits it into lines, classifies each decoded line and keeps the sections with their
 * entries in memory. A write works on the raw lines instead: it changes or inserts the lines it
 * needs, leaves the bytes of the others alone, and swaps the result in through a temporary file
 * and a rename. Both sides share the line parser and take the first match of a name, so a written
 * key is the one a later read finds.
 */
#include "platform/ini/ini.h"

#include "platform/text/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ini {
namespace {

// A carriage return counts because a last line may end in one without a newline, and split_lines
// then leaves it in the text.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

using text::same_name;

// Removes one matching pair, so "a" in quotes gives a, while a value opening with one kind and
// closing with the other stays whole. The length check keeps a lone quote from matching itself.
std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Text and ending of all lines, joined in order, give back the file's exact bytes; write_key
// relies on this.
struct RawLine {
  std::string text;    // GBK bytes without the line end
  std::string ending;  // "\r\n", "\n" or "" (last line without one)
};

// Bytes "a\r\nb" give a with "\r\n" and b with "". A final newline adds no empty line after it.
// Searching the undecoded bytes works because a newline is never the second byte of a GBK
// character.
std::vector<RawLine> split_lines(std::string_view bytes) {
  std::vector<RawLine> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t nl = bytes.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back({std::string(bytes.substr(start)), ""});
      break;
    }
    std::size_t end = nl;
    bool crlf = end > start && bytes[end - 1] == '\r';
    if (crlf) --end;
    lines.push_back({std::string(bytes.substr(start, end - start)), crlf ? "\r\n" : "\n"});
    start = nl + 1;
  }
  return lines;
}

// kOther covers blank lines, comments, lines without "=" or with nothing before it, and a "[" that
// is never closed.
enum class Kind { kOther, kSection, kKey };

struct ParsedLine {
  Kind kind = Kind::kOther;
  std::string name;   // section name or key, UTF-8, trimmed
  std::string value;  // for a key: trimmed and unquoted
};

// The line is decoded before it is looked at: in GBK a second byte may be
// "]" or an ASCII letter, which a byte-wise scan would misread.
ParsedLine parse_line(std::string_view gbk_line) {
  ParsedLine p;
  const std::string utf8 = text::gbk_to_utf8(gbk_line);
  std::string_view t = trim(utf8);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return p;
    p.kind = Kind::kSection;
    p.name = std::string(trim(t.substr(1, close - 1)));
    return p;
  }
  // The first "=" divides the line, so "k=a=b" has the value "a=b". A ";" after the value is part
  // of it.
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  std::string_view key = trim(t.substr(0, eq));
  if (key.empty()) return p;
  p.kind = Kind::kKey;
  p.name = std::string(key);
  // Trimmed before unquoting, so blanks inside the quotes survive.
  p.value = std::string(unquote(trim(t.substr(eq + 1))));
  return p;
}

enum class ReadResult { kOk, kMissing, kFailed };

// The whole file. kMissing only when there is no such file.
ReadResult read_file(const std::string& path, std::string* bytes, struct stat* st = nullptr) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The two failures must stay apart: write_key creates a file that is missing, but must not
  // replace one it merely could not read.
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat local;
  if (!st) st = &local;
  // Taken from the open descriptor, so mode and owner belong to the very file whose bytes are
  // read.
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    return ReadResult::kFailed;
  }
  bytes->clear();
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    bytes->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::kOk;
}

// A write may take only part of the bytes, so it goes on with the rest. A result of 0 counts as
// failure, which rules out an endless loop.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string parent_folder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Replaces the file in one step: the old content stays in place until the
// new one is wholly on disk.
bool replace_file(const std::string& path, std::string_view bytes, const struct stat* old) {
  const std::string folder = parent_folder(path);
  // In the target's own folder, because rename cannot cross file systems. mkostemp writes the real
  // name into this string, which the rename and the unlink then use.
  std::string temp = folder + "/" + text::temporary_file_template(path.substr(path.rfind('/') + 1), "ini");
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  if (old) {
    // mkostemp creates the file for its owner only, so the old permissions are copied; the mask
    // drops the file-type bits.
    ok = ok && ::fchmod(fd, old->st_mode & 07777) == 0;
    if (ok && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()))
      (void)!::fchown(fd, old->st_uid, old->st_gid);  // only root can; others keep theirs
  }
  // Must come before the rename: otherwise a crash could leave the new name on disk without its
  // content.
  ok = ok && ::fsync(fd) == 0;
  // The close stands first so that the descriptor is released even when an earlier step failed.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // makes the rename itself durable
    ::close(dir);
  }
  return true;
}

// A break inside a value would become lines of its own: "x\n[y]" would open a new section. The
// explicit length 3 keeps the NUL in the set.
bool has_line_break_or_nul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// UTF-8 -> GBK only when every character survives the trip.
bool encode_exactly(std::string_view utf8, std::string* gbk) {
  *gbk = text::utf8_to_gbk(utf8);
  return text::gbk_to_utf8(*gbk) == utf8;
}

}  // namespace

// ---- reading -----------------------------------------------------------------

void IniFile::parse(std::string_view gbk_bytes) {
  sections_.clear();
  // Null before the first header and inside a repeated section, so keys found there are dropped.
  Section* current = nullptr;
  for (const RawLine& line : split_lines(gbk_bytes)) {
    ParsedLine p = parse_line(line.text);
    if (p.kind == Kind::kSection) {
      // A repeated section is not read: the first one of a name counts.
      current = find_section(p.name) ? nullptr : &sections_.emplace_back(Section{p.name, {}});
    } else if (p.kind == Kind::kKey && current) {
      current->entries.push_back({std::move(p.name), std::move(p.value)});
    }
  }
}

// On failure the sections are emptied, so nothing from an earlier load remains. The one-shot
// readers below ignore the result and thus get their defaults.
bool IniFile::load(const std::string& path) {
  std::string bytes;
  if (read_file(path, &bytes) != ReadResult::kOk) {
    sections_.clear();
    return false;
  }
  parse(bytes);
  return true;
}

const IniFile::Section* IniFile::find_section(std::string_view name) const {
  name = trim(name);
  for (const Section& s : sections_)
    if (same_name(s.name, name)) return &s;
  return nullptr;
}

// An entry "k=" is found with an empty value; only an absent key or section gives nullopt. Of
// repeated keys the first counts.
std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const {
  const Section* s = find_section(section);
  if (!s) return std::nullopt;
  key = trim(key);
  for (const Entry& e : s->entries)
    if (same_name(e.key, key)) return e.value;
  return std::nullopt;
}

std::string IniFile::value(std::string_view section, std::string_view key,
                           std::string_view default_value) const {
  auto v = find(section, key);
  return v ? *v : std::string(default_value);
}

long long IniFile::integer(std::string_view section, std::string_view key,
                           long long default_value) const {
  auto v = find(section, key);
  // The default stands in for a missing key only; a value that is present, even empty, goes to the
  // conversion.
  return v ? text::text_to_integer(*v) : default_value;
}

bool IniFile::has_section(std::string_view section) const { return find_section(section) != nullptr; }

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::string read_key(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view default_value) {
  IniFile f;
  f.load(path);
  return f.value(section, key, default_value);
}

long long read_int(const std::string& path, std::string_view section, std::string_view key,
                   long long default_value) {
  IniFile f;
  f.load(path);
  return f.integer(section, key, default_value);
}

std::vector<std::string> section_names(const std::string& path) {
  IniFile f;
  f.load(path);
  return f.sections();
}

// ---- writing -----------------------------------------------------------------

bool write_key(const std::string& path, std::string_view section, std::string_view key,
               std::string_view value) {
  section = trim(section);
  key = trim(key);
  if (section.empty() || key.empty()) return false;
  if (has_line_break_or_nul(section) || has_line_break_or_nul(key) || has_line_break_or_nul(value))
    return false;
  // Such names would not read back as written: "]" ends a header early, "=" splits the key, and a
  // leading ";" or "[" makes the line a comment or a header.
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
      key.front() == ';' || key.front() == '[')
    return false;
  std::string section_gbk, key_gbk, value_gbk;
  if (!encode_exactly(section, &section_gbk) || !encode_exactly(key, &key_gbk) ||
      !encode_exactly(value, &value_gbk))
    return false;

  // A link to the file is written through, as an editor would.
  std::string target = path;
  // Resolved first because rename would replace the link itself. A link whose target is missing
  // fails here.
  struct stat link_st;
  if (::lstat(path.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return false;
    target = resolved;
  }

  std::string bytes;
  struct stat st;
  ReadResult read = read_file(target, &bytes, &st);
  if (read == ReadResult::kFailed) return false;
  // A missing file leaves bytes empty and st unfilled, so the code below starts from no lines and
  // passes no old attributes on.
  const bool exists = read == ReadResult::kOk;
  // A file the user may not write stays as it is, as the profile functions
  // leave it (the rename below would otherwise replace it).
  if (exists && ::access(target.c_str(), W_OK) != 0) return false;

  std::vector<RawLine> lines = split_lines(bytes);
  std::vector<ParsedLine> parsed;
  parsed.reserve(lines.size());
  for (const RawLine& l : lines) parsed.push_back(parse_line(l.text));

  // The line count stands for "not found". Lines and parsed share their indexes until a line is
  // inserted.
  std::size_t header = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (parsed[i].kind == Kind::kSection && same_name(parsed[i].name, section)) {
      header = i;
      break;
    }
  }

  // Only the file's last line can lack an ending; without one, the line added next would run on in
  // the same line.
  auto end_line = [](RawLine& l) {
    if (l.ending.empty()) l.ending = "\r\n";
  };

  if (header == lines.size()) {
    if (!lines.empty()) end_line(lines.back());
    lines.push_back({"[" + section_gbk + "]", "\r\n"});
    lines.push_back({key_gbk + "=" + value_gbk, "\r\n"});
  } else {
    // One past the section's last line: the next header, or the end of the file. The same value in
    // found means the key is absent.
    std::size_t end = header + 1;
    while (end < lines.size() && parsed[end].kind != Kind::kSection) ++end;
    std::size_t found = end;
    for (std::size_t i = header + 1; i < end; ++i) {
      if (parsed[i].kind == Kind::kKey && same_name(parsed[i].name, key)) {
        found = i;
        break;
      }
    }
    if (found != end) {
      // "=" (0x3D) is never part of a GBK character, so the first one ends the key.
      const std::string& old = lines[found].text;
      std::string_view old_key = trim(std::string_view(old).substr(0, old.find('=')));
      // The key keeps its old spelling and the line its old ending, but blanks around them go: "
      // Key = 1" set to 2 becomes "Key=2". The new text is complete before it replaces the one
      // old_key points into.
      lines[found].text = std::string(old_key) + "=" + value_gbk;
    } else {
      // A new key goes after the last non-blank line. With "[a]", "x=1", an empty line and "[b]",
      // last is 1 and the key lands at index 2, above the empty line. A section without content
      // takes it right below its header.
      std::size_t last = header;
      for (std::size_t i = header + 1; i < end; ++i)
        if (!trim(lines[i].text).empty()) last = i;
      end_line(lines[last]);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                   RawLine{key_gbk + "=" + value_gbk, "\r\n"});
    }
  }

  std::string out;
  out.reserve(bytes.size() + key_gbk.size() + value_gbk.size() + section_gbk.size() + 16);
  for (const RawLine& l : lines) {
    out += l.text;
    out += l.ending;
  }
  // A new file gets mkstemp's owner-only mode.
  return replace_file(target, out, exists ? &st : nullptr);
}

}  // namespace ini
