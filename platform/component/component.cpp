/*
 * Delivers a component's event to the host's sink: finds the declaration, converts the arguments,
 * then blocks while the GUI thread runs the sink.
 */
#include "platform/component/component.h"

#include "platform/window/message_loop.h"

namespace plat::component {

Component::~Component() = default;

DispStatus Component::FireEvent(DispId id, std::vector<Value> args) {
  const EventMember* event = type_.FindEvent(id);
  if (event == nullptr) return DispStatus::MemberNotFound;
  int badArgument = -1;
  const DispStatus st = PrepareEventArguments(*event, args, badArgument);
  if (st != DispStatus::Ok) return st;
  DispStatus result = DispStatus::Ok;
  const bool ran = RunOnGuiThreadAndWait([&] {
    // Read inside the GUI-thread call because SetEventSink changes it on that thread.
    if (sink_ == nullptr) return;
    try {
      sink_->OnEvent(*event, args);
    } catch (...) {
      result = DispStatus::Exception;
    }
  });
  return ran ? result : DispStatus::NoGuiThread;
}

}  // namespace plat::component
