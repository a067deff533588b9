// An undo group around work a handler does on the project from the UI
// thread, so that one Undo takes it all back; closed on every way out,
// also when a suite cannot be had in the middle of the work.
#pragma once

#include "frame/host/aegp_suites.h"

namespace knotwell {

class UndoGroup {
public:
    UndoGroup(const AEGP_UtilitySuite7* utility, const A_char* name)
        : utility_(utility), started_(utility->AEGP_StartUndoGroup(name)), open_(started_ == PF_Err_NONE) {}
    ~UndoGroup() {
        if (open_) utility_->AEGP_EndUndoGroup();
    }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

    PF_Err started() const { return started_; }
    PF_Err End() {
        open_ = false;
        return utility_->AEGP_EndUndoGroup();
    }

private:
    const AEGP_UtilitySuite7* utility_;
    PF_Err started_;
    bool open_;
};

}  // namespace knotwell
