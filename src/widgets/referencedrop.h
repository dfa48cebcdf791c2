#pragma once

class QDropEvent;

// Files and addresses dropped on the program are listed, never taken: the
// file stays where the member keeps it. The action a drop is accepted with
// goes back to the drag's source, and a "move" tells a file manager that the
// data has been taken over and the original may go. So a drop is accepted
// as a copy when the source offers one, else as a link; a source that offers
// only to move is refused.
namespace ReferenceDrop {

// Sets the event's action and accepts it; false (and the event ignored)
// when the source offers neither a copy nor a link. For a drag entering or
// moving as well as for the drop.
bool accept(QDropEvent *event);

} // namespace ReferenceDrop
