#pragma once

#include <functional>
#include <mutex>

// A notice about the store told once a run, later, from the application's
// event loop, whichever thread asks for it: the write that asks may run on
// a worker, or inside a statement whose caller must not see a dialog open
// under it. Asked for before any notice is given (a write of the start), it
// is owed to the first one given. Giving a notice again arms it again.
class RunNotice
{
public:
    void setNotice(std::function<void()> notice);
    void tell();

private:
    // Called with m_lock held.
    void tellLocked();

    std::mutex m_lock;
    std::function<void()> m_notice;
    bool m_owed = false;
    bool m_told = false;
};
