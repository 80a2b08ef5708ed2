#pragma once

#include <functional>
#include <utility>

// The insides of a window made at start-up (its child widgets, layouts, list columns) built once,
// when it is first shown or first used: such windows wait hidden, and building them all was a good
// part of the start. The window calls ensure() before it shows (setVisible) and at the top of what
// others call on it; its parts that others reach are LazyPart members, which build it first.
class LazyInsides
{
public:
    explicit LazyInsides(std::function<void()> build) : m_build(std::move(build)) {}
    LazyInsides(const LazyInsides &) = delete;
    LazyInsides &operator=(const LazyInsides &) = delete;

    // Marked built before building, so the building itself reaches the parts it has made.
    void ensure()
    {
        if (m_built)
            return;
        m_built = true;
        const std::function<void()> build = std::move(m_build);
        build();
    }
    bool built() const { return m_built; }

private:
    std::function<void()> m_build;
    bool m_built = false;
};

// A part of such a window that other code reaches (a field, a list, a command): reaching it builds
// the window's insides first, so callers never see it missing. The building assigns it.
template <class T> class LazyPart
{
public:
    explicit LazyPart(LazyInsides &insides) : m_insides(&insides) {}
    LazyPart(const LazyPart &) = default;
    LazyPart &operator=(const LazyPart &) = delete;
    LazyPart &operator=(T *part)
    {
        m_part = part;
        return *this;
    }

    T *get() const
    {
        m_insides->ensure();
        return m_part;
    }
    T *operator->() const { return get(); }
    operator T *() const { return get(); }

private:
    LazyInsides *m_insides;
    T *m_part = nullptr;
};
