/*
 * Turns the JSON text of a form into a Form and back, and refuses a bad file with one problem and
 * the line it is on. Reading takes two passes: Parser builds a tree of Json values that know their
 * lines, then the functions ending in Of check that tree against the Catalogue and fill Controls,
 * Calls and Labels. Either pass reports a fault by throwing Failure, which read() catches and
 * hands over as a Refusal, so the first fault ends the reading. Writing needs no catalogue and
 * leaves out members that hold their defaults. The bounds and declaration helpers at the top keep
 * no state and can be used on their own.
 */
#include "tools/playground/form_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace form {

// --- values ------------------------------------------------------------------------

Value Value::ofBoolean(bool b) {
  Value v;
  v.kind = Boolean;
  v.boolean = b;
  return v;
}
Value Value::ofInteger(int32_t i) {
  Value v;
  v.kind = Integer;
  v.integer = i;
  return v;
}
Value Value::ofString(const std::string& s) {
  Value v;
  v.kind = String;
  v.text = s;
  return v;
}
Value Value::ofPicture(const std::string& name) {
  Value v;
  v.kind = Picture;
  v.text = name;
  return v;
}

// Kind is compared first, so a String and a Picture with the same text differ. Only the field that
// belongs to the kind counts; whatever the other fields hold is ignored.
bool Value::operator==(const Value& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case Boolean:
      return boolean == o.boolean;
    case Integer:
      return integer == o.integer;
    default:
      return text == o.text;
  }
}

// The assigned value counts only when both calls assign; without "assign" it means nothing and may
// differ.
bool Call::operator==(const Call& o) const {
  return method == o.method && args == o.args && assign == o.assign && (!assign || assigned == o.assigned);
}

// Properties and calls are compared in order, so two controls with the same properties listed
// differently are not equal. A new field of Control has to be added here too, or changes to it go
// unnoticed.
bool Control::operator==(const Control& o) const {
  return name == o.name && className == o.className && left == o.left && top == o.top && width == o.width &&
         height == o.height && enabled == o.enabled && properties == o.properties && calls == o.calls &&
         shows == o.shows && steps == o.steps;
}

bool Label::operator==(const Label& o) const {
  return text == o.text && left == o.left && top == o.top && bold == o.bold;
}

// --- declarations and types -------------------------------------------------------------

namespace {

// Strips blanks only, not tabs or line ends. A string of nothing but blanks gives an empty one;
// without the npos check, substr would throw.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// "row As Integer" -> name "row", type "Integer"
std::pair<std::string, std::string> nameAndType(const std::string& part) {
  // The blanks around As are part of the match, so a name that merely contains "As" is not split.
  // Without a match the type stays empty. A text such as " As String", which parseDeclaration
  // passes for a result, gives an empty name and the type "String".
  const size_t as = part.find(" As ");
  if (as == std::string::npos) return {trim(part), ""};
  return {trim(part.substr(0, as)), trim(part.substr(as + 4))};
}

}  // namespace

// Returns the problem as text for the user, or an empty string when the bounds are good. A control
// may touch the right and bottom edges: on a form 100 wide, left 60 with width 40 passes and width
// 41 does not.
std::string boundsProblem(int left, int top, int width, int height, int onWidth, int onHeight) {
  if (width < 1 || height < 1) return "a control's width and height must be at least 1";
  // Counted in 64 bits: a file's numbers may be anything in 32.
  if (left < 0 || top < 0 || (int64_t)left + width > onWidth || (int64_t)top + height > onHeight)
    return "a control must lie on the form: left and top from 0, left + width up to " + std::to_string(onWidth) +
           ", top + height up to " + std::to_string(onHeight);
  return "";
}

// Forces bounds onto the form instead of refusing them. Size is settled before position, because
// the furthest left and top allowed depend on the final width and height: on a form 100 wide, left
// 30 with width 150 becomes width 100, then left 0. The form must be at least 1 by 1 for the
// result to fit.
void fitBounds(int& left, int& top, int& width, int& height, int onWidth, int onHeight) {
  width = std::max(1, std::min(width, onWidth));
  height = std::max(1, std::min(height, onHeight));
  left = std::max(0, std::min(left, onWidth - width));
  top = std::max(0, std::min(top, onHeight - height));
}

