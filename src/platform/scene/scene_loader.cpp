/*
 * Turns scene and template JSON into object trees, and writes the live world back out as JSON. A
 * file is parsed once into a shared library, a scene's "extends" chain is flattened, and a Builder
 * then walks the data making dormant objects, reading component fields through the schema and
 * collecting fixups. The fixups run only when the tree they belong to is complete. Build hands its
 * objects back unactivated, even after a failure, so its caller must activate or discard them;
 * Instantiate activates its copy itself. Templates are tried out once by building and discarding a
 * copy before they are used.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/objects/world.h"
#include "platform/scene/schema.h"

namespace sw {
namespace fs = std::filesystem;

namespace {

// State shared by the functions below. Clear empties only the parsed files and the template
// results; overrides and checks outlast it and a change of folder.
struct Library {
  std::string dir = "scenes";
  // Flattened scenes are kept here too, under their path with "#extended" added.
  std::map<std::string, Json> files;  // parsed, by full path
  // Holds successes only; a template that failed is tried again at the next request.
  std::map<std::string, bool> templateOk;
  // Templates whose trial build is running now, so that a reference back to one does not start
  // another trial.
  std::set<std::string> validating;
  // Component type, then field name, to the value that wins over the data.
  std::map<std::string, std::map<std::string, Json>> overrides;
  std::map<std::string, std::vector<SceneLibrary::Check>> checks;
};
Library& L() {
  static Library l;
  return l;
}

// Escapes a key for a JSON pointer, so "a/b~c" becomes "a~1b~0c"; At undoes it.
std::string Escape(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// Reads and parses a file once; a parse error names the line and column.
const Json* LoadJson(const std::string& path, std::string* err) {
  // The pointer returned leads into a std::map, whose nodes stay put when others are added, so it
  // holds until Clear. That lets LoadScene keep one file's data while it loads the next.
  auto& l = L();
  if (auto it = l.files.find(path); it != l.files.end()) return &it->second;
  std::ifstream f(path, std::ios::binary);
  // The comma operator fills in the message and then returns null; the same form is used
  // throughout for failures. `err` must not be null here.
  if (!f) return *err = path + ": cannot open the file", nullptr;
  std::stringstream ss;
  ss << f.rdbuf();
  Json j;
  std::string why;
  if (!ParseJson(ss.str(), &j, &why)) return *err = path + ":" + why, nullptr;
  return &(l.files[path] = std::move(j));
}

std::string TemplatePath(const std::string& name) {
  return L().dir + "/templates/" + name + ".json";
}
std::string ScenePath(const std::string& name) { return L().dir + "/" + name + ".json"; }

bool IsSceneName(const std::string& name) {
  // Refusing slashes and ".." before the disk is asked keeps the name to files directly in the
  // scenes folder.
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos && fs::exists(ScenePath(name));
}

// The value at a JSON pointer ("/objects/2/scale"), or null where there is none.
Json* At(Json& j, const std::string& pointer) {
  // The empty pointer means the whole document; anything else has to begin with a slash.
  if (pointer.empty()) return &j;
  if (pointer[0] != '/') return nullptr;
  Json* at = &j;
  size_t from = 1;
  for (;;) {
    const size_t slash = pointer.find('/', from);
    std::string token;
    // For the last token `slash` is npos, and the min turns that into the end of the string.
    for (size_t i = from; i < std::min(slash, pointer.size()); ++i) {
      if (pointer[i] != '~') {
        token += pointer[i];
        continue;
      }
      // A tilde is valid only as "~0" or "~1"; a lone one makes the whole pointer invalid.
      if (i + 1 >= pointer.size() || (pointer[i + 1] != '0' && pointer[i + 1] != '1'))
        return nullptr;
      token += pointer[++i] == '0' ? '~' : '/';
    }
    if (at->is_object()) {
      auto it = at->find(token);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      // An array index is plain decimal without leading zeros: "0" and "12" pass, "01" and "-" do
      // not. The limit of nine digits keeps stoul from overflowing.
      if (token.empty() || token.size() > 9 || (token.size() > 1 && token[0] == '0') ||
          token.find_first_not_of("0123456789") != std::string::npos)
        return nullptr;
      const size_t index = std::stoul(token);
      if (index >= at->size()) return nullptr;
      at = &(*at)[index];
    } else {
      return nullptr;
    }
    if (slash == std::string::npos) return at;
    from = slash + 1;
  }
}

// A scene's data. A scene may extend another: {"extends": "CHARACTERS", "changes": [{"at":
// "/objects/3/scale", "value": [0.9, 0.84, 1]}, …]} is that scene with each value at its pointer
// replaced, so that the two cannot drift apart.
constexpr size_t kMostExtends = 8;  // scenes in one chain of "extends" after the first

// `chain`: the scenes that extend this one, the first first.
const Json* LoadScene(const std::string& name, std::string* err,
                      std::vector<std::string> chain = {}) {
  // Loads the raw file, then, if it extends another scene, loads that one first by recursion and
  // applies the changes to a copy of it. The chain is passed by value, so a call adds to its own
  // copy.
  const std::string path = ScenePath(name);
  const Json* j = LoadJson(path, err);
  if (!j || !j->is_object() || !j->contains("extends")) return j;
  auto& l = L();
  // A separate key, because the raw file under its plain path is still needed to read "extends"
  // and "changes".
  const std::string key = path + "#extended";
  // Kept whole once made; a scene it extends is made again, so that its chain is counted.
  if (auto it = l.files.find(key); it != l.files.end() && chain.empty()) return &it->second;
  const Json& base = (*j)["extends"];
  const std::string baseName = base.is_string() ? base.get<std::string>() : "";
  if (!base.is_string() || !IsSceneName(baseName))
    return *err = path + ": /extends: expected the name of another scene, got " + base.dump(),
           nullptr;
  // If A extends B and B extends A, the third call has the chain A, B and the name A, and reports
  // "A extends B extends A". Scenes leading into the loop but outside it are left out of the
  // message.
  if (auto again = std::find(chain.begin(), chain.end(), name); again != chain.end()) {
    std::string loop;
    for (; again != chain.end(); ++again) loop += *again + " extends ";
    return *err = path + ": /extends: a cycle, " + loop + name, nullptr;
  }
  chain.push_back(name);
  // The chain counts scenes that have an "extends". Eight of them plus the plain scene at the end
  // make nine, eight after the first, which passes; a ninth extending scene fails.
  if (chain.size() > kMostExtends)
    return *err = path + ": /extends: \"" + baseName + "\" would make a chain of more than " +
                  std::to_string(kMostExtends) + " scenes extending one another, from " +
                  chain.front(),
           nullptr;
  const Json* from = LoadScene(baseName, err, chain);
  if (!from) return nullptr;
  // A copy, since the base stays in the library for its own use and for other scenes that extend
  // it.
  Json out = *from;
  const auto changes = j->find("changes");
  if (changes != j->end() && !changes->is_array())
    return *err = path + ": /changes: expected [{\"at\": pointer, \"value\": …}, …]", nullptr;
  // Changes apply in order, so a later one sees what an earlier one put in place. No "changes" at
  // all gives an exact copy of the base.
  for (size_t i = 0; changes != j->end() && i < changes->size(); ++i) {
    const Json& c = (*changes)[i];
    const std::string where = path + ": /changes/" + std::to_string(i);
    if (!c.is_object() || !c.contains("at") || !c["at"].is_string() || !c.contains("value"))
      return *err = where + ": expected {\"at\": pointer, \"value\": …}", nullptr;
    // At finds only places that exist, so a change can replace a value but not add a key; a
    // mistyped pointer is an error instead of a silent extra.
    Json* target = At(out, c["at"].get<std::string>());
    if (!target)
      return *err = where + "/at: " + c["at"].dump() + " is no place in " + baseName, nullptr;
    *target = c["value"];
  }
  return &(l.files[key] = std::move(out));
}

// Builds the objects of one file. A nested template gets its own Builder, and with it its own file
// name for messages and its own fixups, but its objects are added to the outer `made`.
struct Builder {
  LoadContext ctx;
  std::string file;
  std::vector<Object*> made;  // every object built, for discarding on failure

  // Gives messages such as "scenes/MENU.json: /objects/2/name: expected a string". It always
  // returns false so that a caller can fail in one statement.
  bool Fail(std::string* err, const std::string& ptr, const std::string& what) {
    *err = file + ": " + (ptr.empty() ? "/" : ptr) + ": " + what;
    return false;
  }

  bool ReadVec3(const Json& desc, const char* key, Vec3& out, const std::string& ptr,
                std::string* err) {
    // A missing key leaves `out` alone, which is how a value from a template survives.
    if (!desc.contains(key)) return true;
    const Json& v = desc[key];
    // A single number is a turn about z: "rotation": 90 reads as (0, 0, 90).
    if (v.is_number() && std::string(key) == "rotation") {
      out = {0, 0, 0};
      if (!JsonToFloat(v, &out.z)) return Fail(err, ptr + "/" + key, "number out of range");
      return true;
    }
    std::string e;
    // Three floats are written starting at x, so Vec3 must keep x, y and z next to each other.
    if (!ReadFloats(v, &out.x, 3, &e)) return Fail(err, ptr + "/" + key, e);
    return true;
  }

  bool BuildComponent(Object* o, const Json& desc, const std::string& ptr, std::string* err) {
    if (!desc.is_object()) return Fail(err, ptr, "expected a component object");
    // A component with a field of its own called "type" names its kind under "component".
    const char* kindKey = desc.contains("component") ? "component" : "type";
    if (!desc.contains(kindKey) || !desc[kindKey].is_string())
      return Fail(err, ptr + "/" + kindKey, "expected the component's type name");
    std::string type = desc[kindKey].get<std::string>();
    const ComponentInfo* info = FindComponentInfo(type);
    // A registered type without a create function cannot be made from data and is reported as
    // unknown too.
    if (!info || !info->create)
      return Fail(err, ptr + "/" + kindKey, "unknown component \"" + type + "\"");
    Component* c = o->AttachComponent(info->create(), false);
    const auto ov = L().overrides.find(type);
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      const std::string& key = it.key();
      if (key == kindKey) continue;
      // An overridden field never takes the scene's value: references read from it would be
      // resolved into the array the override then replaces.
      if (ov != L().overrides.end() && ov->second.count(key)) continue;
      std::string fptr = ptr + "/" + Escape(key);
      // Handled here for any component, before the schema is asked, so a field of that name would
      // never be reached.
      if (key == "enabled") {
        if (!it->is_boolean()) return Fail(err, fptr, "expected true or false");
        c->SetEnabled(it->get<bool>());
        continue;
      }
      const FieldInfo* f = info->FindField(key);
      // Unknown fields are errors, so a misspelt one cannot silently leave a default in place.
      if (!f) return Fail(err, fptr, type + " has no field \"" + key + "\"");
      std::string e;
      if (!f->read(c, *it, ctx, &e)) return Fail(err, fptr, e);
    }
    // Overrides apply to each component of the type, in templates as well, and even where the data
    // does not mention the field. FindField cannot be null here because AddOverride refused
    // unknown fields.
    if (ov != L().overrides.end()) {
      for (auto& [field, value] : ov->second) {
        std::string e;
        if (!info->FindField(field)->read(c, value, ctx, &e))
          return Fail(err, "--set " + type + "." + field, e);
      }
    }
    return true;
  }

  // Builds one object (and its subtree) from a desc. `tmplDepth` guards template cycles.
  Object* BuildObject(const Json& desc, Object* parent, const std::string& ptr, std::string* err,
                      int depth) {
    if (!desc.is_object()) return Fail(err, ptr, "expected an object"), nullptr;
    // Children and templates both add to the depth, so levels 0 to 32 pass. This is also what ends
    // a template that contains itself: TemplateExists accepts the inner reference while the outer
    // trial runs, and the copies nest until they fail here.
    if (depth > 32) return Fail(err, ptr, "objects nested too deeply"), nullptr;
    static const std::set<std::string> known = {"name",       "tag",      "active",
                                                "position",   "rotation", "scale",
                                                "components", "children", "template"};
    for (auto it = desc.begin(); it != desc.end(); ++it)
      if (!known.count(it.key()))
        return Fail(err, ptr + "/" + Escape(it.key()), "unknown key \"" + it.key() + "\""), nullptr;
    Object* o = nullptr;
    // The template is built first, and the other keys then work on its root: name, tag, active and
    // the transform replace what it had, while components and children are added to it.
    if (desc.contains("template")) {
      if (!desc["template"].is_string())
        return Fail(err, ptr + "/template", "expected a template name"), nullptr;
      std::string e;
      std::string tname = desc["template"].get<std::string>();
      // On first use this builds and discards a trial copy, so a broken template is reported
      // before its copy goes into this tree.
      if (!SceneLibrary::TemplateExists(tname, &e)) return *err = e, nullptr;
      o = BuildTemplateInto(tname, parent, err, depth + 1);
      if (!o) return nullptr;
    } else {
      o = World::Get().CreateDormant("Object", parent);
      // Recorded before anything further can fail, so the object can be found for discarding. A
      // template's objects are recorded by BuildTemplateInto instead.
      made.push_back(o);
    }
    if (desc.contains("name")) {
      if (!desc["name"].is_string()) return Fail(err, ptr + "/name", "expected a string"), nullptr;
      o->name = desc["name"].get<std::string>();
    }
    if (desc.contains("tag")) {
      if (!desc["tag"].is_string()) return Fail(err, ptr + "/tag", "expected a string"), nullptr;
      o->tag = desc["tag"].get<std::string>();
    }
    if (desc.contains("active")) {
      if (!desc["active"].is_boolean())
        return Fail(err, ptr + "/active", "expected true or false"), nullptr;
      o->SetActive(desc["active"].get<bool>());
    }
    // Starts from what the object has, so a desc with only "position" keeps the template's
    // rotation and scale.
    Vec3 position = o->localPosition, rotation = o->localEuler, scale = o->localScale;
    if (!ReadVec3(desc, "position", position, ptr, err) ||
        !ReadVec3(desc, "rotation", rotation, ptr, err) ||
        !ReadVec3(desc, "scale", scale, ptr, err))
      return nullptr;
    o->localPosition = position;
    o->localEuler = rotation;
    o->localScale = scale;
    if (desc.contains("components")) {
      const Json& cs = desc["components"];
      if (!cs.is_array()) return Fail(err, ptr + "/components", "expected an array"), nullptr;
      for (size_t i = 0; i < cs.size(); ++i)
        if (!BuildComponent(o, cs[i], ptr + "/components/" + std::to_string(i), err))
          return nullptr;
    }
    if (desc.contains("children")) {
      const Json& ch = desc["children"];
      if (!ch.is_array()) return Fail(err, ptr + "/children", "expected an array"), nullptr;
      for (size_t i = 0; i < ch.size(); ++i)
        if (!BuildObject(ch[i], o, ptr + "/children/" + std::to_string(i), err, depth + 1))
          return nullptr;
    }
    return o;
  }

  // A template inside a scene or another template: built with its own reference scope.
  Object* BuildTemplateInto(const std::string& name, Object* parent, std::string* err, int depth) {
    std::string path = TemplatePath(name);
    const Json* j = LoadJson(path, err);
    if (!j) return nullptr;
    Builder sub;
    sub.file = path;
    Object* root = sub.BuildObject(*j, parent, "", err, depth);
    // Must come before the null check: after a failure the half-built objects still have to reach
    // the outer list.
    made.insert(made.end(), sub.made.begin(), sub.made.end());
    if (!root) return nullptr;
    // Set before the fixups run, which is possible only now that the template's tree is complete.
    // They finish before the outer desc changes the root's name or adds children.
    sub.ctx.templateRoot = root;
    for (auto& fix : sub.ctx.fixups) {
      std::string e;
      if (!fix(&e)) return *err = path + ": " + e, nullptr;
    }
    return root;
  }

  // Runs a scene's fixups in the order they were collected and stops at the first failure.
  bool RunFixups(std::string* err) {
    for (auto& fix : ctx.fixups) {
      std::string e;
      if (!fix(&e)) return *err = file + ": " + e, false;
    }
    return true;
  }
};

}  // namespace

bool TemplateExists(const std::string& name, std::string* err) {
  return SceneLibrary::TemplateExists(name, err);
}

// The template results are kept by name, without the folder, so they have to go when the folder
// changes.
void SceneLibrary::SetDir(const std::string& d) {
  L().dir = d;
  Clear();
}
const std::string& SceneLibrary::dir() { return L().dir; }

std::string SceneLibrary::Locate(const std::string& exe) {
  if (const char* env = std::getenv("SEAWARD_SCENES"); env && *env) return env;
  std::error_code ec;
  fs::path d = fs::path(exe).parent_path();
  for (int i = 0; i < 4 && !d.empty(); ++i) {
    // The "templates" folder inside marks the right "scenes" folder, searched for from the
    // executable upwards through at most four levels.
    if (fs::is_directory(d / "scenes" / "templates", ec)) return (d / "scenes").string();
    d = d.parent_path();
  }
#ifdef SEAWARD_SOURCE_DIR
  return std::string(SEAWARD_SOURCE_DIR) + "/scenes";
#else
  return "scenes";
#endif
}

// Ends the life of pointers that LoadJson and LoadScene returned, so it must not run while a build
// is using them.
void SceneLibrary::Clear() {
  L().files.clear();
  L().templateOk.clear();
}

bool SceneLibrary::Build(const std::string& name, std::vector<Object*>& roots, std::string* err) {
  std::string path = ScenePath(name);
  // Tested before loading, so that an unknown name gets this message and not one about a file that
  // cannot be opened.
  if (!IsSceneName(name))
    return *err = "there is no scene named \"" + name + "\" (" + path + ")", false;
  const Json* j = LoadScene(name, err);
  if (!j) return false;
  Builder b;
  b.file = path;
  if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
    *err = path + ": /: expected {\"objects\": [ … ]}";
    return false;
  }
  const Json& objs = (*j)["objects"];
  bool ok = true;
  for (size_t i = 0; i < objs.size() && ok; ++i) {
    Object* o = b.BuildObject(objs[i], nullptr, "/objects/" + std::to_string(i), err, 0);
    // Kept in file order; the checks below receive this list.
    if (o) b.ctx.roots.push_back(o);
    ok = o != nullptr;
  }
  // Waits until the last top-level object exists, so a fixup for the first can rely on the whole
  // scene being there.
  if (ok) ok = b.RunFixups(err);
  if (ok)
    if (auto it = L().checks.find(name); it != L().checks.end())
      for (auto& check : it->second)
        if (ok && !check(b.ctx.roots, err)) {
          *err = path + ": " + *err;
          // Stops the remaining checks, so the message stays that of the first one to fail.
          ok = false;
        }
  // Only roots are handed back: discarding them discards every object built.
  roots.clear();
  // Goes through `made` and not ctx.roots, because a top-level object that failed half-way is only
  // in `made`.
  for (Object* o : b.made)
    if (!o->parent()) roots.push_back(o);
  return ok;
}

// A full build, fixups and checks included, whose objects are discarded whether it worked or not.
bool SceneLibrary::Validate(const std::string& name, std::string* err) {
  std::vector<Object*> roots;
  bool ok = Build(name, roots, err);
  World::Get().DiscardBuilt(roots);
  return ok;
}

// Asks for more than a file on disk: the template must also build, with the templates inside it.
// Success is remembered until Clear, so later copies skip the trial.
bool SceneLibrary::TemplateExists(const std::string& name, std::string* err) {
  auto& l = L();
  if (auto it = l.templateOk.find(name); it != l.templateOk.end() && it->second) return true;
  if (l.validating.count(name)) return true;  // a template that refers to itself
  // Slashes are allowed, unlike in scene names, so "ui/button" can name a template in a subfolder.
  if (name.empty() || name.find("..") != std::string::npos) {
    *err = "bad template name \"" + name + "\"";
    return false;
  }
  std::string path = TemplatePath(name);
  if (!fs::exists(path)) {
    *err = "there is no template named \"" + name + "\" (" + path + ")";
    return false;
  }
  l.validating.insert(name);
  Builder b;
  Object* root = b.BuildTemplateInto(name, nullptr, err, 0);
  (void)root;
  // Has to happen after a failure as well; a name left in the set would make a broken template
  // pass from then on.
  l.validating.erase(name);
  std::vector<Object*> roots;
  for (Object* o : b.made)
    if (!o->parent()) roots.push_back(o);
  World::Get().DiscardBuilt(roots);
  if (!root) return false;
  l.templateOk[name] = true;
  return true;
}

Object* SceneLibrary::Instantiate(const std::string& name, Vec3 position, Object* parent,
                                  std::string* err) {
  // `err` may be null here, while the builder writes through its pointer unchecked, so messages go
  // to a local string first.
  std::string e;
  if (!TemplateExists(name, &e)) {
    if (err) *err = e;
    return nullptr;
  }
  Builder b;
  Object* root = b.BuildTemplateInto(name, parent, &e, 0);
  std::vector<Object*> roots;
  for (Object* o : b.made)
    if (o == root || !o->parent()) roots.push_back(o);
  if (!root) {
    World::Get().DiscardBuilt(roots);
    if (err) *err = e;
    return nullptr;
  }
  // Placed before it is activated, so the copy is already at its new position and not the saved
  // one when it comes to life.
  root->SetPosition(position);
  World::Get().ActivateBuilt({root});
  return root;
}

std::vector<std::string> SceneLibrary::SceneNames() {
  std::vector<std::string> out;
  std::error_code ec;
  // Only the folder itself is listed, so templates in their subfolder stay out. A folder that
  // cannot be read gives an empty list.
  for (auto& e : fs::directory_iterator(L().dir, ec))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

bool SceneLibrary::AddOverride(const std::string& component, const std::string& field,
                               const Json& value, std::string* err) {
  // Checks the names only. The value is read when a component is built, and a bad one fails there
  // with "--set" and the field's name. A second override of the same field replaces the first.
  const ComponentInfo* info = FindComponentInfo(component);
  if (!info) return *err = "unknown component \"" + component + "\"", false;
  if (!info->FindField(field)) return *err = component + " has no field \"" + field + "\"", false;
  L().overrides[component][field] = value;
  return true;
}

void SceneLibrary::ClearOverrides() { L().overrides.clear(); }

// Checks add up, and Build runs them in the order they were added, after the fixups.
void SceneLibrary::AddCheck(const std::string& scene, Check check) {
  L().checks[scene].push_back(std::move(check));
}

Json DumpWorld() {
  // Sleepers far from the camera come out where they would be: the dump shows every object as
  // it is.
  World::Get().WakeAll();
  Json out = Json::array();
  std::vector<Object*> stack;
  auto roots = World::Get().Roots();
  // Pushed in reverse because the stack hands back the last one first. Roots A and B, with A1
  // below A, come out as A, A1, B: parents before children, siblings in order.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    Vec3 p = o->position(), s = o->lossyScale();
    Json obj = {{"path", o->Path()},
                {"active", o->activeInHierarchy()},
                {"position", {RoundForDump(p.x), RoundForDump(p.y), RoundForDump(p.z)}},
                {"scale", {RoundForDump(s.x), RoundForDump(s.y), RoundForDump(s.z)}}};
    if (!o->tag.empty()) obj["tag"] = o->tag;
    Json comps = Json::array();
    for (auto& c : o->components()) {
      if (c->destroyed()) continue;
      const ComponentInfo* info = c->info();
      const bool ownType = info && info->FindField("type");  // written the way it is read
      // Under "type" the kind would be overwritten by the loop below when the component has a
      // field of that name.
      Json cj = {{ownType ? "component" : "type", c->TypeName()}, {"enabled", c->enabled()}};
      if (info)
        for (auto& f : info->fields) cj[f.name] = f.write(c.get());
      comps.push_back(cj);
    }
    obj["components"] = comps;
    out.push_back(obj);
    auto& ch = o->children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

Vec3 Prefab::position() const {
  Vec3 p;
  // The same test as in TemplateExists, made here because the path is read directly, without a
  // trial build.
  if (name.empty() || name.find("..") != std::string::npos) return p;
  std::string err;
  const Json* j = LoadJson(TemplatePath(name), &err);
  if (j && j->is_object() && j->contains("position")) ReadFloats((*j)["position"], &p.x, 3, &err);
  return p;
}

// Works from the parsed file and creates no objects. `lo` and `hi` are left untouched when it
// returns false.
bool Prefab::ShapeSpan(float& lo, float& hi) const {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  std::string err;
  const Json* j = LoadJson(TemplatePath(name), &err);
  if (!j || !j->is_object() || !j->contains("components") || !(*j)["components"].is_array())
    return false;
  float scale[3] = {1, 1, 1};
  if (j->contains("scale")) ReadFloats((*j)["scale"], scale, 3, &err);
  bool any = false;
  for (const Json& c : (*j)["components"]) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
    const std::string type = c["type"].get<std::string>();
    float offset[2] = {0, 0}, half = 0;
    if (c.contains("offset")) ReadFloats(c["offset"], offset, 2, &err);
    if (type == "BoxCollider" && c.contains("size")) {
      float size[2] = {0, 0};
      if (!ReadFloats(c["size"], size, 2, &err)) continue;
      // A box reaches half its height each way from its offset; a circle reaches its radius.
      half = 0.5f * size[1];
    } else if (type == "CircleCollider" && c.contains("radius") && c["radius"].is_number()) {
      half = c["radius"].get<float>();
    } else {
      continue;
    }
    // A box 2 high with a y offset of 0.5 and a y scale of 2 spans (0.5 - 1) * 2 = -1 to (0.5 + 1)
    // * 2 = 3. A negative scale swaps the two ends, hence the min and max below.
    const float a = (offset[1] - half) * scale[1], b = (offset[1] + half) * scale[1];
    // The first shape sets the span and later ones can only widen it, so whatever the caller had
    // in `lo` and `hi` never counts.
    lo = any ? std::min(lo, std::min(a, b)) : std::min(a, b);
    hi = any ? std::max(hi, std::max(a, b)) : std::max(a, b);
    any = true;
  }
  return any;
}

// Offers the caller no message; a failure shows only as a null result.
Object* Instantiate(const std::string& templateName, Vec3 position, Object* parent) {
  return SceneLibrary::Instantiate(templateName, position, parent);
}

}  // namespace sw
