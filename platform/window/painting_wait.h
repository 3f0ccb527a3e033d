// Waiting on the GUI thread for work done on another thread, with the
// windows painting meanwhile.
#pragma once

#include <functional>

namespace plat {

// Runs the event loop without the user's input until done() is true or
// timeoutMs passed: the windows go on painting, timers and posted messages
// run, and a click or a key stays queued for after the wait. The wait
// cursor shows meanwhile, and the wait counts as a modal loop
// (ModalWork). Off the GUI thread it only polls done(). Returns done().
bool WaitPainting(const std::function<bool()>& done, unsigned timeoutMs);

}  // namespace plat