// Splits a declaration at its brackets and commas: "Cell(row As Integer, col As Integer) As
// String" gives the name Cell, two parameters and the result String. Without brackets the whole
// text is a name and its type. Parts that are missing come out as empty strings, not as errors.
Declaration parseDeclaration(const char* declaration) {
  Declaration d;
  const std::string text = declaration;
  const size_t open = text.find('(');
  if (open == std::string::npos) {
    std::tie(d.name, d.result) = nameAndType(text);
    return d;
  }
  d.name = trim(text.substr(0, open));
  const size_t close = text.find(')', open);
  const std::string inside = text.substr(open + 1, close - open - 1);
  // Empty brackets skip the loop, so "Clear()" has no parameters. The last parameter has no comma
  // after it and runs to the end of the text.
  for (size_t start = 0; start < inside.size();) {
    size_t comma = inside.find(',', start);
    if (comma == std::string::npos) comma = inside.size();
    auto [name, type] = nameAndType(inside.substr(start, comma - start));
    if (!name.empty()) d.parameters.push_back({name, type});
    start = comma + 1;
  }
  if (close != std::string::npos) d.result = nameAndType(text.substr(close + 1)).second;
  return d;
}

// Ignores case, as "integer" and "Integer" name the same type. On false, kind is left untouched,
// so a caller must not read it.
bool kindOfType(const char* type, Value::Kind& kind) {
  static const std::pair<const char*, Value::Kind> kinds[] = {{"boolean", Value::Boolean},
                                                              {"integer", Value::Integer},
                                                              {"string", Value::String},
                                                              {"picture", Value::Picture}};
  for (const auto& k : kinds)
    if (_stricmp(type, k.first) == 0) {
      kind = k.second;
      return true;
    }
  return false;
}

// Arguments, unlike properties, cannot be pictures: Picture and every type kindOfType does not
// know are taken as String. k is read only after kindOfType has set it.
Value::Kind kindOfParameter(const std::string& type) {
  Value::Kind k;
  if (kindOfType(type.c_str(), k) && k != Value::Picture) return k;
  return Value::String;
}

// Matches the exact case of the class name and returns nullptr when there is none. The definition
// still belongs to the catalogue, so callers only borrow it.
const ControlDefinition* Catalogue::find(const std::string& className) const {
  for (const ControlDefinition* c : classes)
    if (className == c->className) return c;
  return nullptr;
}

std::string Refusal::text() const { return "line " + std::to_string(line) + ": " + problem; }

// --- JSON ----------------------------------------------------------------------------

namespace {

// A JSON value with the line it starts on; numbers keep their literal text so
// that whole numbers and their range can be checked exactly.
struct Json {
  // typeName() uses these values as an index into its list of names, so the two must keep the same
  // order.
  enum Type { Null, Bool, Number, Text, Array, Object } type = Null;
  int line = 1;
  bool boolean = false;
  std::string text;  // Number: the literal; Text: the string
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;  // in file order

  // A plain search in file order. Nullptr means the key is absent, which differs from a key given
  // as null: that one returns a value of type Null.
  const Json* member(const std::string& key) const {
    for (const auto& m : members)
      if (m.first == key) return &m.second;
    return nullptr;
  }
};

const char* typeName(Json::Type t) {
  static const char* const names[] = {"null", "true or false", "a number", "a string", "a list", "an object"};
  return names[t];
}

// Thrown by Parser::fail and refuse, and caught in read(), so it does not leave this file's public
// functions.
struct Failure {
  int line;
  std::string problem;
};

// How deep lists and objects may nest. A form needs five levels (the form,
// its controls, a control, its calls, a call's arguments); the limit leaves
// room and keeps a hostile file from running the reader out of stack.
constexpr int maxNesting = 64;

// A recursive descent parser over one string. at_ is the next byte to read and line_ its line;
// each method starts at its own first character and leaves at_ just past what it read. The string
// is held by reference and must outlive the parser. After a failure the parser is left halfway, so
// each text gets a new one.
class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  Json document() {
    // value() stops after one complete value, so the rest of the text has to be checked here, or
    // anything after the closing brace would be ignored.
    Json v = value();
    space();
    if (at_ < s_.size()) fail("more text after the form's closing brace");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& problem) { throw Failure{line_, problem}; }

