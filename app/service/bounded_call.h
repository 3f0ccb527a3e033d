// A synchronous service exchange that the GUI thread waits for with an
// overall deadline.
//
// The network's own limits (connect time-out, low-speed time-out) end a
// dead connection, but not a server that trickles its answer slowly
// enough. RunWithinDeadline runs the exchange on a worker thread; the
// caller waits at most limitMs while the windows keep painting and the
// sends of other workers are served (WaitServingPaints). At the limit it
// calls cancel (which must make the exchange's transfers fail at once, for
// example by cancelling their session) and waits for the worker to end.
//
// Threads: call from any thread; on the GUI thread the wait serves paints
// and sends, elsewhere it is a plain wait. work runs on the worker and must
// not touch windows other than by posting or sending; cancel runs on the
// caller's thread and may run while work is under way.
#pragma once

#include <cstdint>
#include <functional>

// Longest wait of the GUI thread for one synchronous service exchange.
inline constexpr std::uint32_t kServiceWaitLimitMs = 120000;

// True when work ended within limitMs; false when it had to be cancelled
// (work has ended all the same when the call returns). A worker that cannot
// be started runs work on the caller's thread.
bool RunWithinDeadline(const std::function<void()>& work, const std::function<void()>& cancel,
                       std::uint32_t limitMs);
