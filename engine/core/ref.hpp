#pragma once
// Weak references for everything a scene wires together. A reference never dangles: it reads as missing
// once its target is destroyed, and touching a missing one raises a scene fault, which the runtime turns
// into an error line and an abandoned step (see Application::guard).
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

// Shared between a tracked object and the references to it; outlives whichever of them goes last.
struct LifeBlock {
    std::uint32_t refs = 0;
    bool alive = true;
    bool ownerGone = false;
};

// Base of everything a reference can point at (objects, components).
class Tracked {
public:
    Tracked() : life_(new LifeBlock) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() {
        life_->alive = false;
        life_->ownerGone = true;
        if (life_->refs == 0) delete life_;
    }
    // False from the moment the object is destroyed, even while its memory is still held for the frame.
    bool alive() const { return life_->alive; }

protected:
    void markDead() { life_->alive = false; }

private:
    template <class>
    friend class Ref;
    LifeBlock* life_;
};

// A reference or array element that the scene left missing, or whose target is gone.
class SceneFault : public std::runtime_error {
public:
    SceneFault(std::string field, long index, std::string what)
        : std::runtime_error(describe(field, index, what)), field_(std::move(field)), index_(index) {}
    const std::string& field() const { return field_; }
    long index() const { return index_; }  // -1 when the field is not an array

private:
    static std::string describe(const std::string& field, long index, const std::string& what) {
        std::string s = "field '" + field + "'";
        if (index >= 0) s += " index " + std::to_string(index);
        return s + ": " + what;
    }
    std::string field_;
    long index_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(const char* field) : field_(field) {}
    Ref(T* target) { attach(target); }  // NOLINT: a scene assigns plain pointers
    Ref(T& target) { attach(&target); }  // NOLINT
    Ref(const Ref& o) : field_(o.field_) { attach(o.ptr_, o.life_); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : field_(o.fieldName()) {  // NOLINT
        attach(static_cast<T*>(o.raw()), o.block());
    }
    ~Ref() { detach(); }
    Ref& operator=(const Ref& o) {
        if (this != &o) {
            detach();
            attach(o.ptr_, o.life_);
        }
        return *this;
    }
    // Assigning a target keeps this field's name, so faults still name the field.
    Ref& operator=(T* target) {
        detach();
        attach(target);
        return *this;
    }
    Ref& operator=(T& target) { return *this = &target; }

    // The target, or nullptr when it is missing or destroyed.
    T* get() const { return (life_ != nullptr && life_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T& operator*() const { return require(); }
    T* operator->() const { return &require(); }
    T& require() const {
        if (T* p = get()) return *p;
        throw SceneFault(field_, -1, ptr_ == nullptr ? "missing" : "destroyed");
    }
    void reset() { detach(); }
    const char* fieldName() const { return field_; }
    void setFieldName(const char* f) { field_ = f; }

    // For conversions between reference types.
    T* raw() const { return ptr_; }
    LifeBlock* block() const { return life_; }

private:
    void attach(T* target) {
        if (target == nullptr) return;
        attach(target, static_cast<const Tracked*>(target)->life_);
    }
    void attach(T* target, LifeBlock* life) {
        ptr_ = target;
        life_ = life;
        if (life_ != nullptr) ++life_->refs;
    }
// g++ 12 cannot see that a block shared by two references outlives the first one's release, and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
    void detach() {
        LifeBlock* life = life_;
        life_ = nullptr;
        ptr_ = nullptr;
        if (life != nullptr && --life->refs == 0 && life->ownerGone) delete life;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    T* ptr_ = nullptr;
    LifeBlock* life_ = nullptr;
    const char* field_ = "?";
};

// An array of references set in the scene, with checked indexing.
template <class T>
class RefArray {
public:
    RefArray() = default;
    explicit RefArray(const char* field) : field_(field) {}
    RefArray& operator=(std::initializer_list<T*> items) {
        assign(items.begin(), items.end());
        return *this;
    }
    template <class It>
    void assign(It first, It last) {
        items_.clear();
        for (; first != last; ++first) push_back(*first);
    }
    void assign(const std::vector<T*>& v) { assign(v.begin(), v.end()); }
    void push_back(T* item) {
        items_.emplace_back(item);
        items_.back().setFieldName(field_);
    }
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }
    long length() const { return static_cast<long>(items_.size()); }
    bool empty() const { return items_.empty(); }

    // The element at i; a scene fault when i is beyond the array or the element is missing.
    T& at(long i) const {
        // A negative index (a level number of 0 minus one) is named in the text: -1 means "no array".
        if (i < 0) throw SceneFault(field_, -1, "index " + std::to_string(i) + " is before the array's first element");
        if (static_cast<std::size_t>(i) >= items_.size())
            throw SceneFault(field_, i, "beyond the array's " + std::to_string(items_.size()) + " elements");
        if (T* p = items_[static_cast<std::size_t>(i)].get()) return *p;
        throw SceneFault(field_, i, "missing");
    }
    T& operator[](long i) const { return at(i); }
    // The element at i, or nullptr when it is beyond the array or missing (no fault).
    T* get(long i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) return nullptr;
        return items_[static_cast<std::size_t>(i)].get();
    }
    const char* fieldName() const { return field_; }

private:
    std::vector<Ref<T>> items_;
    const char* field_ = "?";
};

}  // namespace eng