  // The one place that counts lines. That is enough because string() refuses a raw line end, so
  // line ends can only stand between tokens.
  void space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r' || s_[at_] == '\n')) {
      if (s_[at_] == '\n') ++line_;
      ++at_;
    }
  }

  // Quotes the next character for an error message. Only printable ASCII is quoted; a lone byte of
  // a longer UTF-8 character would make the message itself malformed.
  std::string here() const {
    if (at_ >= s_.size()) return "the end of the file";
    const unsigned char c = s_[at_];
    if (c < 0x20 || c >= 0x7F) return "a character that is not JSON";
    return std::string("'") + char(c) + "'";
  }

  Json value() {
    // Blanks go first, so that v.line is the line of the value itself and not of the colon or
    // comma before it.
    space();
    Json v;
    v.line = line_;
    if (at_ >= s_.size()) fail("the file ends where a value should be");
    const char c = s_[at_];
    if (c == '{' || c == '[') {
      // Counted up on the way in and down on the way out, so it measures depth and not the number
      // of lists: 64 nested lists pass, the 65th is refused, and any number side by side is fine.
      if (++depth_ > maxNesting) fail("lists and objects nest deeper than " + std::to_string(maxNesting) + " levels");
      if (c == '{')
        object(v);
      else
        array(v);
      --depth_;
      return v;  // moved, not copied: each level hands its items up once
    }
    if (c == '"') {
      v.type = Json::Text;
      v.text = string();
      return v;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number(v);
    // Only the letters of the word are compared. In "truex" the word true is taken here, and the x
    // is then refused by another() or document().
    for (const char* word : {"true", "false", "null"})
      if (s_.compare(at_, strlen(word), word) == 0) {
        at_ += strlen(word);
        v.type = word[0] == 'n' ? Json::Null : Json::Bool;
        v.boolean = word[0] == 't';
        return v;
      }
    fail("expected a value, found " + here());
  }

  bool take(char c) {
    if (at_ >= s_.size() || s_[at_] != c) return false;
    ++at_;
    return true;
  }

  // After an item of a list or an object: true when another follows, false
  // at the closing bracket.
  bool another(char close) {
    space();
    if (take(',')) return true;
    if (take(close)) return false;
    fail(std::string("expected ',' or '") + close + "', found " + here());
  }

  Json& object(Json& v) {
    v.type = Json::Object;
    // Steps over the bracket that value() has already seen; array() does the same.
    ++at_;
    space();
    if (take('}')) return v;
    do {
      space();
      // Also catches a comma after the last member: another() has taken the comma, and the closing
      // brace is found where a name should be.
      if (at_ >= s_.size() || s_[at_] != '"') fail("expected a name in quotes, found " + here());
      const int keyLine = line_;
      std::string key = string();
      // member() returns the first match, so a second value under the same name would be dropped
      // without a word if it were let through.
      if (v.member(key)) {
        line_ = keyLine;
        fail("\"" + key + "\" is given twice");
      }
      space();
      if (!take(':')) fail("expected ':' after \"" + key + "\", found " + here());
      v.members.emplace_back(key, value());
    } while (another('}'));
    return v;
  }

  Json& array(Json& v) {
    v.type = Json::Array;
    ++at_;
    space();
    if (take(']')) return v;
    do v.items.push_back(value());
    while (another(']'));
    return v;
  }

  // Checks the form of the literal and stores its text unconverted. The range is left to
  // wholeNumber, so a number too large for 32 bits still parses and is refused later with the name
  // of the member it stands in.
  Json& number(Json& v) {
    v.type = Json::Number;
    const size_t start = at_;
    if (s_[at_] == '-') ++at_;
    // Looks at the digit after the zero, so 0, -0 and 0.5 pass while 01 and -01 do not.
    if (at_ + 1 < s_.size() && s_[at_] == '0' && isdigit((unsigned char)s_[at_ + 1]))
      fail("a number may not start with 0 (JSON has no leading zeros)");
    // At least one digit is required in each place it is called: before the point, after it and in
    // the exponent. "1." and "2e" are refused.
    auto digits = [&] {
      const size_t from = at_;
      while (at_ < s_.size() && isdigit((unsigned char)s_[at_])) ++at_;
      if (at_ == from) fail("a number needs digits, found " + here());
    };
    digits();
    if (at_ < s_.size() && s_[at_] == '.') {
      ++at_;
      digits();
    }
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      digits();
    }
    v.text = s_.substr(start, at_ - start);
    return v;
  }

  // Appends one code point in one to four bytes: 0xE9 becomes C3 A9. It checks nothing itself; its
  // caller has already ruled out surrogates, and joined pairs end at 0x10FFFF.
  static void utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }

  // A character of more than one byte, taken whole when it is well-formed
  // UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
  void utf8Sequence(std::string& out) {
    const unsigned char lead = s_[at_];
    // The lead byte tells the length; 0 marks a stray continuation byte (0x80 to 0xBF). The
    // shifted mask then keeps the lead's payload bits: for C3 A9 the length is 2, C3 & 1F is 3,
    // and (3 << 6) | 29 gives E9.
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    bool valid = length > 0 && lead <= 0xF4 && lead != 0xC0 && lead != 0xC1 && at_ + length <= s_.size();
    uint32_t c = valid ? lead & (0x7F >> length) : 0;
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char b = s_[at_ + k];
      valid = (b & 0xC0) == 0x80;
      c = (c << 6) | (b & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. A lower result is an
    // overlong form: E0 80 80 decodes to 0, below 0x800. The !valid test has to come first, as it
    // shields the lookup from bad lengths.
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
      fail("a string holds bytes that are not UTF-8");
    out.append(s_, at_, length);
    at_ += length;
  }

  uint32_t hex4() {
    if (at_ + 4 > s_.size()) fail("\\u needs four hex digits");
    uint32_t c = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[at_++];
      if (!isxdigit((unsigned char)h)) fail("\\u needs four hex digits");
      c = c * 16 + (isdigit((unsigned char)h) ? h - '0' : (tolower(h) - 'a' + 10));
    }
    return c;
  }

  // Returns the string with its escapes resolved, as UTF-8. Raw control characters, tabs included,
  // are refused and must be written as escapes.
  std::string string() {
    ++at_;  // the opening quote
    std::string out;
    for (;;) {
      if (at_ >= s_.size()) fail("a string is not closed");
      const char c = s_[at_++];
      if (c == '"') return out;
      if (c == '\n') {
        --at_;
        fail("a string is not closed on its line");
      }
      if ((unsigned char)c < 0x20) fail("a control character inside a string");
      // The byte was already taken, so at_ goes back for utf8Sequence, which has to see the lead
      // byte.
      if ((unsigned char)c >= 0x80) {
        --at_;
        utf8Sequence(out);
        continue;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) fail("a string is not closed");
      const char e = s_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          // A character beyond 16 bits is a high surrogate escape followed
          // at once by a low one; a surrogate on its own is no character.
          uint32_t c1 = hex4();
          // A low surrogate is refused here because a valid one is read below, together with its
          // high one. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (c1 >= 0xDC00 && c1 < 0xE000) fail("\\u: a low surrogate without its high one");
          if (c1 >= 0xD800 && c1 < 0xDC00) {
            if (s_.compare(at_, 2, "\\u") != 0) fail("\\u: a high surrogate without its low one");
            at_ += 2;
            const uint32_t c2 = hex4();
            if (c2 < 0xDC00 || c2 >= 0xE000) fail("\\u: a high surrogate without its low one");
            c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
          }
          utf8(out, c1);
          break;
        }
        default:
          fail(std::string("an unknown escape \\") + e + " in a string");
      }
    }
  }

  const std::string& s_;
  size_t at_ = 0;
  int line_ = 1;
  int depth_ = 0;
};

