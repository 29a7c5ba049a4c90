#include "platform/scene/schema.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/scene/resources.h"

namespace sw {

namespace {
struct Registry {
  std::map<std::string, std::unique_ptr<ComponentInfo>> byName;
  std::unordered_map<std::type_index, ComponentInfo*> byType;
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

ComponentInfo& RegisterComponentInfo(const std::string& name, std::type_index type) {
  auto& r = R();
  auto& slot = r.byName[name];
  if (!slot) slot = std::make_unique<ComponentInfo>();
  slot->name = name;
  slot->type = type;
  r.byType[type] = slot.get();
  return *slot;
}

const ComponentInfo* FindComponentInfo(const std::string& name) {
  auto& r = R();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second.get();
}

const ComponentInfo* FindComponentInfoByType(std::type_index t) {
  auto& r = R();
  auto it = r.byType.find(t);
  return it == r.byType.end() ? nullptr : it->second;
}

const ComponentInfo* FindComponentInfoFor(const Component& c) {
  return FindComponentInfoByType(typeid(c));
}

bool IsKindOf(const ComponentInfo* info, const std::string& name) {
  for (int guard = 0; info && guard < 16; ++guard) {
    if (info->name == name) return true;
    info = FindComponentInfoByType(info->baseType);
  }
  return false;
}

std::vector<const ComponentInfo*> AllComponentInfos() {
  std::vector<const ComponentInfo*> out;
  for (auto& [n, i] : R().byName) out.push_back(i.get());
  return out;
}

const FieldInfo* ComponentInfo::FindField(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ComponentInfo::FindOp(const std::string& n) const {
  for (const ComponentInfo* i = this; i; i = FindComponentInfoByType(i->baseType))
    for (auto& o : i->ops)
      if (o.name == n) return &o;
  return nullptr;
}

std::string DescribeJson(const Json& j) {
  std::string s = j.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

double RoundForDump(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", double(v));
  return std::strtod(buf, nullptr);
}

bool ReadFloats(const Json& j, float* out, int n, std::string* e) {
  if (!j.is_array() || int(j.size()) != n) {
    *e = "expected an array of " + std::to_string(n) + " numbers, got " + DescribeJson(j);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) return *e = "expected numbers, got " + DescribeJson(j), false;
    out[i] = j[i].get<float>();
  }
  return true;
}

bool SplitRefPath(const std::string& s, std::string& path, int& index) {
  size_t hash = s.rfind('#');
  index = 0;
  path = s;
  if (hash != std::string::npos) {
    path = s.substr(0, hash);
    index = std::atoi(s.c_str() + hash + 1);
  }
  return true;
}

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

bool ReadPrefab(const Json& j, Prefab& out, std::string* err) {
  if (j.is_null()) return out.name.clear(), true;
  if (!j.is_string()) return *err = "expected a template name, got " + DescribeJson(j), false;
  out.name = j.get<std::string>();
  return TemplateExists(out.name, err);
}

static bool ArgMatches(ArgKind k, const Json& a) {
  switch (k) {
    case ArgKind::None:
      return a.is_null();
    case ArgKind::Int:
      return a.is_number_integer();
    case ArgKind::Float:
      return a.is_number();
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

void Event::Invoke() {
  // Copies: a handler may add listeners or end the scene.
  auto calls_ = calls;
  for (auto& c : calls_) {
    Object* o = c.target.get();
    if (!o) continue;
    if (c.component == "Object") {
      o->SetActive(c.arg.get<bool>());
      continue;
    }
    Component* comp = o->GetComponentByName(c.component);
    if (!comp) continue;
    if (const OpInfo* op = comp->info()->FindOp(c.op)) op->call(comp, c.arg);
  }
  auto ls = listeners_;
  for (auto& fn : ls) fn();
}

Tracker::Id Tracker::Attach(std::function<void()> fn) {
  Id id = next_++;
  if (fn) handlers_.push_back({id, std::move(fn)});
  return id;
}

void Tracker::Detach(Id id) {
  // Ids only grow, so the list is sorted by them. A detached entry is emptied where it stands and
  // the list closed up once half of it is empty: a scene of thousands of listeners leaves in
  // linear time.
  auto it = std::lower_bound(handlers_.begin(), handlers_.end(), id,
                             [](const Entry& e, Id v) { return e.id < v; });
  if (it == handlers_.end() || it->id != id || !it->fn) return;
  it->fn = nullptr;
  if (++empty_ * 2 > handlers_.size()) {
    handlers_.erase(
        std::remove_if(handlers_.begin(), handlers_.end(), [](const Entry& e) { return !e.fn; }),
        handlers_.end());
    empty_ = 0;
  }
}

void Tracker::Raise() {
  // The handlers attached when the raise begins, even if one of them detaches another.
  std::vector<std::function<void()>> copy;
  copy.reserve(Count());
  for (auto& h : handlers_)
    if (h.fn) copy.push_back(h.fn);
  for (auto& fn : copy) fn();
}

}  // namespace sw
