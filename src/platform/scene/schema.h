// Each component class declares its editor fields and callable operations once:
//
//   class Ladder : public sw::Component {
//    public:
//     template <class S> static void Describe(S& s) {
//       s.field("fakeValue", &Ladder::fakeValue).op("Show", &Ladder::Show);
//     }
//   };
//   SW_COMPONENT(Ladder);
//
// The same declaration fills fields from scene data, applies --set overrides, reports bad data,
// writes --dump output and lets configurable events call operations by name.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/base/math.h"
#include "platform/base/tracker.h"
#include "platform/objects/component.h"
#include "platform/objects/object.h"
#include "platform/objects/ref.h"
#include "platform/render/font.h"
#include "platform/render/texture.h"
#include "platform/scene/event.h"
#include "platform/scene/prefab.h"

namespace sw {

using Json = nlohmann::json;

// Reference resolution during a load: fields that name objects are filled once every object
// of the scene or template exists.
class LoadContext {
 public:
  std::string file;                // for messages
  Object* templateRoot = nullptr;  // paths are relative to it inside a template
  std::vector<Object*> roots;      // the roots being built (a scene's top-level objects)
  std::vector<std::function<bool(std::string* err)>> fixups;
  Object* Resolve(const std::string& path) const;
};

enum class ArgKind { None, Int, Float, Bool, String };

struct FieldInfo {
  std::string name;
  std::string type;
  std::function<bool(Component*, const Json&, LoadContext&, std::string*)> read;
  std::function<Json(const Component*)> write;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component*, const Json&)> call;
};

struct ComponentInfo : ComponentKind {
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  const FieldInfo* FindField(const std::string& n) const;
  const OpInfo* FindOp(const std::string& n) const;  // own or inherited
};

const ComponentInfo* FindComponentInfo(const std::string& name);
const ComponentInfo* FindComponentInfoFor(const Component& c);
const ComponentInfo* FindComponentInfoByType(std::type_index t);
std::vector<const ComponentInfo*> AllComponentInfos();
ComponentInfo& RegisterComponentInfo(const std::string& name, std::type_index type);

// Every kind a component has is enrolled by the schema, so a component's kind is its full info.
inline const ComponentInfo* Component::info() const {
  return static_cast<const ComponentInfo*>(kind_);
}

// Field codecs.
bool ReadSpriteRef(const Json& j, std::shared_ptr<Sprite>& out, std::string* err);
bool ReadClipRef(const Json& j, std::shared_ptr<AudioClip>& out, std::string* err);
bool ReadFontRef(const Json& j, std::shared_ptr<Font>& out, std::string* err);
bool ReadPrefab(const Json& j, Prefab& out, std::string* err);
bool ReadEvent(const Json& j, Event& out, LoadContext& ctx, std::string* err);
Json WriteEvent(const Event& e);
std::string DescribeJson(const Json& j);  // short, for messages
// How deep scene data may nest arrays and objects: far more than any scene needs, and shallow
// enough that nothing that walks a value recursively can run out of stack.
inline constexpr int kMaxJsonDepth = 200;
// Parses JSON text without throwing. False with "LINE:COLUMN: bad JSON: what" in `err` for a
// syntax error, a number beyond double (1e999) or nesting deeper than kMaxJsonDepth.
bool ParseJson(const std::string& text, Json* out, std::string* err);
// Floats in dumps with six significant digits, so 0.45f reads 0.45 and not 0.449999988.
double RoundForDump(float v);

template <class T, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static constexpr const char* name = "bool";
  static bool Read(const Json& j, bool& v, LoadContext&, std::string* e) {
    if (!j.is_boolean()) return *e = "expected true or false, got " + DescribeJson(j), false;
    v = j.get<bool>();
    return true;
  }
  static Json Write(const bool& v) { return v; }
};
// A JSON integer as an int, whether the parser kept it signed or unsigned; false if it does not
// fit (18446744073709551615 is not -1).
bool JsonToInt(const Json& j, int* out);
// A JSON number as a finite float; false beyond float's range.
bool JsonToFloat(const Json& j, float* out);