// --- what the form says ----------------------------------------------------------------

[[noreturn]] void refuse(const Json& at, const std::string& problem) { throw Failure{at.line, problem}; }

void expectType(const Json& v, Json::Type type, const std::string& what) {
  if (v.type != type) refuse(v, what + " must be " + typeName(type) + ", not " + typeName(v.type));
}

// Refuses unknown members, so that a misspelt optional one, such as "enabeld", is reported and not
// silently ignored. The message lists the names that are allowed.
void onlyKeys(const Json& object, std::initializer_list<const char*> keys, const std::string& what) {
  for (const auto& m : object.members) {
    bool known = false;
    for (const char* k : keys) known = known || m.first == k;
    if (!known) {
      std::string list;
      for (const char* k : keys) list += std::string(list.empty() ? "" : ", ") + "\"" + k + "\"";
      refuse(m.second, what + " has no \"" + m.first + "\" (it may have " + list + ")");
    }
  }
}

// True only for a literal without point or exponent that fits 32 bits: 1.0 and 1e3 are refused
// although their values are whole. On false, out is not set.
bool wholeNumber(const Json& v, int32_t& out) {
  if (v.type != Json::Number || v.text.find_first_of(".eE") != std::string::npos) return false;
  // strtoll reports overflow through errno but does not clear it on success, so an old ERANGE
  // would make a good number fail.
  errno = 0;
  const long long n = strtoll(v.text.c_str(), nullptr, 10);
  if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
  out = (int32_t)n;
  return true;
}

