// Intrusive reference counting for nodes, actions, textures and listeners.
// An object starts with a count of 0; the first Ptr that holds it makes it 1.
// Parents hold their children, the action manager holds running actions;
// game code keeps plain pointers to what the tree owns. A Ptr hands out its
// plain pointer only when asked (get(), or an explicit conversion), so where
// ownership passes the Ptr itself is passed.
#pragma once

#include <cstddef>
#include <utility>

#include "engine/check.h"

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    void retain() { ++refs_; }
    void release() {
        ENG_CHECK(refs_ > 0);  // a release for every retain
        if (--refs_ <= 0) delete this;
    }
    int refCount() const { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref() = default;

private:
    int refs_ = 0;
};

template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
    ~Ptr() {
        if (p_) p_->release();
    }
    Ptr& operator=(Ptr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    explicit operator T*() const { return p_; }
    friend bool operator==(const Ptr& p, std::nullptr_t) { return p.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Allocates T, runs its init(args...) and returns it, or null when init fails
// (the object is then freed). The common factory shape of the engine.
template <class T, class... A>
Ptr<T> makeInit(A&&... args) {
    Ptr<T> p(new T());
    if (!p->init(std::forward<A>(args)...)) return nullptr;
    return p;
}

}  // namespace eng
