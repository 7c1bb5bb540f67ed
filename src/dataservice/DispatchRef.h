// A counted reference on a reference-counted interface (AddRef/Release): it
// takes a reference when it starts to point at an object and releases it when
// it stops, so that every holder of the data service is counted exactly once.
#pragma once

#include <utility>

template <typename T>
class DispatchRef {
public:
    DispatchRef() = default;
    explicit DispatchRef(T *object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    DispatchRef(const DispatchRef &other) : DispatchRef(other.m_object) {}
    DispatchRef(DispatchRef &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    DispatchRef &operator=(DispatchRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~DispatchRef() { reset(); }

    void reset()
    {
        if (T *old = std::exchange(m_object, nullptr))
            old->Release();
    }
    T *get() const { return m_object; }
    T *operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};