int32_t integer(const Json& v, const std::string& what) {
  int32_t n;
  if (!wholeNumber(v, n)) {
    if (v.type == Json::Number) refuse(v, what + " must be a whole number in 32 bits, not " + v.text);
    refuse(v, what + " must be a whole number, not " + typeName(v.type));
  }
  return n;
}

// A missing member has no line of its own, so the line of the object's opening brace is reported.
const Json& required(const Json& object, const char* key, const std::string& what) {
  const Json* v = object.member(key);
  if (!v) refuse(object, what + " needs \"" + key + "\"");
  return *v;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Indexed by the kind, so the names must stay in the order of Value::Kind.
const char* kindName(Value::Kind k) {
  static const char* const names[] = {"Boolean", "Integer", "String", "Picture"};
  return names[k];
}

// Accepts only the JSON type that matches the kind, with no conversion: "5" in quotes is not an
// Integer. what names the value in the message. refuse does not return, so no path runs off the
// end.
Value valueOf(const Json& v, Value::Kind kind, const std::string& what, const Catalogue& catalogue) {
  const std::string is = what + " is " + (kind == Value::Integer ? "an " : "a ") + kindName(kind);
  switch (kind) {
    case Value::Boolean:
      if (v.type != Json::Bool) refuse(v, is + ": true or false, not " + typeName(v.type));
      return Value::ofBoolean(v.boolean);
    case Value::Integer: {
      int32_t n;
      if (!wholeNumber(v, n))
        refuse(v, is + ": a whole number in 32 bits, not " + (v.type == Json::Number ? v.text : typeName(v.type)));
      return Value::ofInteger(n);
    }
    case Value::String:
      if (v.type != Json::Text) refuse(v, is + ": a string, not " + typeName(v.type));
      return Value::ofString(v.text);
    case Value::Picture:
      // null stands for no picture and is kept as an empty name; json() turns an empty name back
      // into null.
      if (v.type == Json::Null) return Value::ofPicture("");
      if (v.type != Json::Text) refuse(v, is + ": a picture's name or null, not " + typeName(v.type));
      for (const std::string& p : catalogue.pictures)
        if (p == v.text) return Value::ofPicture(v.text);
      refuse(v, what + ": no built-in picture \"" + v.text + "\" (there are " + joined(catalogue.pictures) + ")");
  }
  refuse(v, what + ": a type the designer cannot set");
}

// The casts matter: isalpha and isalnum are undefined for the negative values a plain char can
// have beyond ASCII. "grid_1" is a name; "_grid" and "1grid" are not.
bool isName(const std::string& s) {
  if (s.empty() || !isalpha((unsigned char)s[0])) return false;
  for (char c : s)
    if (!isalnum((unsigned char)c) && c != '_') return false;
  return true;
}

// Checks a call against the declaration of the method in the control's class, which gives the
// number and kinds of the arguments. Nothing is called here; the result only records the call.
Call callOf(const Json& j, const ControlDefinition& record, const std::string& owner, const Catalogue& catalogue) {
  expectType(j, Json::Object, "a call");
  onlyKeys(j, {"method", "args", "assign"}, "a call");
  const Json& m = required(j, "method", "a call");
  expectType(m, Json::Text, "\"method\"");
  const MethodRecord* method = nullptr;
  Declaration d;
  // The loop ends at the first method with this name, which leaves d holding that method's
  // declaration; the checks below rely on it.
  for (uint32_t i = 0; i < record.methodCount && !method; ++i) {
    d = parseDeclaration(record.methods[i].declaration);
    if (d.name == m.text) method = &record.methods[i];
  }
  if (!method) refuse(m, owner + " (" + record.className + ") has no method \"" + m.text + "\"");
  Call call;
  call.method = d.name;
  const Json* args = j.member("args");
  // A missing "args" counts as an empty list. The counts must be equal, so every declared
  // parameter needs an argument. A wrong count is reported at the list, or at the call when there
  // is no list.
  const size_t given = args ? (expectType(*args, Json::Array, "\"args\""), args->items.size()) : 0;
  if (given != d.parameters.size())
    refuse(args ? *args : j, std::string(method->declaration) + " takes " + std::to_string(d.parameters.size()) +
                                 " argument(s), not " + std::to_string(given));
  for (size_t k = 0; k < given; ++k)
    call.args.push_back(valueOf(args->items[k], kindOfParameter(d.parameters[k].type),
                                d.name + "'s " + d.parameters[k].name, catalogue));
  // The assigned value is checked against the type the method returns. A method without an
  // assignFunction can only be called.
  if (const Json* a = j.member("assign")) {
    if (!method->assignFunction) refuse(*a, d.name + " cannot be assigned to");
    call.assign = true;
    call.assigned = valueOf(*a, kindOfParameter(d.result), "the value assigned to " + d.name, catalogue);
  }
  return call;
}

// Reads one control and checks all that can be checked without the others. Unique names and the
// target of "shows" need the whole form and are left to read(). The class has to be found early,
// since properties, calls and "shows" are checked against its definition.
Control controlOf(const Json& j, const Catalogue& catalogue, int formW, int formH) {
  expectType(j, Json::Object, "a control");
  onlyKeys(j, {"name", "class", "bounds", "enabled", "properties", "calls", "shows", "steps"}, "a control");
  Control c;
  const Json& name = required(j, "name", "a control");
  expectType(name, Json::Text, "\"name\"");
  if (!isName(name.text))
    refuse(name, "the name \"" + name.text + "\" is not letters, digits and _ starting with a letter");
  c.name = name.text;
  const Json& cls = required(j, "class", c.name);
  expectType(cls, Json::Text, "\"class\"");
  const ControlDefinition* record = catalogue.find(cls.text);
  if (!record) {
    std::vector<std::string> names;
    for (const ControlDefinition* r : catalogue.classes) names.push_back(r->className);
    refuse(cls, "unknown class \"" + cls.text + "\" (the DLL registers " + joined(names) + ")");
  }
  c.className = cls.text;
  const Json& bounds = required(j, "bounds", c.name);
  expectType(bounds, Json::Array, "\"bounds\"");
  if (bounds.items.size() != 4) refuse(bounds, "\"bounds\" must be [left, top, width, height]");
  int32_t b[4];
  // integer() has already limited each number to 32 bits, and boundsProblem then rejects what does
  // not lie on the form.
  for (int k = 0; k < 4; ++k) b[k] = integer(bounds.items[k], "\"bounds\"");
  const std::string problem = boundsProblem(b[0], b[1], b[2], b[3], formW, formH);
  if (!problem.empty()) refuse(bounds, problem);
  c.left = b[0], c.top = b[1], c.width = b[2], c.height = b[3];
  if (const Json* e = j.member("enabled")) {
    expectType(*e, Json::Bool, "\"enabled\"");
    c.enabled = e->boolean;
  }
  if (const Json* props = j.member("properties")) {
    expectType(*props, Json::Object, "\"properties\"");
    for (const auto& [key, v] : props->members) {
      const PropertyRecord* p = nullptr;
      for (uint32_t i = 0; i < record->propertyCount && !p; ++i)
        if (key == record->properties[i].name) p = &record->properties[i];
      if (!p) refuse(v, c.className + " has no property \"" + key + "\"");
      // A property of a type outside the four kinds is refused, while kindOfParameter would take
      // it as a String.
      Value::Kind kind;
      if (!kindOfType(p->type, kind)) refuse(v, key + " has a type the designer cannot set");
      c.properties.emplace_back(key, valueOf(v, kind, key, catalogue));
    }
  }
  if (const Json* calls = j.member("calls")) {
    expectType(*calls, Json::Array, "\"calls\"");
    for (const Json& call : calls->items) c.calls.push_back(callOf(call, *record, c.name, catalogue));
  }
  // The class of the control that carries "shows" must have a property called Value. Whether the
  // name given belongs to a control is not known yet, as that control may come later in the file.
  if (const Json* s = j.member("shows")) {
    expectType(*s, Json::Text, "\"shows\"");
    bool hasValue = false;
    for (uint32_t i = 0; i < record->propertyCount; ++i)
      hasValue = hasValue || !strcmp(record->properties[i].name, "Value");
    if (!hasValue) refuse(*s, "\"shows\" follows a control's Value, and " + c.className + " has none");
    c.shows = s->text;
  }
  if (const Json* s = j.member("steps")) {
    expectType(*s, Json::Bool, "\"steps\"");
    c.steps = s->boolean;
  }
  return c;
}

Label labelOf(const Json& j) {
  expectType(j, Json::Object, "a label");
  onlyKeys(j, {"text", "left", "top", "bold"}, "a label");
  Label l;
  const Json& text = required(j, "text", "a label");
  expectType(text, Json::Text, "\"text\"");
  l.text = text.text;
  l.left = integer(required(j, "left", "a label"), "\"left\"");
  l.top = integer(required(j, "top", "a label"), "\"top\"");
  if (const Json* b = j.member("bold")) {
    expectType(*b, Json::Bool, "\"bold\"");
    l.bold = b->boolean;
  }
  return l;
}

}  // namespace

