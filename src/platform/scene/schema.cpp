/*
 * Keeps the table of component kinds and turns JSON text into checked values for their fields.
 * Kinds are registered by name first; readers then look them up to check what the data names. Text
 * goes through ParseJson, and the Read functions take single values out of the result, returning
 * false with a message when one does not fit. References to scene objects take two steps:
 * ReadEvent checks names and arguments at once but queues a fixup in the LoadContext, which finds
 * the target by path once it is run.
 */
#include "platform/scene/schema.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/base/log.h"
#include "platform/scene/resources.h"

namespace sw {

namespace {
// Entries are held by pointer and are not removed here, so a ComponentInfo handed out stays valid
// while more kinds register.
struct Registry {
  std::map<std::string, std::unique_ptr<ComponentInfo>> byName;
};
// Built on first use, so a registration that runs during static initialisation finds the table
// ready whatever the order of the source files.
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

// Registering a name again reuses its entry: the type is replaced and enrolled, while fields and
// ops already added stay.
ComponentInfo& RegisterComponentInfo(const std::string& name, std::type_index type) {
  auto& r = R();
  auto& slot = r.byName[name];
  if (!slot) slot = std::make_unique<ComponentInfo>();
  slot->name = name;
  slot->type = type;
  EnrolKind(slot.get());
  return *slot;
}

const ComponentInfo* FindComponentInfo(const std::string& name) {
  auto& r = R();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second.get();
}

// The cast is unchecked. It relies on whatever is enrolled under a type being a ComponentInfo, as
// RegisterComponentInfo makes it; a null result stays null.
const ComponentInfo* FindComponentInfoByType(std::type_index t) {
  return static_cast<const ComponentInfo*>(FindKindByType(t));
}

const ComponentInfo* FindComponentInfoFor(const Component& c) {
  return FindComponentInfoByType(typeid(c));
}

// The order is that of the map, sorted by name, not the order of registration.
std::vector<const ComponentInfo*> AllComponentInfos() {
  std::vector<const ComponentInfo*> out;
  for (auto& [n, i] : R().byName) out.push_back(i.get());
  return out;
}

// Looks only at this kind's own list; unlike FindOp it does not go on to the base type.
const FieldInfo* ComponentInfo::FindField(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// Walks from this kind up through its base types, so an op of the derived kind hides one of the
// same name further up. The walk ends at a base type with no registered info.
const OpInfo* ComponentInfo::FindOp(const std::string& n) const {
  for (const ComponentInfo* i = this; i; i = FindComponentInfoByType(i->baseType))
    for (auto& o : i->ops)
      if (o.name == n) return &o;
  return nullptr;
}

namespace {
// Writes at most about `room` characters of a value and walks no deeper than `depth`, so a
// huge or deeply nested value costs no more than a small one.
void Describe(const Json& j, int depth, std::size_t room, std::string& out) {
  if (out.size() > room) return;
  if (!j.is_structured()) {
    // By default dump throws on invalid UTF-8; replacing the bad bytes lets an error message quote
    // any string.
    out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  const bool array = j.is_array();
  // An empty container has nothing to walk, so it is still written as [] or {} at the depth limit.
  if (depth == 0 && !j.empty()) {
    out += array ? "[...]" : "{...}";
    return;
  }
  out += array ? '[' : '{';
  bool first = true;
  for (auto it = j.begin(); it != j.end() && out.size() <= room; ++it) {
    if (!first) out += ',';
    first = false;
    if (!array) out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ':';
    Describe(*it, depth - 1, room, out);
  }
  out += array ? ']' : '}';
}
}  // namespace

std::string DescribeJson(const Json& j) {
  std::string s;
  // Describe stops early only once it has passed 40 characters, so a value cut short there is long
  // enough to get the dots below: 37 characters plus 3 make 40.
  Describe(j, 8, 40, s);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

namespace {

// Builds the value through nlohmann's own DOM builder, but keeps a parse error (a number beyond
// double comes as one too) instead of letting it escape as an exception, and stops at a depth.
class BoundedJsonBuilder {
 public:
  explicit BoundedJsonBuilder(Json& out) : dom_(out, false) {}
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;
  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  // The depth test comes first; its false ends the parse before the container is opened.
  bool start_object(std::size_t n) { return Deeper() && dom_.start_object(n); }
  bool key(string_t& v) { return dom_.key(v); }
  bool end_object() { return --depth_, dom_.end_object(); }
  bool start_array(std::size_t n) { return Deeper() && dom_.start_array(n); }
  bool end_array() { return --depth_, dom_.end_array(); }
  bool parse_error(std::size_t byte, const std::string& token,
                   const nlohmann::detail::exception& e) {
    // A number is reported after it is read: point at its first character instead.
    const bool number = e.id == 406 && token.size() < byte;
    // Both ends are 1-based: a five-character number whose last byte is 9 is reported at 9 - 5 + 1
    // = 5.
    byte_ = number ? byte - token.size() + 1 : byte;
    what_ = e.what();
    return false;
  }
  bool tooDeep() const { return tooDeep_; }
  std::size_t byte() const { return byte_; }
  const std::string& what() const { return what_; }

 private:
  // Stopping here does not go through parse_error, so byte_ and what_ stay unset and tooDeep_ is
  // the only sign of the cause.
  bool Deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    tooDeep_ = true;
    return false;
  }
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int depth_ = 0;
  bool tooDeep_ = false;
  std::size_t byte_ = 0;
  std::string what_;
};

// The 1-based line and column of a byte offset (nlohmann counts from 1 past the offending byte).
std::string LineColumn(const std::string& text, std::size_t byte) {
  int line = 1, col = 1;
  // Steps over the bytes before the offending one: byte 4 of "{", newline, space, "x" gives 2:2.
  // Writing i + 1 < byte keeps byte 0 from wrapping, so 0 and 1 both give 1:1. Columns count
  // bytes, not characters.
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n')
      line++, col = 1;
    else
      col++;
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

// Where the nesting first goes deeper than the limit (strings skipped).
std::size_t TooDeepAt(const std::string& text) {
  // The builder is not told a position when it refuses a container, so the text is scanned again
  // with the same limit.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The index becomes a 1-based byte, as LineColumn expects.
      if (++depth > kMaxJsonDepth) return i + 1;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

// On failure *out is left as it was; err must not be null.
bool ParseJson(const std::string& text, Json* out, std::string* err) {
  Json j;
  BoundedJsonBuilder builder(j);
  // The last two arguments make text after the value an error and refuse comments.
  const bool ok = Json::sax_parse(text, &builder, Json::input_format_t::json, true, false);
  // Asked before the general failure, because a depth stop leaves no message or position in the
  // builder.
  if (builder.tooDeep()) {
    *err = LineColumn(text, TooDeepAt(text)) + ": bad JSON: nested deeper than " +
           std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  if (!ok) {
    // Drops the library's prefix with its exception id and own position, since LineColumn already
    // gives the place. A message with neither phrase is kept whole.
    std::string what = builder.what();
    for (const char* start : {"syntax error", "number overflow"})
      if (size_t pos = what.find(start); pos != std::string::npos) {
        what = what.substr(pos);
        break;
      }
    if (what.empty()) what = "cannot be read";
    *err = LineColumn(text, builder.byte()) + ": bad JSON: " + what;
    return false;
  }
  *out = std::move(j);
  return true;
}

// Widening a float shows its binary error: 0.1f becomes 0.10000000149. Six digits and back gives
// 0.1. Larger values lose digits too: 16777216 comes out as 16777200.
double RoundForDump(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", double(v));
  return std::strtod(buf, nullptr);
}

bool JsonToInt(const Json& j, int* out) {
  // Unsigned values go first: is_number_integer is true for them as well, and reading
  // 18446744073709551615 as int64_t would give -1, which passes the range test below.
  if (j.is_number_unsigned()) {
    const uint64_t x = j.get<uint64_t>();
    if (x > uint64_t(INT32_MAX)) return false;
    *out = int(x);
    return true;
  }
  // A number written with a fraction, even 2.0, is a float to the library and is refused.
  if (!j.is_number_integer()) return false;
  const int64_t x = j.get<int64_t>();
  if (x < INT32_MIN || x > INT32_MAX) return false;
  *out = int(x);
  return true;
}

bool JsonToFloat(const Json& j, float* out) {
  if (!j.is_number()) return false;
  const double x = j.get<double>();
  // Tested before the cast, as converting a double beyond float's range is undefined. Written as a
  // negated "inside" test so that NaN fails too.
  if (!(x >= -FLT_MAX && x <= FLT_MAX)) return false;
  *out = float(x);
  return true;
}

// Needs room for n floats in out. Elements are written as they are read, so a bad third one leaves
// the first two changed.
bool ReadFloats(const Json& j, float* out, int n, std::string* e) {
  if (!j.is_array() || int(j.size()) != n) {
    *e = "expected an array of " + std::to_string(n) + " numbers, got " + DescribeJson(j);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) return *e = "expected numbers, got " + DescribeJson(j), false;
    if (!JsonToFloat(j[i], &out[i])) return *e = "number out of range: " + DescribeJson(j), false;
  }
  return true;
}

bool SplitRefPath(const std::string& s, std::string& path, int& index) {
  size_t hash = s.rfind('#');
  index = 0;
  path = s;
  if (hash == std::string::npos) return true;
  path = s.substr(0, hash);
  // "#n" counts components of one type from 0: plain digits only, and few of them.
  const std::string digits = s.substr(hash + 1);
  // Four digits at most keep the index within 9999, so the sum below cannot overflow. On failure
  // path is already cut and index is 0.
  if (digits.empty() || digits.size() > 4 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // For "#12": 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12.
  for (char c : digits) index = index * 10 + (c - '0');
  return true;
}

// Inside a template the whole path is looked up from its root. In a scene the first part picks a
// root and the rest is searched below it. Roots may share a name: if the rest is not found under
// one, the next is tried, while a path without a slash takes the first match.
Object* LoadContext::Resolve(const std::string& path) const {
  if (templateRoot) return templateRoot->Find(path);
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Object* r : roots) {
    if (r->name != head) continue;
    if (slash == std::string::npos) return r;
    if (Object* f = r->Find(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

// Null is valid data and clears the reference. A sprite that fails to load leaves out empty as
// well, but returns false.
bool ReadSpriteRef(const Json& j, std::shared_ptr<Sprite>& out, std::string* err) {
  if (j.is_null()) return out.reset(), true;
  if (!j.is_string()) return *err = "expected a sprite path, got " + DescribeJson(j), false;
  std::string e;
  out = Resources::LoadSprite(j.get<std::string>(), &e);
  if (!out) return *err = "sprite \"" + j.get<std::string>() + "\": " + e, false;
  return true;
}

bool ReadClipRef(const Json& j, std::shared_ptr<AudioClip>& out, std::string* err) {
  if (j.is_null()) return out.reset(), true;
  if (!j.is_string()) return *err = "expected a sound path, got " + DescribeJson(j), false;
  std::string e;
  out = Resources::LoadClip(j.get<std::string>(), &e);
  if (!out) return *err = "sound \"" + j.get<std::string>() + "\": " + e, false;
  return true;
}

bool ReadFontRef(const Json& j, std::shared_ptr<Font>& out, std::string* err) {
  if (j.is_null()) return out.reset(), true;
  if (!j.is_string()) return *err = "expected a font path, got " + DescribeJson(j), false;
  std::string e;
  out = Resources::LoadFont(j.get<std::string>(), &e);
  if (!out) return *err = "font \"" + j.get<std::string>() + "\": " + e, false;
  return true;
}

bool TemplateExists(const std::string& name, std::string* err);  // scene_loader.cpp

// Only the name is stored, and null stores an empty one. The name is set before the check, so it
// stays in out even when the template is not found.
bool ReadPrefab(const Json& j, Prefab& out, std::string* err) {
  if (j.is_null()) return out.name.clear(), true;
  if (!j.is_string()) return *err = "expected a template name, got " + DescribeJson(j), false;
  out.name = j.get<std::string>();
  return TemplateExists(out.name, err);
}

// Float accepts whole numbers too, while Int refuses 2.0. None wants null, which is what ReadEvent
// stores when "arg" is left out.
static bool ArgMatches(ArgKind k, const Json& a) {
  switch (k) {
    case ArgKind::None:
      return a.is_null();
    case ArgKind::Int: {
      int x;
      return JsonToInt(a, &x);
    }
    case ArgKind::Float: {
      float x;
      return JsonToFloat(a, &x);
    }
    case ArgKind::Bool:
      return a.is_boolean();
    case ArgKind::String:
      return a.is_string();
  }
  return false;
}
static const char* ArgName(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "an integer argument";
    case ArgKind::Float:
      return "a number argument";
    case ArgKind::Bool:
      return "a true/false argument";
    case ArgKind::String:
      return "a string argument";
  }
  return "";
}

bool ReadEvent(const Json& j, Event& ev, LoadContext& ctx, std::string* err) {
  if (!j.is_array()) return *err = "expected an array of calls, got " + DescribeJson(j), false;
  ev.calls.clear();
  // Sized once before the loop: the fixups keep pointers to these elements, and growing the vector
  // later would move them. For the same reason ev and its calls must stay in place until the
  // fixups have run.
  ev.calls.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    std::string where = "[" + std::to_string(i) + "]: ";
    if (!c.is_object() || !c.contains("target") || !c["target"].is_string() || !c.contains("op") ||
        !c["op"].is_string())
      return *err = where + "expected {\"target\": PATH, \"component\": TYPE, \"op\": NAME}", false;
    Event::Call& call = ev.calls[i];
    call.component = c.value("component", std::string("Object"));
    call.op = c["op"].get<std::string>();
    call.arg = c.contains("arg") ? c["arg"] : Json();
    // "Object", also the default when no component is given, is handled apart from the registered
    // kinds.
    if (call.component == "Object") {
      if (call.op != "SetActive" || !call.arg.is_boolean())
        return *err = where + "the object itself offers only SetActive(true|false)", false;
    } else {
      const ComponentInfo* ci = FindComponentInfo(call.component);
      if (!ci) return *err = where + "unknown component \"" + call.component + "\"", false;
      const OpInfo* op = ci->FindOp(call.op);
      if (!op)
        return *err = where + call.component + " has no operation \"" + call.op + "\"", false;
      if (!ArgMatches(op->arg, call.arg))
        return *err = where + call.component + "." + call.op + " takes " + ArgName(op->arg), false;
    }
    std::string path = c["target"].get<std::string>();
    Event::Call* slot = &call;
    std::string comp = call.component;
    // The target may be an object that is not built yet, so the lookup waits. Loop locals are
    // captured by copy; slot and ctx are not, and must outlive the fixup.
    ctx.fixups.push_back([slot, path, comp, where, &ctx](std::string* e) {
      Object* o = ctx.Resolve(path);
      if (!o) return *e = where + "no object at path \"" + path + "\"", false;
      if (comp != "Object" && !o->GetComponentByName(comp))
        return *e = where + "object \"" + path + "\" has no " + comp, false;
      slot->target.Reset(o);
      return true;
    });
  }
  return true;
}

// Writes the form ReadEvent takes. A call without a live target gets an empty path, and a null
// argument is left out, which reads back as null.
Json WriteEvent(const Event& e) {
  Json a = Json::array();
  for (auto& c : e.calls) {
    Json x = {{"target", c.target ? c.target->Path() : std::string()},
              {"component", c.component},
              {"op", c.op}};
    if (!c.arg.is_null()) x["arg"] = c.arg;
    a.push_back(x);
  }
  return a;
}

}  // namespace sw
