#pragma once
// Drives a modal loop the way a user would: steps run from a thread timer while the loop
// (DoModal, a message box, a popup menu) is running on this thread.
#include <windows.h>

#include <functional>
#include <vector>

namespace testkit {

// Runs one step per tick of a thread timer (about 10 ms apart), in order, on the thread that
// made the script. A step that opens a nested modal loop (an error box) is still running when
// the next tick comes: the next step then runs inside that loop, so a script can answer the box
// and go on. The destructor drops the steps that have not run. Several scripts may run at once.
class TimerScript {
public:
    using Step = std::function<void()>;
    explicit TimerScript(Step step);
    explicit TimerScript(std::vector<Step> steps);
    ~TimerScript();
    TimerScript(const TimerScript&) = delete;
    TimerScript& operator=(const TimerScript&) = delete;

    // How many steps have started; equal to the number of steps once the last one started.
    size_t started() const { return next_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    void Stop();

    std::vector<Step> steps_;
    size_t next_ = 0;
    UINT_PTR id_ = 0;
};

}  // namespace testkit