// On success out is replaced and why is left alone; on a refusal it is the other way round, so a
// caller can keep its current form when a file is bad. Only Failure is caught: running out of
// memory, for instance, passes through to the caller.
bool read(const std::string& text, const Catalogue& catalogue, Form& out, Refusal& why) {
  try {
    const Json doc = Parser(text).document();
    expectType(doc, Json::Object, "a form");
    onlyKeys(doc, {"size", "labels", "controls"}, "a form");
    Form f;
    // Size is read before the controls wherever it stands in the file, because their bounds are
    // checked against it. Without "size" the form keeps the size a new Form has.
    if (const Json* size = doc.member("size")) {
      expectType(*size, Json::Array, "\"size\"");
      if (size->items.size() != 2) refuse(*size, "\"size\" must be [width, height]");
      f.width = integer(size->items[0], "\"size\"");
      f.height = integer(size->items[1], "\"size\"");
      if (f.width < 1 || f.height < 1 || f.width > formWidth || f.height > formHeight)
        refuse(*size, "the form's size must lie within 1 x 1 to " + std::to_string(formWidth) + " x " +
                          std::to_string(formHeight));
    }
    if (const Json* labels = doc.member("labels")) {
      expectType(*labels, Json::Array, "\"labels\"");
      for (const Json& l : labels->items) f.labels.push_back(labelOf(l));
    }
    const Json& controls = required(doc, "controls", "a form");
    expectType(controls, Json::Array, "\"controls\"");
    // Maps each control's name to the line it starts on. emplace leaves an existing entry as it
    // is, so after a duplicate the map still holds the line of the first, which the message
    // quotes.
    std::map<std::string, int> names;
    for (const Json& c : controls.items) {
      f.controls.push_back(controlOf(c, catalogue, f.width, f.height));
      if (!names.emplace(f.controls.back().name, c.line).second)
        refuse(*c.member("name"), "a second control named " + f.controls.back().name + " (the first is on line " +
                                      std::to_string(names[f.controls.back().name]) + ")");
    }
    // Runs after all controls are read, so a control may show one that is listed after it. Each
    // item gave exactly one control, so index k means the same one in both lists.
    for (size_t k = 0; k < f.controls.size(); ++k)
      if (!f.controls[k].shows.empty() && !names.count(f.controls[k].shows))
        refuse(*controls.items[k].member("shows"), "\"shows\" names no control of the form: " + f.controls[k].shows);
    out = std::move(f);
    return true;
  } catch (const Failure& f) {
    why.line = f.line;
    why.problem = f.problem;
    return false;
  }
}