template <>
struct FieldTraits<int> {
  static constexpr const char* name = "int";
  static bool Read(const Json& j, int& v, LoadContext&, std::string* e) {
    if (!j.is_number_integer()) return *e = "expected an integer, got " + DescribeJson(j), false;
    if (!JsonToInt(j, &v)) return *e = "integer out of range: " + DescribeJson(j), false;
    return true;
  }
  static Json Write(const int& v) { return v; }
};
template <>
struct FieldTraits<float> {
  static constexpr const char* name = "float";
  static bool Read(const Json& j, float& v, LoadContext&, std::string* e) {
    if (!j.is_number()) return *e = "expected a number, got " + DescribeJson(j), false;
    if (!JsonToFloat(j, &v)) return *e = "number out of range: " + DescribeJson(j), false;
    return true;
  }
  static Json Write(const float& v) { return RoundForDump(v); }
};
template <>
struct FieldTraits<std::string> {
  static constexpr const char* name = "string";
  static bool Read(const Json& j, std::string& v, LoadContext&, std::string* e) {
    if (!j.is_string()) return *e = "expected a string, got " + DescribeJson(j), false;
    v = j.get<std::string>();
    return true;
  }
  static Json Write(const std::string& v) { return v; }
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* name = "enum";
  static bool Read(const Json& j, E& v, LoadContext&, std::string* e) {
    int x = 0;
    if (!j.is_number_integer() || !JsonToInt(j, &x))
      return *e = "expected an integer, got " + DescribeJson(j), false;
    v = E(x);
    return true;
  }
  static Json Write(const E& v) { return int(v); }
};
bool ReadFloats(const Json& j, float* out, int n, std::string* e);
template <>
struct FieldTraits<Vec2> {
  static constexpr const char* name = "vec2";
  static bool Read(const Json& j, Vec2& v, LoadContext&, std::string* e) {
    return ReadFloats(j, &v.x, 2, e);
  }
  static Json Write(const Vec2& v) { return Json::array({RoundForDump(v.x), RoundForDump(v.y)}); }
};
template <>
struct FieldTraits<Vec3> {
  static constexpr const char* name = "vec3";
  static bool Read(const Json& j, Vec3& v, LoadContext&, std::string* e) {
    return ReadFloats(j, &v.x, 3, e);
  }
  static Json Write(const Vec3& v) {
    return Json::array({RoundForDump(v.x), RoundForDump(v.y), RoundForDump(v.z)});
  }
};
template <>
struct FieldTraits<Color> {
  static constexpr const char* name = "color";
  static bool Read(const Json& j, Color& v, LoadContext&, std::string* e) {
    return ReadFloats(j, &v.r, 4, e);
  }
  static Json Write(const Color& v) {
    return Json::array(
        {RoundForDump(v.r), RoundForDump(v.g), RoundForDump(v.b), RoundForDump(v.a)});
  }
};
template <>
struct FieldTraits<std::shared_ptr<Sprite>> {
  static constexpr const char* name = "sprite";
  static bool Read(const Json& j, std::shared_ptr<Sprite>& v, LoadContext&, std::string* e) {
    return ReadSpriteRef(j, v, e);
  }
  static Json Write(const std::shared_ptr<Sprite>& v) { return v ? Json(v->path) : Json(); }
};
template <>
struct FieldTraits<std::shared_ptr<AudioClip>> {
  static constexpr const char* name = "clip";
  static bool Read(const Json& j, std::shared_ptr<AudioClip>& v, LoadContext&, std::string* e) {
    return ReadClipRef(j, v, e);
  }
  static Json Write(const std::shared_ptr<AudioClip>& v) { return v ? Json(v->name) : Json(); }
};
template <>
struct FieldTraits<std::shared_ptr<Font>> {
  static constexpr const char* name = "font";
  static bool Read(const Json& j, std::shared_ptr<Font>& v, LoadContext&, std::string* e) {
    return ReadFontRef(j, v, e);
  }
  static Json Write(const std::shared_ptr<Font>& v) { return v ? Json(v->name()) : Json(); }
};
template <>
struct FieldTraits<Prefab> {
  static constexpr const char* name = "template";
  static bool Read(const Json& j, Prefab& v, LoadContext&, std::string* e) {
    return ReadPrefab(j, v, e);
  }
  static Json Write(const Prefab& v) { return v.empty() ? Json() : Json(v.name); }
};
template <>
struct FieldTraits<Event> {
  static constexpr const char* name = "event";
  static bool Read(const Json& j, Event& v, LoadContext& c, std::string* e) {
    return ReadEvent(j, v, c, e);
  }
  static Json Write(const Event& v) { return WriteEvent(v); }
};

bool SplitRefPath(const std::string& s, std::string& path, int& index);

// A reference to an object (by path) or to a component of type T on it ("path" or "path#n").
template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr const char* name = "reference";
  static bool Read(const Json& j, Ref<T>& v, LoadContext& ctx, std::string* e) {
    if (j.is_null()) return v.Reset(), true;
    if (!j.is_string()) return *e = "expected an object path, got " + DescribeJson(j), false;
    std::string path;
    int index = 0;
    if (!SplitRefPath(j.get<std::string>(), path, index))
      return *e = "expected PATH or PATH#INDEX (0 to 9999), got " + DescribeJson(j), false;
    Ref<T>* slot = &v;
    ctx.fixups.push_back([slot, path, index, &ctx](std::string* err) {
      Object* o = ctx.Resolve(path);
      if (!o) return *err = "no object at path \"" + path + "\"", false;
      if constexpr (std::is_same_v<T, Object>) {
        (void)index;  // objects have no second one
        slot->Reset(o);
      } else {
        auto all = o->GetComponents<T>();
        if (index >= int(all.size())) {
          const ComponentInfo* ci = FindComponentInfoByType(typeid(T));
          *err = "object \"" + path + "\" has no " +
                 (ci ? ci->name : std::string("such component")) +
                 (index ? " #" + std::to_string(index) : "");
          return false;
        }
        slot->Reset(all[index]);
      }
      return true;
    });
    return true;
  }
  static Json Write(const Ref<T>& v) {
    T* p = v.get();
    if (!p) return Json();
    if constexpr (std::is_same_v<T, Object>)
      return p->Path();
    else
      return p->object().Path();
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr const char* name = "array";
  static bool Read(const Json& j, std::vector<T>& v, LoadContext& c, std::string* e) {
    if (!j.is_array()) return *e = "expected an array, got " + DescribeJson(j), false;
    v.clear();
    v.resize(j.size());  // sized first: reference fix-ups keep element addresses
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldTraits<T>::Read(j[i], v[i], c, e)) {
        *e = "[" + std::to_string(i) + "]: " + *e;
        return false;
      }
    }
    return true;
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(FieldTraits<T>::Write(x));
    return a;
  }
};

