#include "timer_script.h"

#include <map>

namespace testkit {

namespace {
// Thread timers carry no user data: the running scripts of each thread are found by timer id.
thread_local std::map<UINT_PTR, TimerScript*> t_scripts;
}  // namespace

TimerScript::TimerScript(Step step) : TimerScript(std::vector<Step>{std::move(step)}) {}

TimerScript::TimerScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    if (steps_.empty()) return;
    id_ = ::SetTimer(nullptr, 0, 10, &TimerScript::Tick);
    if (id_) t_scripts[id_] = this;
}

TimerScript::~TimerScript() { Stop(); }

void TimerScript::Stop() {
    if (!id_) return;
    ::KillTimer(nullptr, id_);
    t_scripts.erase(id_);
    id_ = 0;
}

void CALLBACK TimerScript::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto found = t_scripts.find(id);
    if (found == t_scripts.end()) {
        ::KillTimer(nullptr, id);   // a tick already queued when its script ended
        return;
    }
    TimerScript* self = found->second;
    if (self->next_ >= self->steps_.size()) {
        self->Stop();
        return;
    }
    // Count the step as started before it runs: a nested loop inside it takes the next tick.
    Step step = self->steps_[self->next_++];
    if (self->next_ == self->steps_.size()) self->Stop();
    step();
}

}  // namespace testkit