// --- writing ------------------------------------------------------------------------------

namespace {

std::string quoted(const std::string& s) {
  std::string out = "\"";
  // Read as unsigned, so that bytes from 0x80 up do not look negative and fall under the control
  // characters. They are copied as they are, which keeps UTF-8 text readable in the file.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string json(const Value& v) {
  switch (v.kind) {
    case Value::Boolean:
      return v.boolean ? "true" : "false";
    case Value::Integer:
      return std::to_string(v.integer);
    case Value::Picture:
      return v.text.empty() ? "null" : quoted(v.text);
    default:
      return quoted(v.text);
  }
}

// Items of a list or object, one a line, with commas between them.
std::string lines(const std::vector<std::string>& items, const std::string& indent) {
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) out += indent + items[k] + (k + 1 < items.size() ? ",\n" : "\n");
  return out;
}

}  // namespace

// Builds the text in a fixed order with fixed indents, so equal forms give the same text. It
// checks nothing: a form with bad bounds or names is written all the same and is refused when read
// back.
std::string write(const Form& form) {
  std::string out = "{\n";
  // The full size is left out, so a new Form has to start at formWidth by formHeight for such a
  // file to read back the same.
  if (form.width != formWidth || form.height != formHeight)
    out += "  \"size\": [" + std::to_string(form.width) + ", " + std::to_string(form.height) + "],\n";
  if (!form.labels.empty()) {
    std::vector<std::string> labels;
    for (const Label& l : form.labels)
      labels.push_back("{\"text\": " + quoted(l.text) + ", \"left\": " + std::to_string(l.left) +
                       ", \"top\": " + std::to_string(l.top) + (l.bold ? ", \"bold\": true}" : "}"));
    out += "  \"labels\": [\n" + lines(labels, "    ") + "  ],\n";
  }
  std::vector<std::string> controls;
  for (const Control& c : form.controls) {
    // These three are always written, as controlOf requires them. The ones below appear only when
    // they differ from their defaults, and lines() then puts the commas between whatever was
    // collected.
    std::vector<std::string> members = {"\"name\": " + quoted(c.name), "\"class\": " + quoted(c.className),
                                        "\"bounds\": [" + std::to_string(c.left) + ", " + std::to_string(c.top) +
                                            ", " + std::to_string(c.width) + ", " + std::to_string(c.height) + "]"};
    if (!c.enabled) members.push_back("\"enabled\": false");
    if (!c.properties.empty()) {
      std::vector<std::string> props;
      for (const auto& [name, v] : c.properties) props.push_back(quoted(name) + ": " + json(v));
      members.push_back("\"properties\": {\n" + lines(props, "        ") + "      }");
    }
    if (!c.calls.empty()) {
      std::vector<std::string> calls;
      for (const Call& call : c.calls) {
        std::string s = "{\"method\": " + quoted(call.method);
        if (!call.args.empty()) {
          s += ", \"args\": [";
          for (size_t k = 0; k < call.args.size(); ++k) s += (k ? ", " : "") + json(call.args[k]);
          s += "]";
        }
        if (call.assign) s += ", \"assign\": " + json(call.assigned);
        calls.push_back(s + "}");
      }
      members.push_back("\"calls\": [\n" + lines(calls, "        ") + "      ]");
    }
    if (!c.shows.empty()) members.push_back("\"shows\": " + quoted(c.shows));
    if (c.steps) members.push_back("\"steps\": true");
    std::string block = "{\n" + lines(members, "      ") + "    }";
    controls.push_back(block);
  }
  // "controls" is required by read() and so is written even when empty. As it always comes last,
  // the size and labels before it can each end with a comma.
  out += "  \"controls\": [\n" + lines(controls, "    ") + "  ]\n}\n";
  return out;
}

}  // namespace form
