// The one X error that is no fault of ours: SDL wakes a thread waiting for events by sending an X
// event to its window over a connection of its own, and when the window is destroyed just as the
// wait ends (a key that closed it, the quit of an ending signal), the server answers that send
// with BadWindow. Xlib's default handler would make that an exit with status 1 at SDL's shutdown.
#pragma once

namespace platform::sdl {

// Ignores BadWindow for sends of events from then on; every other X error is handled as before.
// Once is enough (Xlib's handler is the process's), but it must come before SDL's video starts:
// SDL keeps the handler it finds and puts it back at its shutdown before it closes the connection
// the answer comes on, so a handler set after the start is gone when the error is read.
void ignore_sends_to_gone_windows();

}  // namespace platform::sdl