template <class T>
class Schema {
 public:
  explicit Schema(ComponentInfo& info) : info_(info) {}

  template <class M, class C>
  Schema& field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.type = FieldTraits<M>::name;
    f.read = [member](Component* c, const Json& j, LoadContext& ctx, std::string* e) {
      return FieldTraits<M>::Read(j, static_cast<T*>(c)->*member, ctx, e);
    };
    f.write = [member](const Component* c) {
      return FieldTraits<M>::Write(static_cast<const T*>(c)->*member);
    };
    return add(std::move(f));
  }
  // A field of a value the component holds (a bird's flight, a cloud's drift), reached member
  // by member: in scene data it stands beside the component's own fields, under its own name.
  template <class V, class C, class... Path>
  Schema& field(const char* name, V C::*value, Path... path) requires(sizeof...(Path) > 0) {
    static_assert(std::is_base_of_v<C, T>);
    using M = std::remove_cvref_t<decltype(Reach(std::declval<T&>(), value, path...))>;
    FieldInfo f;
    f.name = name;
    f.type = FieldTraits<M>::name;
    f.read = [value, path...](Component* c, const Json& j, LoadContext& ctx, std::string* e) {
      return FieldTraits<M>::Read(j, Reach(*static_cast<T*>(c), value, path...), ctx, e);
    };
    f.write = [value, path...](const Component* c) {
      return FieldTraits<M>::Write(Reach(*static_cast<const T*>(c), value, path...));
    };
    return add(std::move(f));
  }

  template <class C>
  Schema& op(const char* name, void (C::*fn)()) {
    return add(name, ArgKind::None,
               [fn](Component* c, const Json&) { (static_cast<T*>(c)->*fn)(); });
  }
  template <class C>
  Schema& op(const char* name, void (C::*fn)(int)) {
    return add(name, ArgKind::Int,
               [fn](Component* c, const Json& a) { (static_cast<T*>(c)->*fn)(a.get<int>()); });
  }
  template <class C>
  Schema& op(const char* name, void (C::*fn)(float)) {
    return add(name, ArgKind::Float,
               [fn](Component* c, const Json& a) { (static_cast<T*>(c)->*fn)(a.get<float>()); });
  }
  template <class C>
  Schema& op(const char* name, void (C::*fn)(bool)) {
    return add(name, ArgKind::Bool,
               [fn](Component* c, const Json& a) { (static_cast<T*>(c)->*fn)(a.get<bool>()); });
  }
  template <class C>
  Schema& op(const char* name, void (C::*fn)(const std::string&)) {
    return add(name, ArgKind::String, [fn](Component* c, const Json& a) {
      (static_cast<T*>(c)->*fn)(a.get<std::string>());
    });
  }
  template <class C>
  Schema& op(const char* name, void (C::*fn)(std::string)) {
    return add(name, ArgKind::String, [fn](Component* c, const Json& a) {
      (static_cast<T*>(c)->*fn)(a.get<std::string>());
    });
  }

  template <class B>
  Schema& base() {
    info_.baseType = typeid(B);
    return *this;
  }

 private:
  template <class O, class P, class... Rest>
  static auto& Reach(O& o, P p, Rest... rest) {
    if constexpr (sizeof...(Rest) == 0)
      return o.*p;
    else
      return Reach(o.*p, rest...);
  }
  Schema& add(FieldInfo f) {
    for (auto& existing : info_.fields)
      if (existing.name == f.name) return existing = std::move(f), *this;
    info_.fields.push_back(std::move(f));
    return *this;
  }
  Schema& add(const char* name, ArgKind k, std::function<void(Component*, const Json&)> fn) {
    info_.ops.push_back(OpInfo{name, k, std::move(fn)});
    return *this;
  }
  ComponentInfo& info_;
};

template <class T>
bool RegisterComponent(const char* name) {
  ComponentInfo& info = RegisterComponentInfo(name, typeid(T));
  if constexpr (std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  info.updates = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  info.lateUpdates = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  Schema<T> s(info);
  T::Describe(s);
  return true;
}

#define SW_COMPONENT(T) \
  [[maybe_unused]] static const bool sw_registered_##T = ::sw::RegisterComponent<T>(#T)

}  // namespace sw
