// How a calculation that its caller may stop has ended. Long work asks its
// caller whether to go on (a progress callback that returns false); a stop
// is a status of its own, which callers test as such rather than by the
// words of a message.
#pragma once

namespace korvex::platform {

enum class RunEnd {
    Done,       // the work ran to its end
    Failed,     // it could not be done; the reason is beside the status
    Cancelled,  // the caller asked it to stop
};

}  // namespace korvex::platform
