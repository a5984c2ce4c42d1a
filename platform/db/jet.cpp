/*
 * Translates one Jet SQL statement into SQLite's dialect. translate_jet splits the text into
 * tokens and lists the significant ones; early steps then mark tokens to drop or replace, and a
 * final pass writes the output, translating the remaining tokens as it goes. TOP is the one part
 * that moves: its count waits on a stack until its select ends and is written there as LIMIT.
 * Tokens are views into the caller's text, which must stay alive during the call. A refused
 * statement gives no result and a short reason.
 */
#include "platform/db/jet.h"

#include "platform/db/schema.h"

#include <QDate>

#include <cstdio>
#include <cstring>
#include <vector>

namespace db {
namespace {

// String is text in single quotes, Quoted a name in double quotes or backquotes. Punct takes
// whatever no other kind claims.
enum class Tok { Space, Comment, Word, Number, String, Quoted, Bracket, Date, Param, Identity, Punct };

// The text keeps its delimiters, so code that needs the inside cuts off the first and last
// character. Joined in order, the tokens give the statement back.
struct Token {
  Tok kind;
  std::string_view text;
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Bytes of a UTF-8 sequence count as name characters, as SQLite counts them.
bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
// "$" may continue a name but not start one; tokenize refuses a leading "$" before a name
// character as a parameter.
bool is_name_char(char c) { return is_name_start(c) || is_digit(c) || c == '$'; }

// Only the first argument is folded to capitals, so the word passed in must be written in capitals
// or it cannot match.
bool equals_word(std::string_view a, const char* word) {
  const std::size_t n = std::strlen(word);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

// Returns false so that a caller can set the reason and fail in one statement; the error pointer
// may be null.
bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Splits the statement into tokens; false for an unterminated literal or a
// parameter form other than "?".
bool tokenize(std::string_view s, std::vector<Token>* out, std::string* error) {
  // The order of the tests matters: comments must be tried before "-" and "/" reach the last
  // branch as operators. Each branch has to move i forward or return, or the loop would not end.
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const std::size_t start = i;
    const char c = s[i];
    Tok kind;
    if (is_space(c)) {
      while (i < n && is_space(s[i])) ++i;
      kind = Tok::Space;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      kind = Tok::Comment;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) return fail(error, "unterminated comment");
      i = end + 2;
      kind = Tok::Comment;
    } else if (c == '\'' || c == '"' || c == '`') {
      ++i;
      for (;;) {
        if (i >= n) return fail(error, "unterminated quoted text");
        if (s[i] == c) {
          // A doubled quote stands for the character itself, so 'it''s' stays one token.
          if (i + 1 < n && s[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      kind = c == '\'' ? Tok::String : Tok::Quoted;
    } else if (c == '[') {
      const std::size_t end = s.find(']', i + 1);
      if (end == std::string_view::npos) return fail(error, "unterminated [name]");
      i = end + 1;
      kind = Tok::Bracket;
    } else if (c == '#') {
      const std::size_t end = s.find('#', i + 1);
      if (end == std::string_view::npos) return fail(error, "unterminated #date#");
      i = end + 1;
      kind = Tok::Date;
    } else if (c == '?') {
      ++i;
      if (i < n && is_digit(s[i])) return fail(error, "numbered parameters are not supported");
      kind = Tok::Param;
    } else if (c == '@') {
      static constexpr std::string_view kIdentity = "@@IDENTITY";
      // The character after it is checked too, so that @@IDENTITY2 is refused rather than split
      // into @@IDENTITY and 2.
      if (n - i >= kIdentity.size() && equals_word(s.substr(i, kIdentity.size()), "@@IDENTITY") &&
          (i + kIdentity.size() == n || !is_name_char(s[i + kIdentity.size()]))) {
        i += kIdentity.size();
        kind = Tok::Identity;
      } else {
        return fail(error, "named parameters are not supported");
      }
    } else if ((c == ':' || c == '$') && i + 1 < n && is_name_char(s[i + 1])) {
      return fail(error, "named parameters are not supported");
    } else if (is_digit(c) || (c == '.' && i + 1 < n && is_digit(s[i + 1]))) {
      while (i < n && is_digit(s[i])) ++i;
      if (i < n && s[i] == '.') {
        ++i;
        while (i < n && is_digit(s[i])) ++i;
      }
      if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is read ahead with j and taken only when a digit follows: 2e+3 is one
        // number, while 2em is the number 2 and the word em.
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && is_digit(s[j])) {
          i = j;
          while (i < n && is_digit(s[i])) ++i;
        }
      }
      kind = Tok::Number;
    } else if (is_name_start(c)) {
      while (i < n && is_name_char(s[i])) ++i;
      kind = Tok::Word;
    } else {
      static const char* const two[] = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
      // One character is the default. The pairs are kept whole because rewrite_day_ranges compares
      // an operator with the full token text.
      i += 1;
      for (const char* t : two) {
        if (start + 1 < n && s[start] == t[0] && s[start + 1] == t[1]) {
          i = start + 2;
          break;
        }
      }
      kind = Tok::Punct;
    }
    out->push_back({kind, s.substr(start, i - start)});
  }
  return true;
}

bool significant(const Token& t) { return t.kind != Tok::Space && t.kind != Tok::Comment; }

bool is_punct(const Token& t, char c) {
  return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == c;
}
bool is_word(const Token& t, const char* w) { return t.kind == Tok::Word && equals_word(t.text, w); }

// Reads a run of digits as a number; false when there is none or it is
// out of range.
bool read_int(std::string_view s, std::size_t* pos, int max_digits, int* value) {
  // Works on copies, so that position and value stay untouched on failure.
  std::size_t i = *pos;
  int v = 0;
  int digits = 0;
  while (i < s.size() && is_digit(s[i])) {
    // A run longer than the limit fails instead of being cut: "123" with a limit of 2 is refused.
    // The limit also keeps v from overflowing.
    if (++digits > max_digits) return false;
    v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (digits == 0) return false;
  *pos = i;
  *value = v;
  return true;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct DateParts {
  int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
};

// #y-m-d#, #y/m/d#, with an optional " h:m" or " h:m:s"; false for anything
// else.
bool parse_date(std::string_view lit, DateParts* parts) {
  // The tokenizer ends a date only at a second "#", so there are at least two characters to cut
  // off.
  std::string_view body = lit.substr(1, lit.size() - 2);
  while (!body.empty() && is_space(body.front())) body.remove_prefix(1);
  while (!body.empty() && is_space(body.back())) body.remove_suffix(1);
  std::size_t i = 0;
  int y, m, d, hh = 0, mm = 0, ss = 0;
  const std::size_t year_start = i;
  // Exactly four digits are required, which refuses day-first or month-first forms such as
  // #1/2/2024#.
  if (!read_int(body, &i, 4, &y) || i - year_start != 4) return false;
  if (i >= body.size() || (body[i] != '-' && body[i] != '/')) return false;
  // The second separator must equal the first: 2024/1/5 passes, 2024-1/5 does not.
  const char sep = body[i++];
  if (!read_int(body, &i, 2, &m)) return false;
  if (i >= body.size() || body[i] != sep) return false;
  ++i;
  if (!read_int(body, &i, 2, &d)) return false;
  // Trailing blanks are already gone, so more text here has to be a time with at least hours and
  // minutes. Without one the time stays midnight.
  if (i < body.size()) {
    if (!is_space(body[i])) return false;
    while (i < body.size() && is_space(body[i])) ++i;
    if (!read_int(body, &i, 2, &hh)) return false;
    if (i >= body.size() || body[i] != ':') return false;
    ++i;
    if (!read_int(body, &i, 2, &mm)) return false;
    if (i < body.size()) {
      if (body[i] != ':') return false;
      ++i;
      if (!read_int(body, &i, 2, &ss)) return false;
    }
    if (i != body.size()) return false;
  }
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  // February gets its 29th day here: 2024-02-29 passes and 2023-02-29 is refused.
  const int month_days = days[m - 1] + (m == 2 && leap(y) ? 1 : 0);
  if (d > month_days || hh > 23 || mm > 59 || ss > 59) return false;
  *parts = {y, m, d, hh, mm, ss};
  return true;
}

// The date literal as the station's stored date text.
bool translate_date(std::string_view lit, std::string* out) {
  DateParts p;
  if (!parse_date(lit, &p)) return false;
  char buf[80];
  // #2024-1-5# becomes '2024-01-05 00:00:00'. The zero padding makes comparison as text follow the
  // order of the dates.
  std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:%02d'", p.y, p.m, p.d, p.hh, p.mm, p.ss);
  out->append(buf);
  return true;
}

// The start of the day `offset` days after the literal's day, as stored.
std::string day_start_text(const DateParts& p, int offset) {
  // QDate carries over month and year ends: one day after 2024-12-31 is 2025-01-01.
  const QDate day = QDate(p.y, p.m, p.d).addDays(offset);
  char buf[40];
  std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d 00:00:00'", day.year(), day.month(), day.day());
  return buf;
}

void append_quoted_name(std::string* out, std::string_view name) { out->append(schema::quote_name(name)); }

// Goes by the first word alone; anything not listed, ALTER included, is Other.
StatementKind kind_of(const Token& first) {
  if (is_word(first, "SELECT") || is_word(first, "WITH")) return StatementKind::Select;
  if (is_word(first, "INSERT") || is_word(first, "REPLACE")) return StatementKind::Insert;
  if (is_word(first, "UPDATE")) return StatementKind::Update;
  if (is_word(first, "DELETE")) return StatementKind::Delete;
  return StatementKind::Other;
}

// The depth is the number of open parentheses where the TOP stood; it tells which closing
// parenthesis ends that select.
struct PendingLimit {
  int depth;
  std::string_view count;
};

// dateDiff('d', column, date) compared with 0 by "=", "<=" or ">=" (the
// date a literal or Now()): the same day range as a comparison of the
// column itself, which an index on it serves; a function call hides the
// column from the index. datediff gives the days from the column's day to
// the date's, so
//   = 0   ->  column >= day start AND column < next day start
//   <= 0  ->  column >= day start        (on or after the day)
//   >= 0  ->  column < next day start    (on or before the day)
// A NULL column fails both forms alike. The bounds of Now() are computed
// from the station clock each time the statement runs (station_day_start).
// Every other use of datediff stays the function: another interval, another
// comparison, the date first, or an operator that binds tighter on either
// side.
void rewrite_day_ranges(const std::vector<Token>& toks, const std::vector<std::size_t>& sig, std::vector<bool>* skip,
                        std::vector<std::string>* replacement, std::vector<bool>* replaced) {
  // Positions here count significant tokens, so blanks and comments between the parts do not
  // matter. Past the end it gives null, which must be tested before use.
  auto at = [&](std::size_t p) -> const Token* { return p < sig.size() ? &toks[sig[p]] : nullptr; };
  auto word_in = [](const Token* t, std::initializer_list<const char*> words) {
    if (!t || t->kind != Tok::Word) return false;
    for (const char* w : words)
      if (equals_word(t->text, w)) return true;
    return false;
  };
  for (std::size_t p = 0; p < sig.size(); ++p) {
    if (!is_word(toks[sig[p]], "DATEDIFF") || (*skip)[sig[p]]) continue;
    // What stands before: the start of a condition.
    const Token* before = p > 0 ? at(p - 1) : nullptr;
    // With something like "1 +" in front, the sum and not datediff is what gets compared, so such
    // a call is left alone.
    if (!before || !(is_punct(*before, '(') || word_in(before, {"WHERE", "AND", "OR", "NOT", "ON", "HAVING", "WHEN"})))
      continue;
    std::size_t q = p + 1;
    if (!at(q) || !is_punct(*at(q), '(')) continue;
    ++q;
    const Token* interval = at(q++);
    // Token text includes the quotes, hence the quotes in the comparison.
    if (!interval || interval->kind != Tok::String || !(interval->text == "'d'" || interval->text == "'D'")) continue;
    if (!at(q) || !is_punct(*at(q), ',')) continue;
    ++q;
    // The column: a name, optionally qualified.
    std::string column;
    bool name_ok = false;
    for (;;) {
      const Token* n = at(q);
      if (!n || !(n->kind == Tok::Word || n->kind == Tok::Bracket || n->kind == Tok::Quoted)) break;
      // These words are values or a function, not columns, though they arrive as ordinary words.
      if (n->kind == Tok::Word && word_in(n, {"NOW", "NULL", "TRUE", "FALSE"})) break;
      if (n->kind == Tok::Bracket) {
        const std::string_view inner = n->text.substr(1, n->text.size() - 2);
        if (inner.empty()) break;
        // The finished range goes to the output as it is, without passing through the main pass,
        // so a [name] must be converted here.
        column += schema::quote_name(inner);
      } else {
        column.append(n->text);
      }
      ++q;
      if (at(q) && is_punct(*at(q), '.')) {
        column += '.';
        ++q;
        continue;
      }
      name_ok = true;
      break;
    }
    // Requiring the comma directly after the name rules out expressions such as t + 1 as the
    // column.
    if (!name_ok || !at(q) || !is_punct(*at(q), ',')) continue;
    ++q;
    // The date: a literal or Now().
    std::string lo, hi;
    const Token* date = at(q);
    if (date && date->kind == Tok::Date) {
      DateParts parts;
      if (!parse_date(date->text, &parts)) continue;  // the main pass refuses it
      // A time in the literal is dropped, as datediff compares days. #2024-01-31 15:30# gives
      // '2024-01-31 00:00:00' and '2024-02-01 00:00:00'.
      lo = day_start_text(parts, 0);
      hi = day_start_text(parts, 1);
      ++q;
    } else if (word_in(date, {"NOW"}) && at(q + 1) && is_punct(*at(q + 1), '(') && at(q + 2) &&
               is_punct(*at(q + 2), ')')) {
      lo = "station_day_start(now(), 0)";
      hi = "station_day_start(now(), 1)";
      q += 3;
    } else {
      continue;
    }
    if (!at(q) || !is_punct(*at(q), ')')) continue;
    ++q;
    const Token* op = at(q++);
    if (!op || op->kind != Tok::Punct || !(op->text == "=" || op->text == "<=" || op->text == ">=")) continue;
    const Token* zero = at(q);
    if (!zero || zero->kind != Tok::Number || zero->text != "0") continue;
    // An operator after the zero, as in "= 0 + x", would change the comparison. The end of the
    // statement, a closing parenthesis or one of these words shows that the condition is complete.
    const Token* after = at(q + 1);
    if (after && !is_punct(*after, ')') &&
        !word_in(after, {"AND", "OR", "ORDER", "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "THEN",
                         "ELSE", "END", "WHEN"}))
      continue;
    // The parentheses keep both halves together; without them a NOT in front would negate just the
    // first. datediff('d', t, #2024-01-31#) = 0 becomes (t >= '2024-01-31 00:00:00' AND t <
    // '2024-02-01 00:00:00').
    std::string range = "(";
    if (op->text == "=") range += column + " >= " + lo + " AND " + column + " < " + hi;
    else if (op->text == "<=") range += column + " >= " + lo;
    else range += column + " < " + hi;
    range += ")";
    (*replacement)[sig[p]] = std::move(range);
    (*replaced)[sig[p]] = true;
    // The range hangs on the DATEDIFF token, and everything after it up to the zero is dropped,
    // blanks included. The search then goes on behind the zero.
    for (std::size_t i = sig[p] + 1; i <= sig[q]; ++i) (*skip)[i] = true;
    p = q;
  }
}

}  // namespace

// A plain search in the translated text: case matters, and a name is also found inside a longer
// one or a literal.
bool JetStatement::mentions(std::string_view name) const { return sql.find(name) != std::string::npos; }

std::optional<JetStatement> translate_jet(std::string_view jet, std::string* error) {
  std::vector<Token> toks;
  toks.reserve(jet.size() / 3 + 4);
  if (!tokenize(jet, &toks, error)) return std::nullopt;

  // Significant tokens by index; trailing blanks, comments and one ";" go.
  std::vector<std::size_t> sig;
  sig.reserve(toks.size());
  for (std::size_t i = 0; i < toks.size(); ++i)
    if (significant(toks[i])) sig.push_back(i);
  // Only one semicolon is removed, so "SELECT 1;;" still holds one and is refused below.
  if (!sig.empty() && is_punct(toks[sig.back()], ';')) sig.pop_back();
  if (sig.empty()) {
    fail(error, "empty statement");
    return std::nullopt;
  }
  // Cutting off a trailing comment matters for TOP: a LIMIT appended after "-- note" would become
  // part of the comment.
  const std::size_t end = sig.back() + 1;  // tokens [0, end) are the statement
  for (std::size_t k : sig)
    if (is_punct(toks[k], ';')) {
      fail(error, "only one statement per call");
      return std::nullopt;
    }

  // These three run parallel to toks. skip is tested before replaced in the main pass, so a token
  // marked in both would vanish.
  std::vector<bool> skip(end, false);
  std::vector<std::string> replacement(end);
  std::vector<bool> replaced(end, false);
  // Position in `sig` of the token after/before one.
  auto sig_at = [&](std::size_t p) -> const Token* { return p < sig.size() ? &toks[sig[p]] : nullptr; };

  JetStatement result;
  result.kind = kind_of(toks[sig[0]]);

  // Drops a token and the blank after it.
  auto drop = [&](std::size_t i) {
    skip[i] = true;
    // Taking the blank along leaves "DELETE FROM t", with a single space, of "DELETE * FROM t".
    if (i + 1 < end && toks[i + 1].kind == Tok::Space) skip[i + 1] = true;
  };

  // DELETE * FROM
  if (result.kind == StatementKind::Delete && sig.size() >= 3 && is_punct(toks[sig[1]], '*') &&
      is_word(toks[sig[2]], "FROM"))
    drop(sig[1]);

  // ALTER TABLE t ADD [COLUMN] c <type> [(n)]
  if (sig.size() >= 6 && is_word(toks[sig[0]], "ALTER") && is_word(toks[sig[1]], "TABLE") &&
      is_word(toks[sig[3]], "ADD")) {
    // Positions 0 to 3 hold ALTER, TABLE, the table and ADD, so the column is at 4, or at 5 after
    // COLUMN.
    std::size_t p = 4;
    if (is_word(toks[sig[p]], "COLUMN")) ++p;
    if (p + 1 < sig.size()) {
      const Token& col = toks[sig[p]];
      const Token& type = toks[sig[p + 1]];
      std::size_t last = p + 1;
      bool shape = type.kind == Tok::Word;
      if (shape && last + 1 < sig.size()) {
        // An optional size: TEXT(50)
        shape = last + 3 == sig.size() - 1 && is_punct(toks[sig[last + 1]], '(') &&
                toks[sig[last + 2]].kind == Tok::Number && is_punct(toks[sig[last + 3]], ')');
        // The size is stepped over and not used: column_declaration receives just the name and the
        // kind.
        if (shape) last += 3;
      }
      // An unknown type or another shape gives no kind, and the statement goes on to the main pass
      // without this rewrite.
      auto kind = shape ? schema::jet_type_kind(type.text) : std::nullopt;
      if (kind && last == sig.size() - 1 && (col.kind == Tok::Word || col.kind == Tok::Bracket ||
                                             col.kind == Tok::Quoted)) {
        std::string name(col.text);
        if (col.kind != Tok::Word) {
          name = std::string(col.text.substr(1, col.text.size() - 2));
          if (col.kind == Tok::Quoted) {
            const char q = col.text[0];
            std::string unq;
            // Turns a doubled quote back into one, so the name "a""b" is passed on as a"b.
            for (std::size_t i = 0; i < name.size(); ++i) {
              unq.push_back(name[i]);
              if (name[i] == q && i + 1 < name.size() && name[i + 1] == q) ++i;
            }
            name = unq;
          }
        }
        if (*kind == schema::ColumnKind::Autonumber) {
          fail(error, "an autonumber column cannot be added");
          return std::nullopt;
        }
        // The declaration covers name and type together, so it replaces the name token and the
        // tokens up to last are dropped.
        replacement[sig[p]] = schema::column_declaration(name, *kind);
        replaced[sig[p]] = true;
        for (std::size_t q = sig[p] + 1; q <= sig[last]; ++q) skip[q] = true;
      }
    }
  }

  // Has to run before the main pass, which reads the marks it sets.
  rewrite_day_ranges(toks, sig, &skip, &replacement, &replaced);

  // Works as a stack: an inner select is pushed after the outer one and closed before it.
  std::vector<PendingLimit> limits;
  int depth = 0;
  std::string& out = result.sql;
  out.reserve(jet.size() + 16);

  // Jet puts the count at the start of a select, SQLite at its end. This writes the waiting counts
  // of selects at the given depth or deeper, innermost first.
  auto flush_limits = [&](int at_depth) {
    while (!limits.empty() && limits.back().depth >= at_depth) {
      out.append(" LIMIT ");
      out.append(limits.back().count);
      limits.pop_back();
    }
  };

  std::size_t sp = 0;  // index into sig of the next significant token
  for (std::size_t i = 0; i < end; ++i) {
    const Token& t = toks[i];
    const bool is_sig = sp < sig.size() && sig[sp] == i;
    const Token* prev = is_sig && sp > 0 ? &toks[sig[sp - 1]] : nullptr;
    const Token* next = is_sig ? sig_at(sp + 1) : nullptr;
    // Advances for dropped and replaced tokens too, before the checks below, or sp would lose step
    // with i.
    if (is_sig) ++sp;
    if (skip[i]) continue;
    if (replaced[i]) {
      out.append(replacement[i]);
      continue;
    }
    switch (t.kind) {
      case Tok::Bracket: {
        std::string_view name = t.text.substr(1, t.text.size() - 2);
        if (name.empty()) {
          fail(error, "empty [name]");
          return std::nullopt;
        }
        append_quoted_name(&out, name);
        break;
      }
      case Tok::Date:
        if (!translate_date(t.text, &out)) {
          fail(error, "a date literal must be #year-month-day [h:m:s]#");
          return std::nullopt;
        }
        break;
      case Tok::Identity:
        out.append("last_insert_rowid()");
        break;
      case Tok::Punct:
        if (is_punct(t, '(')) {
          ++depth;
        } else if (is_punct(t, ')')) {
          // Must come before the parenthesis is written and the depth lowered, so that the limit
          // lands inside: "(SELECT TOP 1 a FROM t)" becomes "(SELECT a FROM t LIMIT 1)".
          flush_limits(depth);
          --depth;
        }
        out.append(t.text);
        break;
      case Tok::Word: {
        // After a dot, or before a dot or an opening parenthesis, the word is a name and stays as
        // written.
        if ((is_word(t, "TRUE") || is_word(t, "FALSE")) && !(prev && is_punct(*prev, '.')) &&
            !(next && (is_punct(*next, '(') || is_punct(*next, '.')))) {
          out.append(is_word(t, "TRUE") ? "1" : "0");
          break;
        }
        if (is_word(t, "UNION") || is_word(t, "EXCEPT") || is_word(t, "INTERSECT")) {
          // A count still waiting at this depth belongs to the select that ends here, and SQLite
          // accepts LIMIT only after the last select of a compound. Counts from closed subqueries
          // are already written.
          if (!limits.empty() && limits.back().depth == depth) {
            fail(error, "TOP in a compound select is not supported");
            return std::nullopt;
          }
        }
        out.append(t.text);
        if (is_word(t, "SELECT")) {
          // SELECT [DISTINCT|ALL] TOP n
          std::size_t p = sp;  // sig index of the token after SELECT
          const Token* a = sig_at(p);
          if (a && (is_word(*a, "DISTINCT") || is_word(*a, "ALL"))) a = sig_at(++p);
          if (a && is_word(*a, "TOP")) {
            const Token* count = sig_at(p + 1);
            bool integer = count && count->kind == Tok::Number;
            // The tokenizer also makes numbers of 1.5 and 1e3; testing every character leaves
            // plain digits only.
            if (integer)
              for (char c : count->text) integer = integer && is_digit(c);
            if (!integer) {
              fail(error, "TOP needs a whole number");
              return std::nullopt;
            }
            const Token* after = sig_at(p + 2);
            if (after && is_word(*after, "PERCENT")) {
              fail(error, "TOP n PERCENT is not supported");
              return std::nullopt;
            }
            // Drops TOP and what lies before the count, then the count and its blank: "SELECT TOP
            // 5 a FROM t" ends as "SELECT a FROM t LIMIT 5".
            for (std::size_t q = sig[p]; q < sig[p + 1]; ++q) skip[q] = true;
            drop(sig[p + 1]);
            limits.push_back({depth, count->text});
          }
        }
        break;
      }
      default:
        // Strings, numbers, quoted names, blanks, inner comments and "?" are copied unchanged, so
        // parameters keep their order for binding.
        out.append(t.text);
        break;
    }
  }
  // The very low depth matches every count still waiting, which closes the outermost select at the
  // end of the statement.
  flush_limits(-1000000);
  return result;
}

}  // namespace db
