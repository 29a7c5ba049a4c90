// A reference to an object or component that knows when its target has been destroyed, so
// statics and fields that outlive a scene read as empty instead of dangling.
#pragma once

#include <memory>

namespace sw {

// Anything that can die: owns the token that references watch.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  std::weak_ptr<void> LifetimeToken() const { return token_; }

 protected:
  void EndLifetime() { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U>
  Ref(const Ref<U>& o) : ptr_(o.get_unchecked()), token_(o.token()) {}

  void Reset(T* p = nullptr) {
    ptr_ = p;
    token_ = p ? p->LifetimeToken() : std::weak_ptr<void>();
  }
  T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  T* get_unchecked() const { return ptr_; }
  const std::weak_ptr<void>& token() const { return token_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace sw
