// The event type every control and component shares: a callback given the sender; an empty
// function is an unassigned event and is not raised.
#pragma once

#include <functional>

class QObject;

namespace gui {

using TNotifyEvent = std::function<void(QObject* _Sender)>;

} // namespace gui
